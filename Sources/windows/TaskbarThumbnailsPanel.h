#pragma once
// The hover preview panel above a taskbar application button: one card per standard window; click
// to bring a window forward, rest on a card to peek at it, close a window from its card.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "windows/TaskbarThumbnails.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class ThumbnailCard;
namespace platform {
class Accessibility;
class Defaults;
class GlobalPointer;
class Permissions;
} // namespace platform

class TaskbarThumbnailsPanel {
public:
    // The hovered application button; `rect` in Qt global coordinates.
    struct IconHover {
        qint64 pid = 0;
        QRectF rect;
    };
    static constexpr double showDelay = 0.3;
    static constexpr double hideDelay = 0.35;
    static constexpr double peekDelay = 0.3;
    static constexpr double refreshInterval = 1.0;
    static constexpr double cardWidth = 202, cardHeight = 150, cardSpacing = 6, panelHeight = 166;

    // Each pointer may be absent: without the accessibility service no window is raised or
    // closed, without the window server no image change is heard, without the pointer no click
    // outside closes the panel.
    TaskbarThumbnailsPanel(const Settings& settings, TaskbarThumbnails& thumbnails,
                           platform::Workspace& workspace, platform::Scheduler& scheduler,
                           platform::Screens& screens, platform::Permissions& permissions,
                           const platform::Defaults& defaults, platform::Accessibility* accessibility,
                           platform::WindowServer* windowServer, platform::GlobalPointer* pointer)
        : settings_(settings), thumbnails_(thumbnails), workspace_(workspace), scheduler_(scheduler),
          screens_(screens), permissions_(permissions), defaults_(defaults), accessibility_(accessibility),
          windowServer_(windowServer), pointer_(pointer) {}
    ~TaskbarThumbnailsPanel();

    void mouseMoved(const QPointF& location, const std::optional<IconHover>& icon, bool overBar);
    void dismiss(bool restore, bool animated);
    void cancelShow();
    bool suppressedForMenu = false;

    // The Qt global rectangle of a panel for `n` cards above a button on a screen frame.
    static QRectF panelFrame(int n, const QRectF& buttonRect, const QRectF& screenFrame);

    // Seen by tests.
    bool isOpen() const { return panel_ != nullptr; }
    QWidget* panel() const { return panel_; }
    const QList<ThumbnailCard*>& cards() const { return cards_; }
    qint64 currentPid() const { return currentPid_; }
    QRectF panelGlobalFrame() const { return frame_; }
    bool fastMode() const { return fastMode_; }
    std::optional<int> hoveredCardIndex() const { return hoveredCardIndex_; }
    bool refreshPending() const { return refreshTimer_.has_value(); }
    void commit(int index);
    void closeWindow(int index);
    void peek(int index);

private:
    void show(const IconHover& icon, bool animated);
    static QRectF screenFrameAt(const QList<platform::Screen>& screens, const QPointF& at);
    // The card of entries_[i].
    ThumbnailCard* buildCard(QWidget* surface, int i, const platform::RunningApplication& app,
                             const QIcon& appIcon);
    // Places the surface on its frame and shows it, fading in when `animated`.
    void present(QWidget* surface, bool animated);
    // Keeps the shown images fresh: by the server's change announcements, else by a timer.
    void watchImages();
    void scheduleHide();
    // Gives back what a peek raised (with `restore`) and forgets the peek.
    void endPeek(bool restore);
    void updateCardHover(const QPointF& location);
    void setCardHover(std::optional<int> index);
    // Reads the shown windows' images; where the server announces changes, only those changed
    // since their last read.
    void captureAll();
    void imageChanged(platform::WindowNumber number);
    void installClickMonitors();
    void cancel(std::optional<platform::TimerId>& timer);
    QRectF cardGlobalRect(int index) const;

    const Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    platform::Screens& screens_;
    platform::Permissions& permissions_;
    const platform::Defaults& defaults_;
    platform::Accessibility* accessibility_;
    platform::WindowServer* windowServer_;
    platform::GlobalPointer* pointer_;
    QPointer<QWidget> panel_;
    QList<ThumbnailCard*> cards_;
    QList<TaskbarThumbnails::WindowEntry> entries_;
    qint64 currentPid_ = 0;
    QRectF frame_;
    std::optional<platform::TimerId> showTimer_, hideTimer_, peekTimer_, refreshTimer_;
    std::optional<platform::ObserverToken> clickMonitor_;
    std::optional<platform::ObserverToken> imageObserver_;
    double lastCaptureAt_ = -1e300;
    struct PeekRestore {
        qint64 pid = 0;
        std::optional<platform::WindowNumber> window;
    };
    std::optional<PeekRestore> peekRestore_;
    std::optional<platform::WindowNumber> peekedAppPrevWindow_;
    bool peeked_ = false;
    std::optional<int> hoveredCardIndex_;
    bool fastMode_ = false;
    qint64 pendingPid_ = 0;
    qint64 lastEmptyShowPid_ = 0;
    double lastEmptyShowAt_ = -1e300;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
