#pragma once
// Rounded windows with a transparent background show their corners black where no compositor
// blends them, so such windows are cut to their shape.
#include <QRegion>
#include <QSize>

class QWidget;

namespace tovrika {

// The rounded rectangle of `size` with corners of `radius`, in whole pixels.
QRegion roundedRegion(const QSize& size, double radius);
// Cuts the window to its rounded shape now and again whenever it is resized.
void keepRoundedShape(QWidget* window, double radius);

} // namespace tovrika
