#include "taskbar/TitleBarHooks.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace tovrika {
namespace {

constexpr double kTitleBand = 30;
constexpr int kRememberedFrames = 8;

// The window manager's own title bar where it tells its height (its pixel rows, the client's first
// row not among them); the usual band elsewhere.
double titleBand(const platform::WindowElement& w) {
    return w.titleBarHeight > 0 ? w.titleBarHeight - 1 : kTitleBand;
}

bool inTitleBand(const platform::WindowElement& w, QPointF at) {
    const double top = w.frame.y();
    return top <= at.y() && at.y() <= top + titleBand(w);
}

} // namespace

std::optional<platform::WindowElement> TitleBarHooks::windowAt(QPointF at) const {
    if (!accessibility_) return std::nullopt;
    return accessibility_->windowAtPoint(at);
}

void TitleBarHooks::zlog(const QString& message) const {
    TaskbarDebugLog::zlog(scheduler_, message);
}

TitleBarHooks::~TitleBarHooks() {
    endWait();
    if (watchingPresses_) globalPointer_->removeMonitor(pressMonitor_);
}

void TitleBarHooks::watchDoubleClicks() {
    if (!globalPointer_ || !accessibility_) return;
    watchingPresses_ = true;
    std::weak_ptr<int> alive = alive_;
    pressMonitor_ = globalPointer_->addMonitor([this, alive](const platform::PointerEvent& e) {
        if (alive.expired() || e.type != platform::PointerEvent::Type::down || e.button != 0 ||
            e.clickCount != 2)
            return;
        pressed_ = Pressed{e.location, scheduler_.now(), windowAt(e.location)};
    });
}

std::optional<platform::WindowElement> TitleBarHooks::windowAtPress(QPointF at) {
    // Asked first, so that the press, if not yet seen, is read before what followed it.
    auto now = windowAt(at);
    std::optional<Pressed> pressed;
    std::swap(pressed, pressed_);
    const double interval = globalPointer_ ? std::max(0.5, globalPointer_->doubleClickInterval()) : 0.5;
    const QPointF d = pressed ? pressed->at - at : QPointF();
    if (!pressed || std::hypot(d.x(), d.y()) > 4 || scheduler_.now() - pressed->time > interval) return now;
    if (pressed->window != now) zlog("  as at the press: the window has changed since");
    return pressed->window;
}

bool TitleBarHooks::isTitleBarArea(QPointF at) const {
    const auto window = windowAt(at);
    if (!window || !screens_) return false;
    return inTitleBand(*window, at);
}

bool TitleBarHooks::handleDoubleClick(QPointF at) {
    zlog("handleTitleBarDoubleClick @ " + taskbar::pointText(at));
    auto bail = [this](const QString& why) {
        zlog("  bail: " + why);
        return false;
    };
    if (!settings_.flag(Settings::Key::taskbarEnabled)) return bail("taskbar disabled");
    const QVariant stored = defaults_.value(platform::Defaults::globalDomain, "AppleActionOnDoubleClick");
    const QString action = stored.isValid() ? stored.toString() : QStringLiteral("Maximize");
    if (action != QLatin1String("Maximize")) return bail("action=" + action);
    const auto window = windowAtPress(at);
    if (!window) return bail("no window at point");
    if (window->pid <= 0 || window->pid == QCoreApplication::applicationPid())
        return bail("window belongs to our own process");
    // The element tells only whether it is a standard window, not which other kind it is.
    if (!window->standard) return bail("not a standard window (subrole=AXUnknown)");
    if (window->frame.isEmpty() || !screens_) return bail("no frame");
    const QRectF frame = window->frame;
    zlog("  window frame=" + taskbar::rectText(frame) + " clickY=" + taskbar::numberText(at.y()));
    if (!inTitleBand(*window, at)) return bail("not in title band");

    const auto screens = screens_->screens();
    std::optional<platform::Screen> screen;
    for (const auto& s : screens)
        if (s.frame.intersects(frame)) {
            screen = s;
            break;
        }
    if (!screen) screen = screens_->primary();
    if (!screen) return bail("no screen");
    const QRectF usable = bar_.usableFrame(screen->frame, screen->visibleFrame);

    Action next{window->number, frame, window->maximized, true, usable};
    if (taskbar::framesRoughlyEqual(frame, usable)) {
        // Maximized by other means: 70 % of the usable frame, centred.
        next.maximize = false;
        next.target =
            QRectF(usable.center().x() - 0.35 * usable.width(), usable.center().y() - 0.35 * usable.height(),
                   usable.width() * 0.7, usable.height() * 0.7);
        for (const auto& entry : restoreFrames_)
            if (entry.first == window->number) {
                next.target = entry.second;
                break;
            }
    }
    if (window->titleBarHeight > 0) {
        awaitWindowManager(next);
        // It may have answered before the click reached us.
        if (waiting_ && windowManagerActed()) endWait();
    } else
        act(next);
    return true;
}

