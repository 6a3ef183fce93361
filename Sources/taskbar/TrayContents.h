#pragma once
// What the tray's shortcuts, arrangement and VPN menus reach of the tray they act for: the items it
// shows, a rebuild once they changed what it shows, and the applications it lists.
#include "platform/Workspace.h"
#include "taskbar/TaskbarView.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tovrika {

class TrayContents {
public:
    virtual ~TrayContents() = default;
    virtual const QList<TrayItem>& items() const = 0;
    virtual void rebuild() = 0;
    // Moves on at each teardown, so delayed steps of an earlier bar can tell.
    virtual int generation() const = 0;
    virtual int indexOf(const QString& key, std::optional<qint64> pid) const = 0;
    virtual double doubleClickInterval() const = 0;
    virtual QList<platform::RunningApplication> trayApps() const = 0;
    virtual void openTrayApp(const QVariant& pid) = 0;
};

} // namespace tovrika
