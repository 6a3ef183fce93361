#pragma once
// Looks into a folder without opening it: Command-hover over a folder, or a single plain click on
// one, shows a floating panel of its first sixteen entries. The folder under the pointer comes from
// the element service (platform/UiElements.h); without one nothing is ever found.
#include "desktop/PeekPanelView.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace tovrika {

namespace platform {
class Screens;
class UiElements;
} // namespace platform

class FolderPeek {
public:
    static constexpr double minQueryInterval = 0.08;
    static constexpr double panelGraceMargin = 24;
    static constexpr double folderGraceMargin = 8;
    static constexpr double hitTimeout = 0.1;
    static constexpr int maxEntries = 16;

    struct Hit {
        QString folder;
        std::optional<QRectF> frame; // global
    };

    // What the peek reads and listens to; each may be absent, and the peek does without.
    struct Services {
        platform::Scheduler* scheduler = nullptr;
        platform::GlobalPointer* pointer = nullptr;
        platform::Workspace* workspace = nullptr;
        platform::Screens* screens = nullptr;
        platform::UiElements* elements = nullptr;
    };

    // Panels come from `panels`; without a maker nothing is shown.
    FolderPeek(PeekPanels* panels, Services services) : panels_(panels), services_(services) {}
    ~FolderPeek();
    FolderPeek(const FolderPeek&) = delete;
    FolderPeek& operator=(const FolderPeek&) = delete;
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // The gesture handlers, fed by the global pointer monitor.
    void onMouseMoved(const platform::PointerEvent& event);
    void onMouseDown(const platform::PointerEvent& event);
    void onMouseUp(const platform::PointerEvent& event);
    void onApplicationActivated(const platform::RunningApplication& app);

    // The folder under a global point, with its element's frame when known.
    static std::optional<Hit> folderURLUnderCursor(platform::Screens* screens, platform::UiElements* elements,
                                                   const QPointF& global);
    static QStringList topLevelEntries(const QString& folder, int max = maxEntries);
    // Where the panel of `size` goes for an anchor folder frame (or the point alone).
    static QPointF panelOrigin(platform::Screens* screens, const QSizeF& size,
                               const std::optional<QRectF>& anchor, const QPointF& point);

    bool cursorIsInActiveZone(const QPointF& global) const;
    void hidePanel();
    PeekPanelView* panel() const { return panel_.get(); }
    std::optional<QString> currentFolder() const { return currentURL_; }
    bool isSticky() const { return isSticky_; }

private:
    void scheduleQuery();
    void runQuery();
    void scheduleClickPeek(const Hit& hit, const QPointF& point);
    void showPanel(const QString& folder, const QPointF& point);
    void cancel(std::optional<platform::TimerId>& timer);
    bool panelVisible() const { return panel_ && panel_->isVisible(); }

    PeekPanels* panels_;
    Services services_;
    std::optional<platform::ObserverToken> pointerMonitor_;
    std::optional<platform::ObserverToken> activationObserver_;
    std::unique_ptr<PeekPanelView> panel_;
    std::optional<QString> currentURL_;
    std::optional<QRectF> anchorFolderRect_;
    double lastQueryAt_ = -1e9;
    std::optional<platform::TimerId> pendingQuery_;
    std::optional<platform::TimerId> pendingClickPeek_;
    QPointF lastMouseDownAt_;
    bool isSticky_ = false;
    bool skipNextPeek_ = false;
    bool stickyEntered_ = false;
    bool running_ = false;
};

} // namespace tovrika
