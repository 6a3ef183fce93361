#pragma once
// Other applications' windows as elements: read their attributes and act on them.
#include "platform/WindowServer.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace tovrika::platform {

struct WindowElement {
    WindowNumber number = 0;
    qint64 pid = 0;
    QString title;
    bool standard = true; // a normal application window, not a dialog, panel, dock or menu
    bool minimized = false;
    bool fullScreen = false;
    QRectF frame; // top-left coordinates, including decorations
    bool operator==(const WindowElement&) const = default;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The application's top-level windows, front to back.
    virtual QList<WindowElement> windows(qint64 pid) const = 0;
    virtual std::optional<WindowElement> window(WindowNumber number) const = 0;
    // Top-left coordinates of the frame's corner.
    virtual bool setPosition(WindowNumber number, const QPointF& topLeft) = 0;
    virtual bool setSize(WindowNumber number, const QSizeF& size) = 0;
    virtual bool raise(WindowNumber number) = 0;
    virtual bool setMinimized(WindowNumber number, bool minimized) = 0;
    // Asks the window to close, as its close button would.
    virtual bool close(WindowNumber number) = 0;
    // The frontmost visible window under a top-left point.
    virtual std::optional<WindowElement> windowAtPoint(const QPointF& topLeft) const = 0;
    virtual std::optional<WindowElement> focusedWindow() const = 0;
    // Whether the focused element takes text; nullopt where that cannot be known.
    virtual std::optional<bool> focusedElementIsEditable() const = 0;
};

} // namespace tovrika::platform
