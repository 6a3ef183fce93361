#pragma once
// A translator that reads the Russian table straight from its source file, as the release tool
// would compile it: only finished entries count. Installed, it makes the interface built after it
// speak that table without a build of the compiled file.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>
#include <QXmlStreamReader>

namespace tovrika::test {

class TableTranslator : public QTranslator {
public:
    explicit TableTranslator(const QString& tsPath) {
        QFile file(tsPath);
        if (!file.open(QIODevice::ReadOnly)) return;
        QXmlStreamReader xml(file.readAll());
        QString context, source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const auto type = xml.attributes().value("type");
                const bool used = type.isEmpty();
                const QString text = xml.readElementText();
                if (used && !text.isEmpty()) entries_.insert(context + QChar(4) + source, text);
            }
        }
        loaded_ = !xml.hasError() && !entries_.isEmpty();
    }
    bool loaded() const { return loaded_; }
    bool isEmpty() const override { return entries_.isEmpty(); }
    QString translate(const char* context, const char* source, const char*, int) const override {
        return entries_.value(QString::fromUtf8(context) + QChar(4) + QString::fromUtf8(source));
    }

private:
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
