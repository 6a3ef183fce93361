#include "taskbar/TitleBarHooks.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarPanel.h"

#include <QCoreApplication>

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

bool TitleBarHooks::isTitleBarArea(QPointF at) const {
    const auto window = windowAt(at);
    if (!window || !platform::services().find<platform::Screens>()) return false;
    return inTitleBand(*window, at);
}

bool TitleBarHooks::handleDoubleClick(QPointF at) {
    auto zlog = &TaskbarPanel::zlog;
    zlog("handleTitleBarDoubleClick @ " + taskbar::pointText(at));
    auto bail = [zlog](const QString& why) {
        zlog("  bail: " + why);
        return false;
    };
    if (!settings_.flag(Settings::Key::taskbarEnabled, false)) return bail("taskbar disabled");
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
    const QRectF usable = panel_.usableFrame(screen->frame, screen->visibleFrame);

    auto forget = [this](quint32 number) {
        restoreFrames_.removeIf([number](const auto& entry) { return entry.first == number; });
    };
    if (!taskbar::framesRoughlyEqual(frame, usable)) {
        forget(window->number);
        if (restoreFrames_.size() >= kRememberedFrames) restoreFrames_.removeFirst();
        restoreFrames_.append({window->number, frame});
        zlog("maximize to " + taskbar::rectText(usable) + " (наш разворот вместо нативного zoom)");
        frames_.apply(usable, window->number, 3);
    } else {
        // Maximized by other means: 70 % of the usable frame, centred.
        QRectF target(usable.center().x() - 0.35 * usable.width(),
                      usable.center().y() - 0.35 * usable.height(), usable.width() * 0.7,
                      usable.height() * 0.7);
        for (const auto& entry : restoreFrames_)
            if (entry.first == window->number) {
                target = entry.second;
                break;
            }
        forget(window->number);
        zlog("restore to " + taskbar::rectText(target));
        frames_.apply(target, window->number, 3);
    }
    return true;
}

} // namespace tovrika
