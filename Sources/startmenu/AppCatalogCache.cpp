#include "startmenu/AppCatalogCache.h"

#include "platform/Scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tovrika::startmenu {

namespace {

bool sameSources(const AppSources& a, const AppSources& b) {
    return a.desktopFolders == b.desktopFolders && a.bundleFolders == b.bundleFolders && a.locale == b.locale;
}

// The folder itself when it exists, else its nearest existing parent, so that creating a missing
// applications folder is noticed too.
QString watchable(const QString& folder) {
    QFileInfo fi(folder);
    while (!fi.exists()) {
        const QString parent = fi.absolutePath();
        if (parent == fi.absoluteFilePath()) return {};
        fi = QFileInfo(parent);
    }
    return fi.isDir() ? fi.absoluteFilePath() : QString();
}

} // namespace

AppCatalogCache::AppCatalogCache(platform::Scheduler& scheduler, const platform::Applications& applications,
                                 SourcesProvider sources, double settleSeconds)
    : scheduler_(scheduler), applications_(applications), sources_(std::move(sources)),
      settleSeconds_(settleSeconds) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { folderChanged(); });
}

AppCatalogCache::~AppCatalogCache() {
    if (settleTimer_) scheduler_.cancel(settleTimer_);
    // A scan takes a fraction of a second; its result is dropped with this object.
    if (worker_.joinable()) worker_.join();
}

QList<AppInfo> AppCatalogCache::apps() {
    const AppSources now = sources_();
    if (!have_ || !sameSources(now, scanned_)) adopt(now, scanApplications(applications_, now));
    return apps_;
}

void AppCatalogCache::refresh() {
    if (scanRunning()) {
        rescanAfterWorker_ = true;
        return;
    }
    if (worker_.joinable()) worker_.join();
    const AppSources sources = sources_();
    auto done = std::make_shared<std::atomic<bool>>(false);
    workerDone_ = done;
    QPointer<AppCatalogCache> self(this);
    // The destructor joins the worker, so the applications outlive it.
    worker_ = std::thread([self, applications = &applications_, sources, done] {
        QList<AppInfo> apps = scanApplications(*applications, sources);
        done->store(true);
        // Queued to this object: dropped by Qt when the cache is gone first.
        QMetaObject::invokeMethod(
            self.data(),
            [self, sources, apps = std::move(apps)]() mutable {
                if (!self) return;
                self->adopt(sources, std::move(apps));
                if (self->rescanAfterWorker_) {
                    self->rescanAfterWorker_ = false;
                    self->refresh();
                }
            },
            Qt::QueuedConnection);
    });
}

void AppCatalogCache::adopt(const AppSources& sources, QList<AppInfo> apps) {
    const bool differs =
        !have_ || !sameSources(sources, scanned_) || apps.size() != apps_.size() ||
        !std::equal(apps.begin(), apps.end(), apps_.begin(), [](const AppInfo& a, const AppInfo& b) {
            return a.path == b.path && a.name == b.name && a.categories == b.categories;
        });
    have_ = true;
    ++scans_;
    if (!sameSources(sources, scanned_) || watcher_.directories().isEmpty()) watch(sources);
    scanned_ = sources;
    apps_ = std::move(apps);
    if (differs) Q_EMIT changed();
}

void AppCatalogCache::watch(const AppSources& sources) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    QStringList paths;
    for (const QString& f : sources.desktopFolders + sources.bundleFolders) {
        const QString w = watchable(f);
        if (!w.isEmpty() && !paths.contains(w)) paths << w;
    }
    if (!paths.isEmpty()) watcher_.addPaths(paths);
}

void AppCatalogCache::folderChanged() {
    if (settleTimer_) scheduler_.cancel(settleTimer_);
    QPointer<AppCatalogCache> self(this);
    settleTimer_ = scheduler_.after(settleSeconds_, [self] {
        if (!self) return;
        self->settleTimer_ = 0;
        // A folder that appeared since is watched from now on.
        self->watch(self->sources_());
        self->refresh();
    });
}

} // namespace tovrika::startmenu
