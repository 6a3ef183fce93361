#include "webapp/WebAppNames.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace tovrika {
namespace {

QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == ' ' || c == '\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString text(const char* source) {
    return QCoreApplication::translate("tovrika::WebAppCreator", source);
}

// A file name holds at most 255 bytes, and the folder adds ".app".
constexpr qsizetype maxNameBytes = 200;

} // namespace

std::optional<QUrl> WebAppNames::normalizeAddress(const QString& typed) {
    QString address = trimmedBlanks(typed);
    if (address.isEmpty() || address == "https://") return std::nullopt;
    if (!address.contains("://")) address.prepend("https://");
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

QString WebAppNames::addressProblem(const QString& typed) {
    if (normalizeAddress(typed)) return {};
    const QString address = trimmedBlanks(typed);
    if (address.isEmpty() || address == "https://")
        return text("No web address was entered. Type the address of the site, such as "
                    "https://mail.example.org.");
    return text("\"%1\" is not a web address. Type the address of the site, such as "
                "https://mail.example.org.")
        .arg(address);
}

QString WebAppNames::resolveName(const QString& typed, const QUrl& address) {
    const QString name = trimmedBlanks(typed);
    if (!name.isEmpty()) return name;
    QString host = address.host();
    host.remove("www.");
    return host.isEmpty() ? QStringLiteral("Web App") : host;
}

QString WebAppNames::nameProblem(const QString& name) {
    if (name.isEmpty()) return text("The name is empty.");
    if (name.startsWith('.')) return text("The name can't start with a dot.");
    if (name.contains('/') || name.contains('\\')) return text("The name can't contain \"/\" or \"\\\".");
    for (QChar c : name) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return text("The name can't contain control characters or line breaks.");
    }
    if (name.toUtf8().size() > maxNameBytes) return text("The name is too long.");
    return {};
}

QString WebAppNames::executableName(const QString& name) {
    QString out;
    bool anyKept = false;
    const auto scalars = name.toUcs4();
    for (char32_t u : scalars) {
        const auto category = QChar::category(u);
        const bool keep = QChar::isLetterOrNumber(u) || category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        if (keep)
            out += QString::fromUcs4(&u, 1);
        else
            out += '_';
        anyKept = anyKept || keep;
    }
    // A name of punctuation alone would make an executable of underscores.
    return anyKept ? out : QStringLiteral("WebApp");
}

QString WebAppNames::bundleIdentifier(const QString& name, const QUrl& address) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(address.toString(QUrl::FullyEncoded).toUtf8());
    return "com.tovrika.webapp." + executableName(name).toLower() + "." +
           QString::fromLatin1(hash.result().toHex().left(8));
}

} // namespace tovrika
