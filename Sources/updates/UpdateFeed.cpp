#include "updates/UpdateFeed.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/SecureAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>

namespace tovrika {
namespace {

QList<qint64> versionPieces(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[.\\-+]"));
    QList<qint64> out;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        qint64 n = 0;
        // Only plain decimal digits count; signs, blanks and letters make the piece 0.
        bool digits = !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (digits) n = piece.toLongLong(&ok);
        out.append(ok ? n : 0);
    }
    return out;
}

} // namespace

QString trimSpacesAndTabs(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b);
}

bool isNewerVersion(const QString& candidate, const QString& current) {
    const QString a = trimSpacesAndTabs(candidate), b = trimSpacesAndTabs(current);
    if (a.isEmpty() || b.isEmpty()) return false;
    const QList<qint64> x = versionPieces(a), y = versionPieces(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        qint64 p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

QString UpdateFeed::serverAddress(const platform::Defaults* defaults) {
    QString base = QString::fromLatin1(defaultServerAddress);
    if (defaults) {
        QVariant v = defaults->object(QString::fromLatin1(serverAddressKey));
        if (v.typeId() == QMetaType::QString && !v.toString().trimmed().isEmpty())
            base = v.toString().trimmed();
    }
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl UpdateFeed::address(const platform::Defaults* defaults, const QString& path) {
    QUrl url(serverAddress(defaults) + path, QUrl::StrictMode);
    // Over plain http the feed could name any package together with its checksum.
    if (!platform::SecureAddress::isAllowed(url)) return {};
    return url;
}

QUrl UpdateFeed::feedAddress(const platform::Defaults* defaults) {
    return address(defaults, AppMode::isSwitcher() ? QStringLiteral("/version-quorrin.json")
                                                   : QStringLiteral("/version-macos.json"));
}

QString UpdateFeed::productName() {
    return AppMode::isSwitcher() ? QStringLiteral("Quorrin") : QStringLiteral("Ostrevan Tovrika");
}

QString UpdateFeed::currentVersion(const platform::Bundle* bundle) {
    return bundle ? bundle->version() : QString();
}

std::optional<UpdateInfo> UpdateFeed::parse(int httpStatus, const QByteArray& body) {
    if (httpStatus != 200 || body.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    UpdateInfo info;
    if (!o.value("versionName").isString() || !o.value("url").isString()) return std::nullopt;
    info.versionName = o.value("versionName").toString();
    info.url = o.value("url").toString();
    if (info.versionName.isEmpty() || info.url.isEmpty()) return std::nullopt;
    // A JSON number taken as an integer; anything else means no size.
    if (o.value("size").isDouble()) {
        double s = o.value("size").toDouble();
        info.size = s >= 0 && s < 9.0e18 ? qint64(s) : 0;
    }
    if (o.value("sha256").isString()) info.sha256 = o.value("sha256").toString();
    if (o.value("notes").isString()) info.notes = o.value("notes").toString();
    return info;
}

} // namespace tovrika
