#pragma once
#include "platform/ApplicationHost.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace tovrika::platform {

struct RunningApplication {
    qint64 pid = 0;
    QString bundleIdentifier;
    QString bundlePath;       // the ".app" folder, empty when not bundled
    QString desktopEntryPath; // the matching XDG desktop entry, empty when there is none
    QString executablePath;
    QString name;
    QString iconName; // the desktop entry's Icon: a theme name or an absolute path
    ActivationPolicy activationPolicy = ActivationPolicy::Regular;
    bool hidden = false;
    bool active = false;
    bool terminated = false;
};

// Running applications and opening things, with the launch/terminate/activate/wake notifications.
class Workspace {
public:
    enum class Event { launched, terminated, activated, deactivated, hidden, unhidden, didWake, willSleep };
    using Handler = std::function<void(Event event, const RunningApplication& app)>;

    virtual ~Workspace() = default;
    virtual QList<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual bool activate(qint64 pid) = 0;
    virtual bool hide(qint64 pid) = 0;
    virtual bool unhide(qint64 pid) = 0;
    virtual bool terminate(qint64 pid) = 0;

    // Opens an address in its default handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens a file or folder with its default application.
    virtual bool openFile(const QString& path) = 0;
    // Launches (or activates) the application bundle or desktop entry at `bundlePath`, with optional
    // arguments. Returns the pid, or nullopt when it could not be launched.
    virtual std::optional<qint64> openApplication(const QString& bundlePath,
                                                  const QStringList& arguments = {}) = 0;
    // Reveals a file in the file manager.
    virtual bool reveal(const QString& path) = 0;

    virtual ObserverToken addObserver(Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
};

} // namespace tovrika::platform
