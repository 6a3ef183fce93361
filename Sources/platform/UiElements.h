#pragma once
// The elements inside other programs' windows (icons, rows, cells), as an accessibility interface
// reports them: which element lies at a point, its parent, the address it stands for and its frame.
// X11 itself knows nothing finer than a window, so the running program has no backend of this on
// Linux; the simulated one drives the features that use it in tests.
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
    // The element under a top-left point, answered within `timeoutSeconds`.
    virtual std::optional<UiElementRef> elementAt(const QPointF& topLeft, double timeoutSeconds) const = 0;
    virtual std::optional<UiElementRef> parent(UiElementRef element) const = 0;
    // The address the element reports (a file address for files and folders), as text.
    virtual std::optional<QString> url(UiElementRef element) const = 0;
    // Its frame in top-left coordinates.
    virtual std::optional<QRectF> frame(UiElementRef element) const = 0;
};

} // namespace tovrika::platform
