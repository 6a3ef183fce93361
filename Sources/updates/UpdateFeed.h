#pragma once
// The update server's addresses, the version feed and version comparison. Window-free.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tovrika {

namespace platform {
class Bundle;
class Defaults;
} // namespace platform

// One feed entry.
struct UpdateInfo {
    QString versionName;
    QString url;
    qint64 size = 0;
    std::optional<QString> sha256;
    std::optional<QString> notes;
};

// Without the spaces and tabs at both ends (line breaks stay).
QString trimSpacesAndTabs(const QString& s);

// True when `candidate` is a newer version than `current`: numeric pieces split at ".", "-" and "+",
// missing or unreadable pieces count as 0; an empty side is never newer.
bool isNewerVersion(const QString& candidate, const QString& current);

struct UpdateFeed {
    UpdateFeed() = delete;
    // Setting that overrides the server's base address (a string in the application's defaults).
    static constexpr const char* serverAddressKey = "updateServerAddress";
    static constexpr const char* defaultServerAddress = "https://updates.kolbar.example";

    // The base address from the setting in `defaults` (none: no setting), else the default, without
    // trailing slashes.
    static QString serverAddress(const platform::Defaults* defaults);
    // The base address followed by `path`; an invalid URL when the result is not a usable https
    // address.
    static QUrl address(const platform::Defaults* defaults, const QString& path);
    // The running edition's feed address.
    static QUrl feedAddress(const platform::Defaults* defaults);
    // "Ostrevan Tovrika" or "Quorrin", inserted into texts unlocalized.
    static QString productName();
    // The running bundle's short version string, or "" when missing (or without a bundle).
    static QString currentVersion(const platform::Bundle* bundle);

    // A feed reply: status exactly 200, a JSON object with non-empty "versionName" and "url".
    static std::optional<UpdateInfo> parse(int httpStatus, const QByteArray& body);
};

} // namespace tovrika
