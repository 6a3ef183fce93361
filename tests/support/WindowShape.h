#pragma once
// Whether a rounded window is cut to its shape: its corner pixels lie outside the window's mask,
// the middle of each edge and its centre inside. Without a compositor the pixels outside the mask
// show what lies behind the window instead of black.
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

namespace tovrika::test {

inline ::testing::AssertionResult cutToRoundedShape(const QWidget* window) {
    const QRegion mask = window->mask();
    const QRect r = window->rect();
    if (mask.isEmpty()) return ::testing::AssertionFailure() << "the window has no mask";
    for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        if (mask.contains(corner))
            return ::testing::AssertionFailure() << "corner " << corner.x() << "," << corner.y() << " of "
                                                 << r.width() << "x" << r.height() << " is shown";
    const QPoint c = r.center();
    for (const QPoint& inside : {c, QPoint(c.x(), r.top() + 1), QPoint(c.x(), r.bottom() - 1),
                                 QPoint(r.left() + 1, c.y()), QPoint(r.right() - 1, c.y())})
        if (!mask.contains(inside))
            return ::testing::AssertionFailure() << inside.x() << "," << inside.y() << " of " << r.width()
                                                 << "x" << r.height() << " is cut away";
    return ::testing::AssertionSuccess();
}

} // namespace tovrika::test
