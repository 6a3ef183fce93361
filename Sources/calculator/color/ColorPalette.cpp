#include "calculator/color/ColorPalette.h"
#include "calculator/color/Color.h"
#include "calculator/color/ColorMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tovrika {

QString ColorPalette::jsonText(const QStringList& memory) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(memory)).toJson(QJsonDocument::Indented));
}

QString ColorPalette::markdownText(const QStringList& memory, const QDateTime& now) {
    QString out;
    out += "# " + QCoreApplication::translate("ColorPalette", "Color palette") + "\n";
    out += "\n";
    out += "_" + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm")) + "_\n";
    out += "\n";
    for (const QString& e : memory)
        out += "- `" + e + "`\n";
    return out;
}

bool ColorPalette::isMarkdownPath(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String("md");
}

QString ColorPalette::proposedFileName(const QDateTime& now) {
    return "palette-" + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd-HHmm")) + ".json";
}

std::optional<QString> ColorPalette::readFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > fileLimit) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(fileLimit + 1);
    if (bytes.size() > fileLimit || file.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QStringList ColorPalette::parse(const QString& text) {
    // Every colour in its #RRGGBB form, so that "abc" in a JSON palette is #AABBCC: the form the
    // Markdown file and the de-duplication against remembered colours understand.
    QStringList out;
    const auto add = [&out](const QString& candidate) {
        const QString hexForm = ColorMemory::normalized(candidate);
        if (!out.contains(hexForm)) out.append(hexForm);
        return out.size() < ColorMemory::limit;
    };
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        bool allStrings = true;
        for (const QJsonValue& v : array)
            allStrings = allStrings && v.isString();
        if (allStrings)
            for (const QJsonValue& v : array)
                if (colorFromHex(v.toString()) && !add(v.toString())) break;
    }
    if (out.isEmpty()) {
        static const QRegularExpression hex(QStringLiteral("#[0-9A-Fa-f]{6}\\b"));
        for (auto it = hex.globalMatch(text); it.hasNext();)
            if (!add(it.next().captured())) break;
    }
    return out;
}

} // namespace tovrika
