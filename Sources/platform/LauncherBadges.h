#pragma once
// The counts applications put on their launcher entries (unread mail, messages), which a bar
// mirrors on its buttons.
#include <QMap>
#include <QString>

namespace tovrika::platform {

class LauncherBadges {
public:
    virtual ~LauncherBadges() = default;
    // Badge texts by desktop entry id ("org.example.Mail.desktop"); only visible badges.
    virtual QMap<QString, QString> badges() const = 0;
};

} // namespace tovrika::platform