void TitleBarHooks::act(const Action& action) {
    restoreFrames_.removeIf([number = action.window](const auto& entry) { return entry.first == number; });
    if (action.maximize) {
        if (restoreFrames_.size() >= kRememberedFrames) restoreFrames_.removeFirst();
        restoreFrames_.append({action.window, action.frameAtClick});
        zlog("maximize to " + taskbar::rectText(action.target) +
             " (the suite's maximize instead of the window manager's)");
    } else {
        zlog("restore to " + taskbar::rectText(action.target));
    }
    frames_.apply(action.target, action.window, 3);
}

void TitleBarHooks::awaitWindowManager(const Action& action) {
    endWait();
    if (!accessibility_) return;
    waiting_ = action;
    zlog("  waiting for the window manager's own double click");
    std::weak_ptr<int> alive = alive_;
    observing_ = true;
    windowsObserver_ = accessibility_->addWindowsObserver([this, alive](platform::WindowNumber number) {
        if (!alive.expired()) windowNotice(number);
    });
    double interval = 0.5;
    if (globalPointer_) {
        monitoring_ = true;
        pointerMonitor_ = globalPointer_->addMonitor([this, alive](const platform::PointerEvent& e) {
            if (!alive.expired()) pointerEvent(e);
        });
        interval = std::max(interval, globalPointer_->doubleClickInterval());
    }
    // Until the button comes up: a press held no longer than a double click lasts.
    awaitUntil(scheduler_.now() + interval + windowManagerAnswer);
}

void TitleBarHooks::awaitUntil(double seconds) {
    auto& scheduler = scheduler_;
    if (timer_) scheduler.cancel(*timer_);
    std::weak_ptr<int> alive = alive_;
    timer_ = scheduler.after(std::max(0.0, seconds - scheduler.now()), [this, alive] {
        if (alive.expired()) return;
        timer_.reset();
        answerOverdue();
    });
}

void TitleBarHooks::pointerEvent(const platform::PointerEvent& event) {
    if (!waiting_ || event.type != platform::PointerEvent::Type::up || event.button != 0) return;
    // The button is up: the window manager has acted by now or does not act soon after.
    if (monitoring_) globalPointer_->removeMonitor(pointerMonitor_);
    monitoring_ = false;
    awaitUntil(scheduler_.now() + windowManagerAnswer);
}

void TitleBarHooks::windowNotice(platform::WindowNumber number) {
    if (!waiting_ || number != waiting_->window || !windowManagerActed()) return;
    endWait();
}

void TitleBarHooks::answerOverdue() {
    if (!waiting_) return;
    if (windowManagerActed()) {
        endWait();
        return;
    }
    const Action action = *waiting_;
    endWait();
    act(action);
}

bool TitleBarHooks::windowManagerActed() const {
    const auto now = accessibility_ ? accessibility_->window(waiting_->window) : std::nullopt;
    if (!now) {
        zlog("  the window went away");
        return true;
    }
    if (now->frame == waiting_->frameAtClick && now->maximized == waiting_->maximizedAtClick) return false;
    zlog("  the window manager acted: frame=" + taskbar::rectText(now->frame) +
         (now->maximized ? " maximized" : ""));
    return true;
}

void TitleBarHooks::endWait() {
    waiting_.reset();
    if (observing_) accessibility_->removeWindowsObserver(windowsObserver_);
    observing_ = false;
    if (monitoring_) globalPointer_->removeMonitor(pointerMonitor_);
    monitoring_ = false;
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
}

void TitleBarHooks::stop() {
    endWait();
}

} // namespace tovrika
