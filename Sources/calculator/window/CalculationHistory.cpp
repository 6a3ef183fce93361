#include "calculator/window/CalculationHistory.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantList>

namespace tovrika {

namespace {

QList<HistoryEntry> entriesOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return {};
    const QVariantList outer = v.toList();
    for (const QVariant& inner : outer) {
        if (inner.typeId() != QMetaType::QVariantList) return {};
        for (const QVariant& s : inner.toList())
            if (s.typeId() != QMetaType::QString) return {};
    }
    QList<HistoryEntry> out;
    for (const QVariant& inner : outer) {
        const QVariantList pair = inner.toList();
        if (pair.size() == 2) out.append({pair[0].toString(), pair[1].toString()});
    }
    return out;
}

QVariantList storedForm(const QList<HistoryEntry>& entries) {
    QVariantList out;
    for (qsizetype i = 0; i < entries.size() && i < CalculationHistory::storedLimit; ++i)
        out.append(QVariant(QVariantList{entries[i].expr, entries[i].result}));
    return out;
}

QString tr(const char* text) {
    return QCoreApplication::translate("CalculationHistory", text);
}

QString jsonString(const QString& s) {
    QByteArray compact = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    QString quoted = QString::fromUtf8(compact.mid(1, compact.size() - 2));
    quoted.replace('/', "\\/");
    return quoted;
}

} // namespace

QList<HistoryEntry> CalculationHistory::load(platform::Defaults& defaults) {
    defaults.reload(defaults.applicationDomain()); // other processes may have written since
    return entriesOf(defaults.object(key));
}

void CalculationHistory::store(platform::Defaults& defaults, const QList<HistoryEntry>& before,
                               const QList<HistoryEntry>& after) {
    // Read, merge and write under the domain's lock, or a window of another process that stores
    // at the same moment loses its entries.
    defaults.update(defaults.applicationDomain(), key, [&](const QVariant& stored) {
        QList<HistoryEntry> others = entriesOf(stored);
        for (const HistoryEntry& e : before)
            others.removeOne(e);
        return QVariant(storedForm(after + others));
    });
}

QList<HistoryEntry> CalculationHistory::merged(const QList<HistoryEntry>& loaded,
                                               const QList<HistoryEntry>& current, bool replace) {
    QList<HistoryEntry> out = replace ? loaded : loaded + current;
    if (out.size() > storedLimit) out.resize(storedLimit);
    return out;
}

std::optional<QList<HistoryEntry>> CalculationHistory::parse(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isArray()) {
        const QJsonArray array = doc.array();
        bool allObjects = true;
        for (const QJsonValue& v : array)
            allObjects = allObjects && v.isObject();
        QList<HistoryEntry> out;
        if (allObjects)
            for (const QJsonValue& v : array) {
                const QJsonObject o = v.toObject();
                if (o.value("expr").isString() && o.value("result").isString())
                    out.append({o.value("expr").toString(), o.value("result").toString()});
            }
        if (!out.isEmpty()) return out;
    }
    static const QRegularExpression row(
        QStringLiteral("^\\|[^|]*\\|\\s*`(.*?)`\\s*\\|\\s*`(.*?)`\\s*\\|\\s*$"),
        QRegularExpression::MultilineOption);
    QList<HistoryEntry> out;
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1), m.captured(2)});
    }
    if (!out.isEmpty()) return out;
    return std::nullopt;
}

qsizetype CalculationHistory::dropOversized(QList<HistoryEntry>& entries) {
    return entries.removeIf([](const HistoryEntry& e) {
        return e.expr.size() > entryTextLimit || e.result.size() > entryTextLimit;
    });
}

QString CalculationHistory::jsonText(const QList<HistoryEntry>& entries) {
    if (entries.isEmpty()) return QStringLiteral("[\n\n]");
    QStringList objects;
    for (const HistoryEntry& e : entries)
        objects << QStringLiteral("  {\n    \"expr\" : %1,\n    \"result\" : %2\n  }")
                       .arg(jsonString(e.expr), jsonString(e.result));
    return "[\n" + objects.join(",\n") + "\n]";
}

QString CalculationHistory::markdownText(const QList<HistoryEntry>& entries, const QDateTime& now) {
    QString out;
    out += "# " + tr("Calculator history") + "\n";
    out += "\n";
    out += "_" + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm")) + "_\n";
    out += "\n";
    out += "| # | " + tr("Expression") + " | " + tr("Result") + " |\n";
    out += "|---:|---|---|\n";
    for (qsizetype i = 0; i < entries.size(); ++i)
        out += QStringLiteral("| %1 | `%2` | `%3` |\n").arg(i + 1).arg(entries[i].expr, entries[i].result);
    return out;
}

bool CalculationHistory::isMarkdownPath(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String("md");
}

QString CalculationHistory::proposedFileName(const QDateTime& now) {
    return "calc-history-" + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd-HHmm")) + ".json";
}

} // namespace tovrika
