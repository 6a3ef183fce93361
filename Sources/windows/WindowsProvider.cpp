#include "windows/WindowsProvider.h"
#include "windows/CloseButtonQuitter.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/MinimizeToPanel.h"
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

} // namespace tovrika
