#pragma once
// The installed applications, kept between openings: scanned once, then again off the main thread
// whenever an applications folder changes, so opening the launcher or the start menu reads no disk.
#include "startmenu/AppCatalog.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tovrika::platform {
class Applications;
class Scheduler;
} // namespace tovrika::platform

namespace tovrika::startmenu {

class AppCatalogCache : public QObject {
    Q_OBJECT
public:
    using SourcesProvider = std::function<AppSources()>;
    // Changes in the folders are gathered for `settleSeconds` before the rescan starts, so a package
    // install writing dozens of entries costs one scan.
    AppCatalogCache(platform::Scheduler& scheduler, const platform::Applications& applications,
                    SourcesProvider sources, double settleSeconds = 0.5);
    ~AppCatalogCache() override;

    // The list for the current sources. The first call, and a call after the sources changed (another
    // locale or folder list), scans on the calling thread; every other call is a copy of the kept list.
    QList<AppInfo> apps();
    // Starts a scan on a worker thread; its result replaces the list when it arrives.
    void refresh();
    // Completed scans so far, synchronous and background.
    int scans() const { return scans_; }
    bool scanRunning() const { return worker_.joinable() && !workerDone_->load(); }
    platform::Scheduler& scheduler() const { return scheduler_; }
    const platform::Applications& applications() const { return applications_; }

Q_SIGNALS:
    void changed();

private:
    void adopt(const AppSources& sources, QList<AppInfo> apps);
    void watch(const AppSources& sources);
    void folderChanged();

    platform::Scheduler& scheduler_;
    const platform::Applications& applications_;
    SourcesProvider sources_;
    double settleSeconds_;
    bool have_ = false;
    AppSources scanned_;
    QList<AppInfo> apps_;
    int scans_ = 0;
    QFileSystemWatcher watcher_;
    quint64 settleTimer_ = 0;
    bool rescanAfterWorker_ = false;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> workerDone_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace tovrika::startmenu
