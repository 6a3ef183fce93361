#include "taskbar/TaskbarStage.h"
#include "app/Settings.h"
#include "platform/Screens.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarModel.h"

#include <QCoreApplication>

namespace tovrika {

TaskbarStage::TaskbarStage(Settings& settings, platform::Screens* screens, TaskbarParts parts,
                           PopupMaker popups)
    : settings_(settings), screens_(screens), parts_(std::move(parts)), popups_(std::move(popups)) {}

TaskbarStage::~TaskbarStage() {
    // Windows cannot be closed once the application object is gone: leave them to the exit.
    if (startMenu_ && !QCoreApplication::instance()) (void)startMenu_.release();
}

QObject* TaskbarStage::statusMenu() const {
    return parts_.statusMenu ? parts_.statusMenu() : nullptr;
}

std::unique_ptr<TaskbarPopupView> TaskbarStage::makePopup(PopupKind kind) {
    return popups_ ? popups_(kind) : nullptr;
}

void TaskbarStage::open(const std::function<std::unique_ptr<TaskbarView>()>& make) {
    running_ = true;
    if (make) view_ = make();
    if (view_) view_->build(barFrame(), height());
}

void TaskbarStage::close() {
    if (view_) view_->close();
    view_.reset();
    running_ = false;
}

int TaskbarStage::height() const {
    return taskbar::clampBarHeight(settings_.taskbarHeight());
}

QRectF TaskbarStage::barFrame() const {
    const int h = height();
    if (screens_)
        if (auto primary = screens_->primary())
            return {primary->frame.x(), primary->frame.bottom() - h, primary->frame.width(), double(h)};
    return {0, 0, 1440, double(h)};
}

QRectF TaskbarStage::usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const {
    if (!settings_.flag(Settings::Key::taskbarEnabled) ||
        settings_.flag(Settings::Key::taskbarAutoHideEnabled))
        return visibleFrame;
    // Only the screen the bar stands on gives up its strip.
    const auto barScreen = taskbar::barScreenFrame(screens_);
    if (!barScreen || !barScreen->intersects(screenFrame)) return visibleFrame;
    const double barTop = screenFrame.bottom() - height();
    if (visibleFrame.bottom() <= barTop) return visibleFrame;
    return {visibleFrame.x(), visibleFrame.y(), visibleFrame.width(), barTop - visibleFrame.y()};
}

std::optional<QRectF> TaskbarStage::trayButtonScreenRect(const QString& trayKey) const {
    if (!running_ || !view_) return std::nullopt;
    return view_->trayButtonRect(trayKey);
}

bool TaskbarStage::showAllApps() {
    if (!running_ || !view_) return false;
    if (!startMenu_ && parts_.startMenu) startMenu_ = parts_.startMenu(*this);
    if (startMenu_) startMenu_->showAllApps();
    return true;
}

void TaskbarStage::destroyStartMenu() {
    if (startMenu_) startMenu_->destroyStartMenu();
    startMenu_.reset();
}

void TaskbarStage::refreshStartButtonIcon() {
    if (view_ && parts_.startIcon) view_->setStartButtonImage(parts_.startIcon());
}

void TaskbarStage::setStartButtonPressed(bool pressed) {
    if (view_) view_->setStartButtonPressed(pressed);
}

std::optional<QRectF> TaskbarStage::startButtonScreenRect() const {
    if (!running_ || !view_) return std::nullopt;
    return view_->startButtonRect();
}

} // namespace tovrika
