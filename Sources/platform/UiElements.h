#pragma once
// The elements inside other programs' windows (icons, rows, cells), as an accessibility interface
// reports them: which element lies at a point, its parent, the address it stands for and its frame.
// X11 itself knows nothing finer than a window: the running program reads the accessibility bus
// (AtspiAccessibility); programs that export nothing there are answered with nothing.
#include "platform/Accessibility.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace tovrika::platform {

using UiElementRef = quint64;

class UiElements {
public:
    virtual ~UiElements() = default;
    // The element under a point, answered within `timeoutSeconds`.
    virtual std::optional<UiElementRef> elementAt(const QPointF& point, double timeoutSeconds) const = 0;
    virtual std::optional<UiElementRef> parent(UiElementRef element) const = 0;
    // The address the element reports (a file address for files and folders), as text.
    virtual std::optional<QString> url(UiElementRef element) const = 0;
    // Its frame in Qt global coordinates.
    virtual std::optional<QRectF> frame(UiElementRef element) const = 0;

    // The folder a window shows, as the program itself tells it (a file manager's location bar),
    // not its title; nothing when the window exports no location.
    virtual std::optional<QString> windowLocation(const WindowElement& window) const {
        Q_UNUSED(window);
        return std::nullopt;
    }
    // The application's top-level windows as it exports them: title, frame, minimised; `number` is
    // 0 (the accessibility bus knows no window-system numbers). Empty when it exports nothing.
    virtual QList<WindowElement> applicationWindows(qint64 pid) const {
        Q_UNUSED(pid);
        return {};
    }
};

} // namespace tovrika::platform
