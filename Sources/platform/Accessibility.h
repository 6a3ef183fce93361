#pragma once
// Other applications' windows as elements: read their attributes and act on them.
#include "platform/NotificationCenter.h"
#include "platform/ObserverList.h"
#include "platform/WindowServer.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

struct WindowElement {
    WindowNumber number = 0;
    qint64 pid = 0;
    QString title;
    bool standard = true; // a normal application window, not a dialog, panel, dock or menu
    bool minimized = false;
    bool fullScreen = false;
    QRectF frame; // Qt global coordinates, including decorations
    // The window manager's title bar along the frame's top, where it is known; 0 where it is not.
    double titleBarHeight = 0;
    // Maximized by the window manager's own command (its state says so); a frame that merely fills
    // the screen is not.
    bool maximized = false;
    bool operator==(const WindowElement&) const = default;
};

// What a point of the screen hits, as far as the window system can tell.
enum class ElementRole { other, closeButton, minimizeButton };
struct ElementAtPoint {
    qint64 pid = 0;
    WindowNumber window = 0;
    ElementRole role = ElementRole::other;
};

// What a window manager's title-bar buttons did to a window.
enum class WindowChange { minimized, closed };

class Accessibility {
public:
    // The window as it was last seen, before the change: a closed one keeps its frame.
    using WindowChangeHandler = std::function<void(const WindowElement& window, WindowChange change)>;
    virtual ~Accessibility() = default;

    // The application's top-level windows, front to back.
    virtual QList<WindowElement> windows(qint64 pid) const = 0;
    // The same, or nothing when the list cannot be read (an application that does not answer):
    // callers that act on "no windows left" must not take that for an empty list.
    virtual std::optional<QList<WindowElement>> readableWindows(qint64 pid) const { return windows(pid); }
    virtual std::optional<WindowElement> window(WindowNumber number) const = 0;
    // Where the frame's top-left corner goes.
    virtual bool setPosition(WindowNumber number, const QPointF& corner) = 0;
    virtual bool setSize(WindowNumber number, const QSizeF& size) = 0;
    virtual bool raise(WindowNumber number) = 0;
    virtual bool setMinimized(WindowNumber number, bool minimized) = 0;
    // Asks the window to close, as its close button would.
    virtual bool close(WindowNumber number) = 0;
    // The frontmost visible window under a point.
    virtual std::optional<WindowElement> windowAtPoint(const QPointF& point) const = 0;
    virtual std::optional<WindowElement> focusedWindow() const = 0;
    // The element under a point, answered within `timeoutSeconds`. Title-bar buttons drawn
    // by another program's window manager cannot be told apart everywhere: nothing then.
    virtual std::optional<ElementAtPoint> elementAtPoint(const QPointF& point, double timeoutSeconds) const {
        Q_UNUSED(point);
        Q_UNUSED(timeoutSeconds);
        return std::nullopt;
    }
    // Whether the focused element takes text; nullopt where that cannot be known.
    virtual std::optional<bool> focusedElementIsEditable() const = 0;
    // Windows that became minimised or went away, announced after the fact; 0 where the system
    // does not tell.
    virtual ObserverToken addWindowChangeObserver(WindowChangeHandler handler) {
        Q_UNUSED(handler);
        return 0;
    }
    virtual void removeWindowChangeObserver(ObserverToken token) { Q_UNUSED(token); }

    // Told on the main thread when a window's frame or state may have changed (its number) or the
    // focus moved (0). Backends that cannot tell never call it. Virtual, so that a service wrapping
    // another hands its observers on.
    using WindowsHandler = std::function<void(WindowNumber number)>;
    virtual ObserverToken addWindowsObserver(WindowsHandler handler) {
        return windowsObservers_.add(std::move(handler));
    }
    virtual void removeWindowsObserver(ObserverToken token) { windowsObservers_.remove(token); }
    bool hasWindowsObservers() const { return windowsObservers_.size() > 0; }
    void notifyWindowsChanged(WindowNumber number) {
        windowsObservers_.forEach([number](const WindowsHandler& h) { h(number); });
    }

private:
    ObserverList<WindowsHandler> windowsObservers_;
};

} // namespace tovrika::platform
