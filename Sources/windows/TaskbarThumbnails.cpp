#include "windows/TaskbarThumbnails.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Workspace.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tovrika {

using namespace platform;

namespace {
constexpr double kWarmInterval = 15;
constexpr double kRecaptureAfter = 30;
constexpr int kTitlesPerApp = 8;
constexpr QSize kThumbnailBox(380, 224);
} // namespace

TaskbarThumbnails::TaskbarThumbnails(const Settings& settings, WindowServer* windowServer,
                                     Accessibility* accessibility, Workspace& workspace, Scheduler& scheduler,
                                     Processes& processes, Permissions& permissions)
    : settings_(settings), windowServer_(windowServer), accessibility_(accessibility), workspace_(workspace),
      scheduler_(scheduler), processes_(processes), permissions_(permissions) {}

bool TaskbarThumbnails::thumbnailsEnabled() const {
    return settings_.flag(Settings::Key::taskbarThumbnailsEnabled);
}

bool TaskbarThumbnails::watchChanges() {
    auto* server = windowServer_;
    if (!server || !server->announcesImageChanges()) return false;
    if (server == watchedServer_) return true;
    watchedServer_ = server;
    std::weak_ptr<int> alive = alive_;
    changeObserver_ = server->addImageObserver([this, alive](WindowNumber number) {
        if (alive.expired()) return;
        // Also before the first image has come: a change while it is read makes it old on arrival.
        stale_.insert(number);
    });
    return true;
}

bool TaskbarThumbnails::needsImage(WindowNumber number) {
    if (!watchChanges()) return true;
    return !thumbnailCache_.contains(number) || stale_.contains(number);
}

qint64 TaskbarThumbnails::ownPid() const {
    return processes_.currentPid();
}

bool TaskbarThumbnails::capturePermitted() const {
    return permissions_.screenCapturePreflight();
}

QList<TaskbarThumbnails::WindowEntry> TaskbarThumbnails::windowEntries(qint64 pid) const {
    QList<WindowEntry> out;
    if (auto* ax = accessibility_) {
        for (const WindowElement& w : ax->windows(pid)) {
            if (!w.standard || w.number == 0) continue;
            out.append({true, w.number, w.title, w.minimized});
        }
    }
    return out.isEmpty() ? listedEntries(pid) : out;
}

QList<TaskbarThumbnails::WindowEntry> TaskbarThumbnails::listedEntries(qint64 pid) const {
    const QList<ListedWindow> listed = sckWindowsByPid_.value(pid);
    QList<WindowEntry> out;
    for (const ListedWindow& w : listed)
        if (!w.title.isEmpty()) out.append({false, w.id, w.title, false});
    if (out.isEmpty() && !listed.isEmpty()) {
        const ListedWindow* largest = &listed.first();
        for (const ListedWindow& w : listed)
            if (w.area > largest->area) largest = &w;
        out.append({false, largest->id, largest->title, false});
    }
    return out;
}

