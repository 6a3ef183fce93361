#pragma once
#include "platform/ObserverList.h"
#include "platform/Workspace.h"

#include <map>
#include <memory>

namespace tovrika::platform::linux_backend {

// Opens things for real (xdg-open, bundle executables). The table of running applications holds
// this program and the bundles it launched, for as long as they run (the kernel tells when one
// ends); never processes found by looking through the machine. Addresses of the other system's
// settings panes never reach xdg-open: the accessibility pane opens this desktop's accessibility
// settings where one is known, any other pane only logs.
class LinuxWorkspace : public Workspace {
public:
    LinuxWorkspace();
    ~LinuxWorkspace() override;
    QList<RunningApplication> runningApplications() const override;
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments) override;
    bool reveal(const QString& path) override;
    bool terminate(qint64 pid) override;
    // Without a window system nothing is in front and no application can be shown or hidden.
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    bool activate(qint64) override { return false; }
    bool hide(qint64) override { return false; }
    bool unhide(qint64) override { return false; }
    ObserverToken addObserver(Handler handler) override { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { observers_.remove(token); }

protected:
    void post(Event event, const RunningApplication& app) {
        observers_.forEach([&](const Handler& handler) { handler(event, app); });
    }
    // Compares the applications with the last look and posts what changed.
    void refresh();
    // Changes whenever a launched bundle starts or ends.
    quint64 childrenGeneration() const { return childrenGeneration_; }

private:
    struct Child;
    bool openSettingsPane(const QUrl& url);
    void watchChild(qint64 pid, const QString& bundlePath);
    void childEnded(qint64 pid);
    std::map<qint64, std::unique_ptr<Child>> children_;
    quint64 childrenGeneration_ = 1;
    QList<RunningApplication> last_;
    ObserverList<Handler> observers_;
};

// The executable inside a bundle, from its Info.plist (CFBundleExecutable) or its folder name.
QString bundleExecutable(const QString& bundlePath);

} // namespace tovrika::platform::linux_backend
