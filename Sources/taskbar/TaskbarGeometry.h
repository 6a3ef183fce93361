#pragma once
// How the bar's geometry and frames are written into the debug log.
#include <QPointF>
#include <QRectF>
#include <QString>

namespace tovrika::taskbar {

// The shortest decimal that reads back to the same value, with at least one digit after the point.
QString numberText(double value);
// "(x, y, w, h)" and "(x, y)".
QString rectText(const QRectF& rect);
QString pointText(const QPointF& point);

} // namespace tovrika::taskbar
