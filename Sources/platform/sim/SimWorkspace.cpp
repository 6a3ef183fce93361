#include "platform/sim/SimWorkspace.h"

#include <QFileInfo>

namespace tovrika::platform::sim {

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const {
    for (const auto& a : apps_)
        if (a.active) return a;
    return std::nullopt;
}

RunningApplication* SimWorkspace::find(qint64 pid) {
    for (auto& a : apps_)
        if (a.pid == pid) return &a;
    return nullptr;
}

bool SimWorkspace::activate(qint64 pid) {
    RunningApplication* target = find(pid);
    if (!target) return false;
    for (auto& a : apps_)
        if (a.active && a.pid != pid) {
            a.active = false;
            post(Event::deactivated, a);
        }
    target->active = true;
    target->hidden = false;
    post(Event::activated, *target);
    return true;
}

bool SimWorkspace::hide(qint64 pid) {
    RunningApplication* a = find(pid);
    if (!a) return false;
    a->hidden = true;
    a->active = false;
    post(Event::hidden, *a);
    return true;
}

bool SimWorkspace::unhide(qint64 pid) {
    RunningApplication* a = find(pid);
    if (!a) return false;
    a->hidden = false;
    post(Event::unhidden, *a);
    return true;
}

bool SimWorkspace::terminate(qint64 pid) {
    auto gone = takeOff(pid);
    if (gone) post(Event::terminated, *gone);
    return gone.has_value();
}

std::optional<RunningApplication> SimWorkspace::takeOff(qint64 pid) {
    for (int i = 0; i < apps_.size(); ++i)
        if (apps_[i].pid == pid) {
            RunningApplication gone = apps_.takeAt(i);
            gone.terminated = true;
            return gone;
        }
    return std::nullopt;
}

bool SimWorkspace::openUrl(const QUrl& url) {
    openedUrls.append(url);
    return opensSucceed;
}

bool SimWorkspace::openFile(const QString& path) {
    openedFiles.append(path);
    return opensSucceed;
}

std::optional<qint64> SimWorkspace::openApplication(const QString& bundlePath, const QStringList& arguments) {
    openedApplications.append({bundlePath, arguments});
    if (!launchSucceeds) return std::nullopt;
    for (auto& a : apps_)
        if (a.bundlePath == bundlePath) {
            activate(a.pid);
            return a.pid;
        }
    RunningApplication app;
    app.pid = nextPid_++;
    app.bundlePath = bundlePath;
    app.name = QFileInfo(bundlePath).completeBaseName();
    launch(app);
    activate(app.pid);
    return app.pid;
}

bool SimWorkspace::reveal(const QString& path) {
    revealed.append(path);
    return true;
}

ObserverToken SimWorkspace::addObserver(Handler handler) {
    return observers_.add(std::move(handler));
}

void SimWorkspace::removeObserver(ObserverToken token) {
    observers_.remove(token);
}

void SimWorkspace::launch(RunningApplication app) {
    apps_.append(app);
    post(Event::launched, app);
}

void SimWorkspace::post(Event event, const RunningApplication& app) {
    observers_.forEach([&](const Handler& handler) { handler(event, app); });
}

} // namespace tovrika::platform::sim
