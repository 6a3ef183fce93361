#pragma once
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/ObserverList.h"
#include "platform/Processes.h"
#include "platform/Workspace.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tovrika::platform::linux_backend {

// What every Linux workspace shares, whatever else it sees: opening things for real (xdg-open,
// bundle executables), and the table of this program and the bundles it launched, for as long as
// they run (the kernel tells when one ends); never processes found by looking through the machine.
// Addresses of the other system's settings panes never reach xdg-open: the accessibility pane
// opens this desktop's accessibility settings where one is known, any other pane only logs.
// `changed` is called whenever a launched bundle starts or ends. Without a `bundle` this program
// is not listed; without a `host` it is listed as an accessory.
class LaunchedBundles {
public:
    LaunchedBundles(std::function<void()> changed, Processes& processes, const Bundle* bundle,
                    const ApplicationHost* host);
    ~LaunchedBundles();
    LaunchedBundles(const LaunchedBundles&) = delete;
    LaunchedBundles& operator=(const LaunchedBundles&) = delete;

    // This program and the bundles it launched that still run.
    QList<RunningApplication> applications() const;
    bool openUrl(const QUrl& url);
    bool openFile(const QString& path);
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments);
    bool reveal(const QString& path);
    bool terminate(qint64 pid);
    // Changes whenever a launched bundle starts or ends.
    quint64 generation() const { return generation_; }

private:
    struct Child;
    bool openSettingsPane(const QUrl& url);
    void watchChild(qint64 pid, const QString& bundlePath);
    void childEnded(qint64 pid);
    std::function<void()> changed_;
    Processes& processes_;
    const Bundle* bundle_;
    const ApplicationHost* host_;
    std::map<qint64, std::unique_ptr<Child>> children_;
    mutable std::optional<RunningApplication> own_; // this program's entry, without its policy
    quint64 generation_ = 1;
};

// A workspace's observers and the applications they were last told about: each new look posts what
// changed since the last one.
class ApplicationChanges {
public:
    ObserverToken add(Workspace::Handler handler) { return observers_.add(std::move(handler)); }
    void remove(ObserverToken token) { observers_.remove(token); }
    void update(const QList<RunningApplication>& now);

private:
    QList<RunningApplication> last_;
    ObserverList<Workspace::Handler> observers_;
};

// The workspace without a window system: this program and what it launched; nothing is in front and
// no application can be shown or hidden.
class LinuxWorkspace : public Workspace {
public:
    LinuxWorkspace(Processes& processes, const Bundle* bundle, const ApplicationHost* host);
    ~LinuxWorkspace() override;
    QList<RunningApplication> runningApplications() const override { return launched_.applications(); }
    bool openUrl(const QUrl& url) override { return launched_.openUrl(url); }
    bool openFile(const QString& path) override { return launched_.openFile(path); }
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments) override {
        return launched_.openApplication(bundlePath, arguments);
    }
    bool reveal(const QString& path) override { return launched_.reveal(path); }
    bool terminate(qint64 pid) override { return launched_.terminate(pid); }
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    bool activate(qint64) override { return false; }
    bool hide(qint64) override { return false; }
    bool unhide(qint64) override { return false; }
    ObserverToken addObserver(Handler handler) override { return changes_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { changes_.remove(token); }

private:
    ApplicationChanges changes_;
    LaunchedBundles launched_;
};

// The executable inside a bundle, from its Info.plist (CFBundleExecutable) or its folder name.
QString bundleExecutable(const QString& bundlePath);

} // namespace tovrika::platform::linux_backend
