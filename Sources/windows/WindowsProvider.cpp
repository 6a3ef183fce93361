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

void WindowsProvider::startComposerPanel() {
    ComposerPanel::shared().start();
}
void WindowsProvider::stopComposerPanel() {
    ComposerPanel::shared().stop();
}
void WindowsProvider::setIsolatedAppsMode(bool enabled) {
    IsolatedAppsMode::shared().setEnabled(enabled);
}
void WindowsProvider::startWindowPositions() {
    WindowPositionManager::shared().start();
}
void WindowsProvider::stopWindowPositions() {
    WindowPositionManager::shared().stop();
}
void WindowsProvider::applyTileMarginPreference(bool disabled) {
    WindowPositionManager::applyTileMarginPreference(disabled);
}
void WindowsProvider::snapFocusedWindow(SnapPosition position) {
    WindowSnapper::snapFocusedWindow(position);
}
bool WindowsProvider::minimizeHandleMouseDown(QPointF at) {
    return MinimizeToPanel::handleMouseDown(at);
}
void WindowsProvider::closeButtonHandleMouseDown(QPointF at) {
    CloseButtonQuitter::handleMouseDown(at);
}
void WindowsProvider::previewMouseMoved(QPointF at, std::optional<std::pair<qint64, QRectF>> button,
                                        bool overBar) {
    std::optional<TaskbarThumbnailsPanel::IconHover> icon;
    if (button) icon = TaskbarThumbnailsPanel::IconHover{button->first, button->second};
    TaskbarThumbnailsPanel::shared().mouseMoved(at, icon, overBar);
}
void WindowsProvider::dismissPreviews(bool restore, bool animated) {
    TaskbarThumbnailsPanel::shared().dismiss(restore, animated);
}
void WindowsProvider::cancelPreviewShow() {
    TaskbarThumbnailsPanel::shared().cancelShow();
}
void WindowsProvider::setPreviewsSuppressedForMenu(bool suppressed) {
    TaskbarThumbnailsPanel::shared().suppressedForMenu = suppressed;
}
void WindowsProvider::startCacheWarmer() {
    TaskbarThumbnails::shared().startCacheWarmer();
}
void WindowsProvider::stopCacheWarmer() {
    TaskbarThumbnails::shared().stopCacheWarmer();
}
void WindowsProvider::warmAllVisibleWindows(std::function<void()> completion) {
    TaskbarThumbnails::shared().warmAllVisibleWindows(std::move(completion));
}
std::optional<QRectF> WindowsProvider::windowFrame(quint32 window) {
    return WindowSnapper::windowFrame(window);
}
void WindowsProvider::setWindowFrame(quint32 window, const QRectF& frame) {
    WindowSnapper::setWindowFrame(window, frame);
}
std::pair<int, int> WindowsProvider::setWindowFrameGently(quint32 window, const QRectF& frame) {
    return WindowSnapper::setWindowFrameGently(window, frame);
}

} // namespace tovrika