QImage TaskbarThumbnails::thumbnailFor(const QImage& image, const QSizeF& frame) {
    if (image.isNull() || frame.width() <= 1 || frame.height() <= 1) return {};
    const double s =
        std::min({1.0, kThumbnailBox.width() / frame.width(), kThumbnailBox.height() / frame.height()});
    const QSize size(int(frame.width() * s), int(frame.height() * s));
    if (size.isEmpty()) return {};
    if (image.size() == size) return image;
    // A minimised window's image may be its content alone, without the frame: it keeps its shape.
    const double imageAspect = double(image.width()) / image.height(),
                 frameAspect = frame.width() / frame.height();
    const bool sameShape = std::abs(imageAspect / frameAspect - 1) < 0.02;
    return image.scaled(size, sameShape ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

void TaskbarThumbnails::remember(const QImage& image, WindowNumber windowID, const QString& bundleID,
                                 const QString& title) {
    thumbnailCache_.insert(windowID, image);
    if (thumbnailCache_.size() > cacheLimit) pruneCaches();
    if (bundleID.isEmpty()) return;
    auto& titles = lastFrameByApp_[bundleID];
    auto same = std::find_if(titles.begin(), titles.end(), [&](const auto& t) { return t.first == title; });
    if (same != titles.end()) {
        same->second = image;
        return;
    }
    titles.append({title, image});
    if (titles.size() > kTitlesPerApp) titles.removeFirst(); // the oldest other title
}

std::optional<QImage> TaskbarThumbnails::lastKnownFrame(const QString& bundleID, const QString& title) const {
    if (bundleID.isEmpty()) return std::nullopt;
    // Only the same title: an application's only remembered image may belong to a closed window,
    // and showing it on another window's card would show the wrong picture.
    for (const auto& [t, image] : lastFrameByApp_.value(bundleID))
        if (t == title) return image;
    return std::nullopt;
}

void TaskbarThumbnails::pruneCaches() {
    QSet<WindowNumber> alive;
    if (auto* server = windowServer_)
        for (const WindowInfo& w : server->windowList(false))
            alive.insert(w.number);
    QSet<qint64> running;
    for (const RunningApplication& app : workspace_.runningApplications())
        if (!app.terminated) running.insert(app.pid);
    for (auto it = sckWindowsByPid_.begin(); it != sckWindowsByPid_.end();)
        it = running.contains(it.key()) ? std::next(it) : sckWindowsByPid_.erase(it);
    for (const auto& listed : sckWindowsByPid_)
        for (const ListedWindow& w : listed)
            alive.insert(w.id);
    auto* server = windowServer_;
    for (auto it = thumbnailCache_.begin(); it != thumbnailCache_.end();) {
        if (alive.contains(it.key())) {
            ++it;
            continue;
        }
        // A window with no cached image is watched no more.
        if (server) server->forgetWindowImage(it.key());
        stale_.remove(it.key());
        it = thumbnailCache_.erase(it);
    }
    for (auto it = lastCapture_.begin(); it != lastCapture_.end();)
        it = alive.contains(it.key()) ? std::next(it) : lastCapture_.erase(it);
    for (auto it = stale_.begin(); it != stale_.end();)
        it = alive.contains(*it) ? std::next(it) : stale_.erase(it);
}

void TaskbarThumbnails::warmWindows(qint64 pid, Completion completion) {
    if (!capturePermitted()) {
        if (completion) completion();
        return;
    }
    warm({pid}, std::move(completion));
}

void TaskbarThumbnails::warmAllVisibleWindows(Completion completion) {
    QList<qint64> pids;
    if (capturePermitted()) {
        const qint64 own = ownPid();
        for (const RunningApplication& app : workspace_.runningApplications())
            if (app.activationPolicy == ActivationPolicy::Regular && app.pid != own &&
                !pids.contains(app.pid))
                pids.append(app.pid);
    }
    if (pids.isEmpty()) {
        if (completion) completion();
        return;
    }
    warm(pids, std::move(completion));
}

void TaskbarThumbnails::warm(const QList<qint64>& pids, Completion completion) {
    auto* server = windowServer_;
    if (!server) {
        if (completion) completion();
        return;
    }
    QHash<qint64, QString> owners; // pid -> bundle identifier, for the running applications asked for
    for (const RunningApplication& app : workspace_.runningApplications())
        if (pids.contains(app.pid) && !app.terminated) owners.insert(app.pid, app.bundleIdentifier);
    QHash<qint64, QList<ListedWindow>> groups;
    auto queue = std::make_shared<QList<WindowInfo>>();
    for (const WindowInfo& w : server->windowList(false)) {
        if (!owners.contains(w.ownerPid) || w.layer != 0) continue;
        if (w.bounds.width() < 200 || w.bounds.height() < 150) continue;
        groups[w.ownerPid].append({w.number, w.name, w.bounds.width() * w.bounds.height()});
        queue->append(w);
    }
    for (qint64 pid : pids)
        sckWindowsByPid_.insert(pid, groups.value(pid));
    captureNext(queue, std::make_shared<QHash<qint64, QString>>(owners), std::move(completion));
}

// One window at a time, never in parallel.
void TaskbarThumbnails::captureNext(std::shared_ptr<QList<WindowInfo>> queue,
                                    std::shared_ptr<QHash<qint64, QString>> owners, Completion completion) {
    const double now = scheduler_.now();
    const bool announced = watchChanges();
    while (!queue->isEmpty()) {
        const WindowInfo w = queue->takeFirst();
        const bool cached = thumbnailCache_.contains(w.number);
        if (announced) {
            // Off-screen contents: a minimised window still has its last image, and an unchanged
            // one needs no second read however old its image is.
            if (!needsImage(w.number)) continue;
        } else {
            if (!w.onScreen && cached) continue;
            auto last = lastCapture_.constFind(w.number);
            if (cached && last != lastCapture_.constEnd() && last->frame == w.bounds &&
                now - last->at < kRecaptureAfter)
                continue;
        }
        reading(w.number);
        std::weak_ptr<int> alive = alive_;
        windowServer_->windowImage(w.number, [this, alive, w, queue, owners,
                                              completion = std::move(completion)](const QImage& image) {
            if (alive.expired()) return;
            const QImage thumbnail = thumbnailFor(image, w.bounds.size());
            if (!thumbnail.isNull()) {
                lastCapture_.insert(w.number, {scheduler_.now(), w.bounds});
                remember(thumbnail, w.number, owners->value(w.ownerPid), w.name);
            }
            captureNext(queue, owners, completion);
        });
        return;
    }
    if (completion) completion();
}

void TaskbarThumbnails::warmFrontmostApp() {
    if (!thumbnailsEnabled() || !capturePermitted() || warming_) return;
    auto front = workspace_.frontmostApplication();
    if (!front || front->activationPolicy != ActivationPolicy::Regular || front->pid == ownPid()) return;
    warming_ = true;
    std::weak_ptr<int> alive = alive_;
    warm({front->pid}, [this, alive] {
        if (!alive.expired()) warming_ = false;
    });
}

void TaskbarThumbnails::startCacheWarmer() {
    if (warmerRunning_) return;
    warmerRunning_ = true;
    auto& workspace = workspace_;
    std::weak_ptr<int> alive = alive_;
    const bool announced = watchChanges();
    workspaceObservers_.append(
        workspace.addObserver([this, alive](Workspace::Event e, const RunningApplication& app) {
            if (alive.expired()) return;
            switch (e) {
            case Workspace::Event::willSleep:
                screensAsleep_ = true;
                break;
            case Workspace::Event::didWake:
                screensAsleep_ = false;
                break;
            case Workspace::Event::deactivated:
                if (!watchChanges()) warmWindows(app.pid);
                break;
            case Workspace::Event::activated:
                if (watchChanges()) break;
                scheduler_.after(1.5, [this, alive] {
                    if (!alive.expired()) warmFrontmostApp();
                });
                break;
            default:
                break;
            }
        }));
    if (thumbnailsEnabled() && !accessRequested_ && !capturePermitted()) {
        accessRequested_ = true;
        permissions_.requestScreenCapture();
    }
    warmFirings_ = 0;
    // Changes are announced: nothing is read before a preview asks.
    if (announced) return;
    warmTimer_ = scheduler_.repeating(kWarmInterval, [this, alive] {
        if (alive.expired() || !thumbnailsEnabled() || screensAsleep_) return;
        warmFrontmostApp();
        if (++warmFirings_ % 4 == 0) warmAllVisibleWindows();
    });
    warmFrontmostApp();
    warmAllVisibleWindows();
}

void TaskbarThumbnails::stopCacheWarmer() {
    for (ObserverToken token : workspaceObservers_)
        workspace_.removeObserver(token);
    workspaceObservers_.clear();
    if (warmTimer_) scheduler_.cancel(*warmTimer_);
    warmTimer_.reset();
    warmerRunning_ = false;
}

} // namespace tovrika
