#pragma once
// Window management's side of its seams: the delegate's, the hotkeys', the taskbar's previews and
// show desktop's window images.
// It owns the window list and image caches and everything built on them.
#include "api/WindowActions.h"
#include "app/Settings.h"
#include "windows/CloseButtonQuitter.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/MinimizeToPanel.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"
#include "windows/WindowsServices.h"

namespace tovrika {

class TaskbarPlacement;

class WindowsProvider : public WindowActions,
                        public WindowHotkeyActions,
                        public TaskbarPreviews,
                        public WindowImageWarmer {
public:
    WindowsProvider(Settings& settings, const WindowsServices& services);
    // The bar whose strip snapping and the composer panel leave free; the taskbar is made after
    // window management, so it comes through this one setter.
    void setTaskbar(TaskbarPlacement& taskbar);

    void startComposerPanel() override;
    void stopComposerPanel() override;
    void setIsolatedAppsMode(bool enabled) override;
    void startWindowPositions() override;
    void stopWindowPositions() override;
    void applyTileMarginPreference(bool disabled) override;
    void snapFocusedWindow(SnapPosition position) override;
    bool minimizeHandleMouseDown(QPointF at) override;
    void closeButtonHandleMouseDown(QPointF at) override;
    void previewMouseMoved(QPointF at, std::optional<std::pair<qint64, QRectF>> button,
                           bool overBar) override;
    void dismissPreviews(bool restore, bool animated) override;
    void cancelPreviewShow() override;
    void setPreviewsSuppressedForMenu(bool suppressed) override;
    void startCacheWarmer() override;
    void stopCacheWarmer() override;
    void warmAllVisibleWindows(std::function<void()> completion) override;
    std::optional<QRectF> windowFrame(quint32 window);
    void setWindowFrame(quint32 window, const QRectF& frame);
    std::pair<int, int> setWindowFrameGently(quint32 window, const QRectF& frame);

    // Seen by tests.
    TaskbarThumbnails& thumbnails() { return thumbnails_; }
    TaskbarThumbnailsPanel& previewPanel() { return previewPanel_; }
    ComposerPanel& composerPanel() { return composerPanel_; }
    IsolatedAppsMode& isolatedAppsMode() { return isolatedAppsMode_; }
    WindowPositionManager& windowPositions() { return windowPositions_; }

private:
    platform::Defaults& defaults_;
    platform::Processes& processes_;
    TaskbarPlacement* taskbar_ = nullptr;
    WindowSnapper snapper_;
    TaskbarThumbnails thumbnails_;
    TaskbarThumbnailsPanel previewPanel_;
    ComposerPanel composerPanel_;
    IsolatedAppsMode isolatedAppsMode_;
    WindowPositionManager windowPositions_;
    MinimizeToPanel minimizeToPanel_;
    CloseButtonQuitter closeButtonQuitter_;
};

} // namespace tovrika
