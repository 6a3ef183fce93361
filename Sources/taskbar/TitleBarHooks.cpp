#include "taskbar/TitleBarHooks.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"

#include <QCoreApplication>
#include <algorithm>

namespace tovrika {
namespace {

constexpr double kTitleBand = 30;
constexpr int kRememberedFrames = 8;

std::optional<platform::WindowElement> windowAt(QPointF at) {
    auto* ax = platform::services().find<platform::Accessibility>();
    if (!ax) return std::nullopt;
    return ax->windowAtPoint(at);
}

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

TitleBarHooks::~TitleBarHooks() {
    endWait();
}

bool TitleBarHooks::isTitleBarArea(QPointF at) const {
    const auto window = windowAt(at);
    if (!window || !platform::services().find<platform::Screens>()) return false;
    return inTitleBand(*window, at);
}

bool TitleBarHooks::handleDoubleClick(QPointF at) {
    auto zlog = &TaskbarDebugLog::zlog;
    zlog("handleTitleBarDoubleClick @ " + taskbar::pointText(at));
    auto bail = [zlog](const QString& why) {
        zlog("  bail: " + why);
        return false;
    };
    if (!settings_.flag(Settings::Key::taskbarEnabled)) return bail("taskbar disabled");
    const QVariant stored = platform::service<platform::Defaults>().value(platform::Defaults::globalDomain,
                                                                          "AppleActionOnDoubleClick");
    const QString action = stored.isValid() ? stored.toString() : QStringLiteral("Maximize");
    if (action != QLatin1String("Maximize")) return bail("action=" + action);
    const auto window = windowAt(at);
    if (!window) return bail("no window at point");
    if (window->pid <= 0 || window->pid == QCoreApplication::applicationPid())
        return bail("window belongs to our own process");
    // The element tells only whether it is a standard window, not which other kind it is.
    if (!window->standard) return bail("not a standard window (subrole=AXUnknown)");
    if (window->frame.isEmpty() || !platform::services().find<platform::Screens>()) return bail("no frame");
    const QRectF frame = window->frame;
    zlog("  window frame=" + taskbar::rectText(frame) + " clickY=" + taskbar::numberText(at.y()));
    if (!inTitleBand(*window, at)) return bail("not in title band");

    const auto screens = platform::service<platform::Screens>().screens();
    std::optional<platform::Screen> screen;
    for (const auto& s : screens)
        if (s.frame.intersects(frame)) {
            screen = s;
            break;
        }
    if (!screen) screen = platform::service<platform::Screens>().primary();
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
    if (window->titleBarHeight > 0)
        awaitWindowManager(next);
    else
        act(next);
    return true;
}

void TitleBarHooks::act(const Action& action) {
    restoreFrames_.removeIf([number = action.window](const auto& entry) { return entry.first == number; });
    if (action.maximize) {
        if (restoreFrames_.size() >= kRememberedFrames) restoreFrames_.removeFirst();
        restoreFrames_.append({action.window, action.frameAtClick});
        TaskbarDebugLog::zlog("maximize to " + taskbar::rectText(action.target) +
                              " (наш разворот вместо нативного zoom)");
    } else {
        TaskbarDebugLog::zlog("restore to " + taskbar::rectText(action.target));
    }
    frames_.apply(action.target, action.window, 3);
}

void TitleBarHooks::awaitWindowManager(const Action& action) {
    endWait();
    auto& services = platform::services();
    auto* ax = services.find<platform::Accessibility>();
    if (!ax) return;
    waiting_ = action;
    TaskbarDebugLog::zlog("  waiting for the window manager's own double click");
    std::weak_ptr<int> alive = alive_;
    observed_ = ax;
    windowsObserver_ = ax->addWindowsObserver([this, alive](platform::WindowNumber number) {
        if (!alive.expired()) windowNotice(number);
    });
    double interval = 0.5;
    if (auto* pointer = services.find<platform::GlobalPointer>()) {
        pointer_ = pointer;
        pointerMonitor_ = pointer->addMonitor([this, alive](const platform::PointerEvent& e) {
            if (!alive.expired()) pointerEvent(e);
        });
        interval = std::max(interval, pointer->doubleClickInterval());
    }
    // Until the button comes up: a press held no longer than a double click lasts.
    awaitUntil(platform::service<platform::Scheduler>().now() + interval + windowManagerAnswer);
}

void TitleBarHooks::awaitUntil(double seconds) {
    auto& scheduler = platform::service<platform::Scheduler>();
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
    if (pointer_ && platform::services().find<platform::GlobalPointer>() == pointer_)
        pointer_->removeMonitor(pointerMonitor_);
    pointer_ = nullptr;
    awaitUntil(platform::service<platform::Scheduler>().now() + windowManagerAnswer);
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
    auto* ax = platform::services().find<platform::Accessibility>();
    const auto now = ax ? ax->window(waiting_->window) : std::nullopt;
    if (!now) {
        TaskbarDebugLog::zlog("  the window went away");
        return true;
    }
    if (now->frame == waiting_->frameAtClick && now->maximized == waiting_->maximizedAtClick) return false;
    TaskbarDebugLog::zlog("  the window manager acted: frame=" + taskbar::rectText(now->frame) +
                          (now->maximized ? " maximized" : ""));
    return true;
}

void TitleBarHooks::endWait() {
    waiting_.reset();
    auto& services = platform::services();
    if (observed_ && services.find<platform::Accessibility>() == observed_)
        observed_->removeWindowsObserver(windowsObserver_);
    observed_ = nullptr;
    if (pointer_ && services.find<platform::GlobalPointer>() == pointer_)
        pointer_->removeMonitor(pointerMonitor_);
    pointer_ = nullptr;
    if (auto* scheduler = services.find<platform::Scheduler>(); scheduler && timer_)
        scheduler->cancel(*timer_);
    timer_.reset();
}

void TitleBarHooks::stop() {
    endWait();
}

} // namespace tovrika
