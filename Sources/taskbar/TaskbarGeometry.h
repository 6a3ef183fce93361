#pragma once
// How the bar's geometry and frames are written into the debug log, and the screen it stands on.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika::platform {
class Screens;
}

namespace tovrika::taskbar {

// The shortest decimal that reads back to the same value, with at least one digit after the point.
QString numberText(double value);
// "(x, y, w, h)" and "(x, y)".
QString rectText(const QRectF& rect);
QString pointText(const QPointF& point);

// The screen the bar stands on (its full frame), if any.
std::optional<QRectF> barScreenFrame(platform::Screens* screens);

} // namespace tovrika::taskbar
