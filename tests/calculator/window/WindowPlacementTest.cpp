#include "calculator/window/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {
const QRectF kVisible(0, 40, 1920, 1000); // a strip of 40 reserved above and below
const QSizeF kSize(640, 600);
} // namespace

TEST(WindowPlacement, StandaloneWindowsCascadeRightAndDownFromTheCentre) {
    const QRectF first = WindowPlacement::newWindowFrame(kVisible, kSize, 1, true, std::nullopt);
    EXPECT_EQ(first, QRectF(640, 240, 640, 600));
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 2, true, std::nullopt),
              QRectF(664, 264, 640, 600));
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 7, true, std::nullopt), first)
        << "offset wraps after 6";
}

TEST(WindowPlacement, SuiteWindowsStandAboveTheTrayButtonOrAtTheBottom) {
    const QRectF button(1700, 1044, 32, 32);
    const QRectF above = WindowPlacement::newWindowFrame(kVisible, kSize, 1, false, button);
    EXPECT_EQ(above, QRectF(1272, 432, 640, 600)) << "clamped 8 inside the right and bottom edges";
    const QRectF centred =
        WindowPlacement::newWindowFrame(kVisible, kSize, 1, false, QRectF(900, 1000, 40, 40));
    EXPECT_EQ(centred, QRectF(600, 392, 640, 600)) << "its bottom 8 above the button";
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 2, false, QRectF(900, 1000, 40, 40)),
              QRectF(624, 368, 640, 600))
        << "cascades up and right from the button";
    EXPECT_EQ(WindowPlacement::newWindowFrame(kVisible, kSize, 3, false, std::nullopt),
              QRectF(688, 384, 640, 600));
}

// A primary screen away from the desktop's origin (a second screen left of and above it).
TEST(WindowPlacement, ScreensAwayFromTheOriginPlaceTheSame) {
    const QRectF visible(1280, 200, 1920, 1040);
    struct Case {
        const char* what;
        bool standalone;
        std::optional<QRectF> button;
        QRectF expected;
    } cases[] = {
        {"centred", true, std::nullopt, QRectF(1920, 420, 640, 600)},
        {"bottom middle", false, std::nullopt, QRectF(1920, 632, 640, 600)},
        {"above a button", false, QRectF(2220, 1000, 40, 36), QRectF(1920, 392, 640, 600)},
        {"above a button in the bar", false, QRectF(2220, 1244, 40, 36), QRectF(1920, 632, 640, 600)},
        {"clamped under the left and top edges", false, QRectF(1000, 100, 40, 36),
         QRectF(1288, 208, 640, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::newWindowFrame(visible, kSize, 1, c.standalone, c.button), c.expected)
            << c.what;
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
