#pragma once
// The window-preview controller's window list and image caches: the standard windows of an
// application, the last captured image of each window, and the warmer that keeps them fresh.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/WindowServer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class Accessibility;
class Permissions;
class Processes;
class Workspace;
} // namespace platform

class TaskbarThumbnails {
public:
    using WindowNumber = platform::WindowNumber;
    using Completion = std::function<void()>;

    // One standard window of an application.
    struct WindowEntry {
        bool hasElement = false; // false when known only from a window-server listing
        WindowNumber windowID = 0;
        QString title;
        bool minimized = false;
        bool operator==(const WindowEntry&) const = default;
    };
    // One window of the last window-server listing of a process.
    struct ListedWindow {
        WindowNumber id = 0;
        QString title;
        double area = 0;
    };

    // Without the window server no image is read; without the accessibility service no window
    // is listed by its element.
    TaskbarThumbnails(const Settings& settings, platform::WindowServer* windowServer,
                      platform::Accessibility* accessibility, platform::Workspace& workspace,
                      platform::Scheduler& scheduler, platform::Processes& processes,
                      platform::Permissions& permissions);

    // The process's standard windows, minimised ones included, in the order of its window list.
    QList<WindowEntry> windowEntries(qint64 pid) const;
    const QHash<WindowNumber, QImage>& thumbnailCache() const { return thumbnailCache_; }

    // Refreshes one application's images, then calls `completion` on the main queue (at once,
    // before returning, when capturing is not permitted).
    void warmWindows(qint64 pid, Completion completion = {});
    // The same for every regular application but this program.
    void warmAllVisibleWindows(Completion completion = {});
    // Where the window server announces image changes, the warmer keeps no timer and fetches
    // nothing by itself: images are read when a preview asks for them, and only those changed
    // since their last read.
    void startCacheWarmer();
    void stopCacheWarmer();
    bool warmerRunning() const { return warmerRunning_; }
    bool warmTimerRunning() const { return warmTimer_.has_value(); }

    // Subscribes once to the window server's announcements; answers whether it makes them.
    bool watchChanges();
    // A cached image older than its window's last announced change.
    bool isStale(WindowNumber number) const {
        return stale_.contains(number) && thumbnailCache_.contains(number);
    }
    // Whether a preview should read the window again: no image yet, or a changed window (always,
    // where changes are not announced).
    bool needsImage(WindowNumber number);
    // Marks the image being read now as the fresh one; changes after this count again.
    void reading(WindowNumber number) { stale_.remove(number); }

    void remember(const QImage& image, WindowNumber windowID, const QString& bundleID, const QString& title);
    // The last image of a window of that application with exactly that title.
    std::optional<QImage> lastKnownFrame(const QString& bundleID, const QString& title) const;
    // Scales a window image to fit 380 x 224 pixels (never enlarged); a null image for a window of
    // 1 point or less.
    static QImage thumbnailFor(const QImage& image, const QSizeF& framePoints);
    // Drops the images of windows that no longer exist once the cache holds more than this many.
    static constexpr int cacheLimit = 128;
    void pruneCaches();

    // Seen by tests and the benchmark.
    const QHash<qint64, QList<ListedWindow>>& listedWindows() const { return sckWindowsByPid_; }
    int titlesRemembered(const QString& bundleID) const { return lastFrameByApp_.value(bundleID).size(); }

private:
    struct Capture {
        double at = 0;
        QRectF frame;
    };
    QList<WindowEntry> listedEntries(qint64 pid) const;
    void warm(const QList<qint64>& pids, Completion completion);
    void captureNext(std::shared_ptr<QList<platform::WindowInfo>> queue,
                     std::shared_ptr<QHash<qint64, QString>> ids, Completion completion);
    void warmFrontmostApp();
    bool capturePermitted() const;
    qint64 ownPid() const;
    bool thumbnailsEnabled() const;

    const Settings& settings_;
    platform::WindowServer* windowServer_;
    platform::Accessibility* accessibility_;
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    platform::Permissions& permissions_;

    QHash<WindowNumber, QImage> thumbnailCache_;
    QHash<QString, QList<QPair<QString, QImage>>> lastFrameByApp_; // titles in the order stored
    QHash<qint64, QList<ListedWindow>> sckWindowsByPid_;
    QList<platform::ObserverToken> workspaceObservers_;
    std::optional<platform::TimerId> warmTimer_;
    bool warming_ = false;
    bool accessRequested_ = false;
    bool screensAsleep_ = false;
    QHash<WindowNumber, Capture> lastCapture_;
    int warmFirings_ = 0;
    bool warmerRunning_ = false;
    QSet<WindowNumber> stale_;
    platform::WindowServer* watchedServer_ = nullptr;
    platform::ObserverToken changeObserver_ = 0;
    // Callbacks hold this weakly; the services it watches may outlive it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
