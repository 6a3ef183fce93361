#pragma once
// A translator that reads the Russian table straight from its source file, as the release tool
// would compile it: only finished entries count. Installed, it makes the interface built after it
// speak that table without a build of the compiled file.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>
#include <QXmlStreamReader>
#include <functional>

namespace tovrika::test {

struct TsMessage {
    QString context, source, translation;
    QString comment; // the disambiguation that tells two entries of one source apart
    QString type;    // empty for a finished entry; "unfinished", "vanished", "obsolete"
};

// Hands every message of a translation table to `each` in file order; answers why the file could
// not be read whole, or an empty string.
inline QString readTsTable(const QString& tsPath, const std::function<void(const TsMessage&)>& each) {
    QFile file(tsPath);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    QXmlStreamReader xml(file.readAll());
    TsMessage message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            message.context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message.comment.clear();
        } else if (xml.name() == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value("type").toString();
            message.translation = xml.readElementText();
            each(message);
        }
    }
    if (xml.hasError())
        return xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return {};
}

class TableTranslator : public QTranslator {
public:
    explicit TableTranslator(const QString& tsPath) {
        const bool read = readTsTable(tsPath, [this](const TsMessage& m) {
                              if (m.type.isEmpty() && !m.translation.isEmpty())
                                  entries_.insert(key(m.context, m.source, m.comment), m.translation);
                          }).isEmpty();
        loaded_ = read && !entries_.isEmpty();
    }
    bool loaded() const { return loaded_; }
    bool isEmpty() const override { return entries_.isEmpty(); }
    // As the compiled table does: an entry with the caller's disambiguation, else the plain one.
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int) const override {
        const QString c = QString::fromUtf8(context), s = QString::fromUtf8(source);
        const QString exact =
            entries_.value(key(c, s, QString::fromUtf8(disambiguation ? disambiguation : "")));
        return exact.isEmpty() ? entries_.value(key(c, s, QString())) : exact;
    }

private:
    static QString key(const QString& context, const QString& source, const QString& comment) {
        return context + QChar(4) + source + QChar(4) + comment;
    }

    QHash<QString, QString> entries_;
    bool loaded_ = false;
};

// Installs the translator for as long as it lives.
class InstalledTranslator {
public:
    explicit InstalledTranslator(QTranslator& translator) : translator_(translator) {
        QCoreApplication::installTranslator(&translator_);
    }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&translator_); }
    InstalledTranslator(const InstalledTranslator&) = delete;
    InstalledTranslator& operator=(const InstalledTranslator&) = delete;

private:
    QTranslator& translator_;
};

} // namespace tovrika::test
