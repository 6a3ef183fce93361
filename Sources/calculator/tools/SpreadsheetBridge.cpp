#include "calculator/tools/SpreadsheetBridge.h"
#include "calculator/tools/FileSizeText.h"
#include "calculator/tools/ZipInflation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QVariantMap>

namespace tovrika {

namespace {

// A JavaScript string literal: the JSON text of a one-element array without its brackets.
QString jsString(const QString& s) {
    const QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

std::optional<SpreadsheetRequest> SpreadsheetBridge::parse(const QVariant& message) {
    if (message.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = message.toMap();
    const QVariant action = map.value(QStringLiteral("action"));
    if (action.typeId() != QMetaType::QString) return std::nullopt;
    if (action.toString() == QLatin1String("open"))
        return SpreadsheetRequest{SpreadsheetRequest::Action::open, {}, {}};
    if (action.toString() == QLatin1String("ended"))
        return SpreadsheetRequest{SpreadsheetRequest::Action::ended, {}, {}};
    if (action.toString() != QLatin1String("save")) return std::nullopt;
    const QVariant name = map.value(QStringLiteral("name"));
    const QVariant data = map.value(QStringLiteral("data"));
    if (name.typeId() != QMetaType::QString || data.typeId() != QMetaType::QString) return std::nullopt;
    // Standard base64 only: a line break or a space makes the message malformed.
    const QByteArray text = data.toString().toLatin1();
    if (data.toString().size() != text.size() || text.size() % 4 != 0) return std::nullopt;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '/' || c == '='))
            return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return SpreadsheetRequest{SpreadsheetRequest::Action::save, name.toString(), *decoded};
}

void SpreadsheetBridge::handle(const QVariant& message) {
    const auto request = parse(message);
    if (!request || request->action == SpreadsheetRequest::Action::ended) return;
    if (request->action == SpreadsheetRequest::Action::save) {
        const QString path = chooseSavePath ? chooseSavePath(suggestedName(request->name)) : QString();
        if (path.isEmpty()) return;
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(request->data) == request->data.size() && file.commit();
        // A workbook that silently failed to save would be lost when the user moves on.
        if (!written && showError)
            showError(
                QCoreApplication::translate("SpreadsheetMode", "The workbook could not be saved to %1: %2")
                    .arg(path, file.errorString()));
        return;
    }
    const QString path = chooseOpenPath ? chooseOpenPath() : QString();
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    if (file.size() > maxOpenBytes) {
        if (showError)
            showError(QCoreApplication::translate(
                          "SpreadsheetMode", "%1 has %2 MB; the spreadsheet opens files of at most %3 MB")
                          .arg(QFileInfo(path).fileName())
                          .arg(megabytesRoundedUp(file.size()))
                          .arg(maxOpenBytes / (1024 * 1024)));
        return;
    }
    const QByteArray bytes = file.read(maxOpenBytes + 1);
    if (bytes.size() > maxOpenBytes) return;
    const QString refused = refusedArchive(bytes, extensionOf(path), QFileInfo(path).fileName());
    if (!refused.isEmpty()) {
        if (showError) showError(refused);
        return;
    }
    if (runScript) runScript(loaderScript(bytes, extensionOf(path)));
}

QString SpreadsheetBridge::refusedArchive(const QByteArray& bytes, const QString& extension,
                                          const QString& name) {
    // The page reads these as text, whatever they hold.
    if (extension == QLatin1String("csv") || extension == QLatin1String("txt") ||
        extension == QLatin1String("tsv"))
        return {};
    const ZipInflation zip = ZipInflation::check(bytes, maxInflatedBytes);
    if (zip.verdict == ZipInflation::Verdict::tooLarge)
        return QCoreApplication::translate("SpreadsheetMode",
                                           "%1 unpacks to more than %2 MB; the spreadsheet opens workbooks "
                                           "of at most %2 MB unpacked")
            .arg(name)
            .arg(maxInflatedBytes / (1024 * 1024));
    if (zip.verdict == ZipInflation::Verdict::lying)
        return QCoreApplication::translate("SpreadsheetMode",
                                           "%1 is damaged: its part %2 unpacks to more than it says, so "
                                           "it was not opened")
            .arg(name, zip.part);
    return {};
}

QString SpreadsheetBridge::languageScript(const QString& code) {
    return QStringLiteral("window.OST_LANG = ") + jsString(code.isEmpty() ? QStringLiteral("en") : code) +
           QLatin1Char(';');
}

QString SpreadsheetBridge::loaderScript(const QByteArray& bytes, const QString& extension) {
    // Base64 text needs no escaping inside quotes; encoding megabytes of it as JSON took seconds.
    return QStringLiteral("window.loadWorkbookBase64(\"") + QString::fromLatin1(bytes.toBase64()) +
           QStringLiteral("\",") + jsString(extension) + QLatin1Char(')');
}

QString SpreadsheetBridge::readOnlyScript(const QString& folder) {
    return QStringLiteral("window.OST_READ_ONLY = ") + jsString(folder) + QLatin1Char(';');
}

QString SpreadsheetBridge::skinScript(bool light) {
    return QStringLiteral("window.__setSkin && window.__setSkin(") +
           (light ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QString SpreadsheetBridge::commandScript(const QString& name, const QString& text) {
    // A page that has not started yet has no grid: the command goes to what has the focus.
    return QStringLiteral("window.spreadsheetCommand ? window.spreadsheetCommand(") + jsString(name) +
           QLatin1Char(',') + jsString(text) + QStringLiteral(") : { field: true }");
}

QString SpreadsheetBridge::extensionOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

QString SpreadsheetBridge::suggestedName(const QString& name) {
    // The panel starts in the home folder: a path or a dot file would point it at the user's own
    // files rather than a new workbook.
    QString out;
    for (const QChar c : name.mid(name.lastIndexOf(QLatin1Char('/')) + 1))
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) out += c;
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.trimmed().isEmpty() ? QStringLiteral("Book") : out.trimmed();
}

bool SpreadsheetBridge::pageMayLoad(const QUrl& url, const QString& folder) {
    if (url.scheme() == QLatin1String("data")) return true;
    if (!url.isLocalFile() || !url.host().isEmpty() || folder.isEmpty()) return false;
    // Resolved, so neither ".." nor a link leads out of the folder.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace tovrika
