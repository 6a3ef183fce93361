#pragma once
// The taskbar as other subsystems reach it: found in the service registry, null while no taskbar
// runs in this process.
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika {

class TaskbarControl {
public:
    virtual ~TaskbarControl() = default;

    // The rectangle of the visible tray button with this key, in platform screen coordinates
    // (origin at the bottom left); absent when the bar is off or shows no such button.
    virtual std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) = 0;
};

} // namespace tovrika
