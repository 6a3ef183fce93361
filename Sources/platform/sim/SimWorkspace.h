#pragma once
#include "platform/Workspace.h"
#include <map>

namespace tovrika::platform::sim {

// An in-memory table of running applications; every open request is recorded.
class SimWorkspace : public Workspace {
public:
    QList<RunningApplication> runningApplications() const override { return apps_; }
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(qint64 pid) override;
    bool hide(qint64 pid) override;
    bool unhide(qint64 pid) override;
    bool terminate(qint64 pid) override;
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments) override;
    bool reveal(const QString& path) override;
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override;

    // Test controls.
    void launch(RunningApplication app); // adds it and posts `launched`
    void post(Event event, const RunningApplication& app);
    // Takes it off the list without a word, as a look that has not yet posted its changes; the
    // caller posts `terminated` when it likes.
    std::optional<RunningApplication> takeOff(qint64 pid);
    RunningApplication* find(qint64 pid);

    QList<QUrl> openedUrls;
    QStringList openedFiles;
    QStringList revealed;
    struct AppOpen {
        QString bundlePath;
        QStringList arguments;
    };
    QList<AppOpen> openedApplications;
    // When false, openApplication fails (nothing launches).
    bool launchSucceeds = true;
    // When false, openUrl and openFile fail (no handler), after recording the request.
    bool opensSucceed = true;

private:
    QList<RunningApplication> apps_;
    ObserverList<Handler> observers_;
    qint64 nextPid_ = 20000;
};

} // namespace tovrika::platform::sim
