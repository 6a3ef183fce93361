#include "windows/WindowSnapper.h"
#include "api/TaskbarControl.h"
#include "platform/Accessibility.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

namespace tovrika {

using namespace platform;

std::optional<QRectF> WindowSnapper::windowFrame(WindowNumber window) const {
    auto* ax = accessibility_;
    if (!ax) return std::nullopt;
    auto element = ax->window(window);
    if (!element) return std::nullopt;
    return element->frame;
}

void WindowSnapper::setWindowFrame(WindowNumber window, const QRectF& frame) {
    auto* ax = accessibility_;
    if (!ax || !frame.isValid()) return;
    ax->setSize(window, frame.size());
    ax->setPosition(window, frame.topLeft());
    ax->setSize(window, frame.size()); // a window may refuse a size at its old position
}

std::pair<int, int> WindowSnapper::setWindowFrameGently(WindowNumber window, const QRectF& frame) {
    auto* ax = accessibility_;
    if (!ax || !frame.isValid()) return {failure, failure};
    const int position = ax->setPosition(window, frame.topLeft()) ? success : failure;
    const int size = ax->setSize(window, frame.size()) ? success : failure;
    return {position, size};
}

std::optional<WindowSnapper::FocusedWindow> WindowSnapper::focusedWindowAndScreen() const {
    auto* ax = accessibility_;
    if (!ax) return std::nullopt;
    std::optional<qint64> pid;
    if (auto front = workspace_.frontmostApplication()) pid = front->pid;
    auto focused = ax->focusedWindow();
    if (!pid) {
        if (!focused) return std::nullopt;
        pid = focused->pid;
    }
    std::optional<WindowElement> window;
    if (focused && focused->pid == *pid) window = focused;
    if (!window) {
        const QList<WindowElement> all = ax->windows(*pid);
        if (!all.isEmpty()) window = all.first();
    }
    if (!window) {
        log("Tovrika snap: the application has neither a focused window nor any window");
        return std::nullopt;
    }
    const QRectF frame = windowFrame(window->number).value_or(QRectF());
    const QList<Screen> screens = screens_.screens();
    if (screens.isEmpty()) return std::nullopt;
    for (const Screen& s : screens)
        if (s.frame.intersects(frame)) return FocusedWindow{window->number, s};
    return FocusedWindow{window->number, screens.first()}; // the main screen is the first here
}

QRectF WindowSnapper::rect(Position position, const QRectF& v, double g) {
    const double x = v.x(), y = v.y(), w = v.width(), h = v.height(), q = g / 2;
    switch (position) {
    case Position::left:
        return {x + g, y + g, w / 2 - g - q, h - 2 * g};
    case Position::right:
        return {x + w / 2 + q, y + g, w / 2 - g - q, h - 2 * g};
    case Position::top:
        return {x + g, y + g, w - 2 * g, h / 2 - g - q};
    case Position::bottom:
        return {x + g, y + h / 2 + q, w - 2 * g, h / 2 - g - q};
    case Position::topLeft:
        return {x + g, y + g, w / 2 - g - q, h / 2 - g - q};
    case Position::topRight:
        return {x + w / 2 + q, y + g, w / 2 - g - q, h / 2 - g - q};
    case Position::bottomLeft:
        return {x + g, y + h / 2 + q, w / 2 - g - q, h / 2 - g - q};
    case Position::bottomRight:
        return {x + w / 2 + q, y + h / 2 + q, w / 2 - g - q, h / 2 - g - q};
    case Position::maximize:
        return v.adjusted(g, g, -g, -g);
    case Position::center:
        return v;
    }
    return v;
}

QRectF WindowSnapper::usableFrame(const Screen& screen, TaskbarPlacement* taskbar) {
    return taskbar ? taskbar->usableFrame(screen.frame, screen.visibleFrame) : screen.visibleFrame;
}

void WindowSnapper::snapFocusedWindow(Position position, TaskbarPlacement* taskbar) {
    auto focused = focusedWindowAndScreen();
    if (!focused) {
        log("Tovrika snap: no focused window / screen");
        return;
    }
    const QRectF u = usableFrame(focused->screen, taskbar);
    QRectF target;
    if (position == Position::center) {
        auto frame = windowFrame(focused->window);
        if (!frame) return;
        // Kept at its size, even when larger than the usable frame.
        target = QRectF(u.center().x() - frame->width() / 2, u.center().y() - frame->height() / 2,
                        frame->width(), frame->height());
    } else {
        target = rect(position, u, 0);
    }
    setWindowFrame(focused->window, target);
}

} // namespace tovrika
