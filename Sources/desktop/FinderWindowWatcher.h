#pragma once
// Reports the folder that each new file-manager window shows. On the window-system layer: a file
// manager is a running application whose name names one; new windows are noticed when the window
// system says its list changed (a one-second look only where it cannot say), and a window's folder
// is the location the file manager exports on the accessibility bus, else a path in its title.
#include "platform/Accessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class UiElements;
}

class FinderWindowWatcher {
public:
    static constexpr double pollInterval = 1.0;
    static constexpr double settleDelay = 0.15;

    struct FileManagerWindow {
        platform::WindowNumber number = 0;
        qint64 pid = 0;
        QString title;
        std::optional<QString> folder; // where the window tells
    };

    // What the watcher reads and listens to; each may be absent, and the watcher does without.
    struct Services {
        platform::Workspace* workspace = nullptr;
        platform::Accessibility* accessibility = nullptr;
        platform::Scheduler* scheduler = nullptr;
        platform::WindowServer* windowServer = nullptr;
        platform::UiElements* elements = nullptr;
    };

    explicit FinderWindowWatcher(Services services) : services_(services) {}
    ~FinderWindowWatcher();
    std::function<void(const QString& folder)> onFolderOpened;
    // Attaches to the running file manager now and to each one launched later. Runs until the
    // process ends.
    void start();
    bool isRunning() const { return started_; }
    qint64 attachedPid() const { return attachedPid_; }

    // The open windows of every running file manager.
    QList<FileManagerWindow> openWindows() const;
    static bool isFileManager(const platform::RunningApplication& app);
    // The running file managers `workspace` knows (none without one).
    static QList<platform::RunningApplication> fileManagers(platform::Workspace* workspace);
    // The folder a window title names: a path, "~/..." or a file address, alone or before a
    // " - Application" suffix, that is an existing folder.
    static std::optional<QString> folderFromTitle(const QString& title);
    // The folder a window shows: its location exported to `elements`, else its title.
    static std::optional<QString> folderOf(platform::UiElements* elements,
                                           const platform::WindowElement& window);

    void attachToFinder();
    // Compares the file manager's windows with the last look; new ones are reported shortly after.
    void checkWindows();

private:
    void onWorkspaceEvent(platform::Workspace::Event event, const platform::RunningApplication& app);
    void queryAndReport(platform::WindowNumber number);
    void stopPolling();
    QSet<platform::WindowNumber> currentWindows() const;

    Services services_;
    bool started_ = false;
    qint64 attachedPid_ = 0;
    std::optional<platform::ObserverToken> launchToken_;
    std::optional<platform::TimerId> poll_;
    std::optional<quint64> listToken_;
    QSet<platform::WindowNumber> known_;
};

} // namespace tovrika
