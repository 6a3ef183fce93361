#include "calculator/window/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {
const QRectF kVisible(0, 40, 1920, 1000); // platform coordinates: a bar of 40 at the bottom
const QSizeF kSize(640, 600);
} // namespace

TEST(WindowPlacement, StandaloneWindowsCascadeRightAndDownFromTheCentre) {
    const QRectF first = WindowPlacement::newWindowFrame(kVisible, kSize, 1, true, std::nullopt);
    EXPECT_EQ(first, QRectF(640, 240, 640, 600));
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 2, true, std::nullopt),
              QRectF(664, 216, 640, 600));
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 7, true, std::nullopt), first)
        << "offset wraps after 6";
}

TEST(WindowPlacement, SuiteWindowsStandAboveTheTrayButtonOrAtTheBottom) {
    const QRectF button(1700, 4, 32, 32);
    const QRectF above = WindowPlacement::newWindowFrame(kVisible, kSize, 1, false, button);
    EXPECT_EQ(above, QRectF(1272, 48, 640, 600)) << "clamped 8 inside the right and bottom edges";
    const QRectF centred =
        WindowPlacement::newWindowFrame(kVisible, kSize, 1, false, QRectF(900, 40, 40, 40));
    EXPECT_EQ(centred, QRectF(600, 88, 640, 600));
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 3, false, std::nullopt),
              QRectF(688, 96, 640, 600));
}

TEST(WindowPlacement, ShortScreensShrinkTheWindow) {
    const QRectF small(0, 0, 800, 500);
    const QRectF f = WindowPlacement::newWindowFrame(small, kSize, 1, true, std::nullopt);
    EXPECT_EQ(f.height(), 484);
    EXPECT_EQ(f.y(), 8);
    EXPECT_EQ(f.x(), 80);
    const QRectF narrow(0, 0, 500, 1000);
    EXPECT_EQ(WindowPlacement::newWindowFrame(narrow, kSize, 1, true, std::nullopt).x(), -148)
        << "the right margin wins over the left one";
}
