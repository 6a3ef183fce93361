#include "windows/WindowsProvider.h"
#include "windows/CloseButtonQuitter.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/MinimizeToPanel.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"

namespace tovrika {

WindowsProvider::WindowsProvider(Settings& settings, const WindowsServices& s)
    : defaults_(s.defaults), processes_(s.processes), snapper_(s.accessibility, s.workspace, s.screens),
      thumbnails_(settings, s.windowServer, s.accessibility, s.workspace, s.scheduler, s.processes,
                  s.permissions),
      previewPanel_(settings, thumbnails_, s.workspace, s.scheduler, s.screens, s.permissions, s.defaults,
                    s.accessibility, s.windowServer, s.pointer),
      composerPanel_(settings, thumbnails_, s.workspace, s.scheduler, s.screens, s.processes, s.defaults,
                     s.accessibility, s.pointer, s.notifications),
      isolatedAppsMode_(settings, thumbnails_, s.workspace, s.processes, s.scheduler, s.accessibility,
                        s.windowServer),
      windowPositions_(settings, s.scheduler, s.workspace, s.screens, s.bundle, s.accessibility),
      minimizeToPanel_(settings, thumbnails_, s.accessibility, s.scheduler, s.workspace, s.processes),
      closeButtonQuitter_(s.accessibility, s.scheduler, s.workspace, s.bundle) {}

void WindowsProvider::setTaskbar(TaskbarPlacement& taskbar) {
    taskbar_ = &taskbar;
    composerPanel_.setTaskbar(&taskbar);
    windowPositions_.setTaskbar(&taskbar);
}

void WindowsProvider::startComposerPanel() {
    composerPanel_.start();
}
void WindowsProvider::stopComposerPanel() {
    composerPanel_.stop();
}
void WindowsProvider::setIsolatedAppsMode(bool enabled) {
    isolatedAppsMode_.setEnabled(enabled);
}
void WindowsProvider::startWindowPositions() {
    windowPositions_.start();
}
void WindowsProvider::stopWindowPositions() {
    windowPositions_.stop();
}
void WindowsProvider::applyTileMarginPreference(bool disabled) {
    WindowPositionManager::applyTileMarginPreference(defaults_, processes_, disabled);
}
void WindowsProvider::snapFocusedWindow(SnapPosition position) {
    snapper_.snapFocusedWindow(position, taskbar_);
}
bool WindowsProvider::minimizeHandleMouseDown(QPointF at) {
    return minimizeToPanel_.handleMouseDown(at);
}
void WindowsProvider::closeButtonHandleMouseDown(QPointF at) {
    closeButtonQuitter_.handleMouseDown(at);
}
void WindowsProvider::previewMouseMoved(QPointF at, std::optional<std::pair<qint64, QRectF>> button,
                                        bool overBar) {
    std::optional<TaskbarThumbnailsPanel::IconHover> icon;
    if (button) icon = TaskbarThumbnailsPanel::IconHover{button->first, button->second};
    previewPanel_.mouseMoved(at, icon, overBar);
}
void WindowsProvider::dismissPreviews(bool restore, bool animated) {
    previewPanel_.dismiss(restore, animated);
}
void WindowsProvider::cancelPreviewShow() {
    previewPanel_.cancelShow();
}
void WindowsProvider::setPreviewsSuppressedForMenu(bool suppressed) {
    previewPanel_.suppressedForMenu = suppressed;
}
void WindowsProvider::startCacheWarmer() {
    thumbnails_.startCacheWarmer();
}
void WindowsProvider::stopCacheWarmer() {
    thumbnails_.stopCacheWarmer();
}
void WindowsProvider::warmAllVisibleWindows(std::function<void()> completion) {
    thumbnails_.warmAllVisibleWindows(std::move(completion));
}
std::optional<QRectF> WindowsProvider::windowFrame(quint32 window) {
    return snapper_.windowFrame(window);
}
void WindowsProvider::setWindowFrame(quint32 window, const QRectF& frame) {
    snapper_.setWindowFrame(window, frame);
}
std::pair<int, int> WindowsProvider::setWindowFrameGently(quint32 window, const QRectF& frame) {
    return snapper_.setWindowFrameGently(window, frame);
}

} // namespace tovrika
