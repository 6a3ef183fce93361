#pragma once
// One set of cases for every backend of the window services (the window server's list and the
// accessibility windows): what features rely on, whichever backend answers.
//
// A backend B gives: start() (an empty string when ready, else why not), server(), ax(), screens(),
// reserveBottomStrip(height) (a strip along the primary screen's bottom kept from windows, as a
// dock keeps it; its frame once the screens tell it, else nothing), open(title, width, height) ->
// OpenedWindow (0 ids when it failed), ownerName() (what the list names the test windows' owner), and
// until(condition): true once the condition holds, turning the backend's events, within a deadline.
#include "platform/Accessibility.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "support/SimFixture.h"

#include <gtest/gtest.h>

namespace tovrika::test {

struct OpenedWindow {
    qint64 pid = 0;
    platform::WindowNumber id = 0;
};

template <class B> class WindowServicesContract : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        const std::string why = backend.start(world);
        if (!why.empty()) GTEST_SKIP() << why;
    }

    OpenedWindow open(const QString& title, int width = 300, int height = 200) {
        return backend.open(title, width, height);
    }
    std::optional<platform::WindowInfo> listed(platform::WindowNumber id, bool onScreenOnly = true) {
        for (const platform::WindowInfo& w : backend.server().windowList(onScreenOnly))
            if (w.number == id) return w;
        return std::nullopt;
    }
    std::optional<platform::WindowNumber> focused() {
        const auto w = backend.ax().focusedWindow();
        return w ? std::optional(w->number) : std::nullopt;
    }
    std::optional<platform::WindowNumber> front() {
        const auto list = backend.server().windowList(true);
        return list.isEmpty() ? std::nullopt : std::optional(list.first().number);
    }
    QRectF frame(platform::WindowNumber id) {
        const auto w = backend.ax().window(id);
        return w ? w->frame : QRectF();
    }

    B backend;
};

TYPED_TEST_SUITE_P(WindowServicesContract);

TYPED_TEST_P(WindowServicesContract, AWindowIsListedWithItsOwnerTitleAndFrame) {
    const auto a = this->open("Contract window", 320, 240);
    ASSERT_NE(a.id, 0u);
    ASSERT_TRUE(this->backend.until([&] { return this->listed(a.id).has_value(); }));
    const auto info = *this->listed(a.id);
    EXPECT_EQ(info.ownerPid, a.pid);
    EXPECT_EQ(info.ownerName, this->backend.ownerName());
    EXPECT_EQ(info.name, "Contract window");
    EXPECT_EQ(info.layer, 0);
    EXPECT_TRUE(info.onScreen);
    // The frame holds the client area and whatever the window manager draws around it.
    EXPECT_GE(info.bounds.width(), 320);
    EXPECT_GE(info.bounds.height(), 240);

    const auto element = this->backend.ax().window(a.id);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->frame, info.bounds) << "both services tell one frame";
    EXPECT_EQ(element->pid, a.pid);
    EXPECT_TRUE(element->standard);
    EXPECT_FALSE(element->minimized);
    const auto own = this->backend.ax().windows(a.pid);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().number, a.id);
    EXPECT_EQ(own.first().title, "Contract window");
    EXPECT_FALSE(this->backend.ax().window(a.id + 0x10000000u)) << "an unknown number";
}

TYPED_TEST_P(WindowServicesContract, TheNewestWindowIsInFrontAndFocused) {
    const auto a = this->open("Older");
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == a.id; }));
    const auto b = this->open("Newer");
    ASSERT_NE(b.id, 0u);
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == b.id; }));
    EXPECT_EQ(this->front(), b.id);
    const auto list = this->backend.server().windowList(true);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list[1].number, a.id);
}

TYPED_TEST_P(WindowServicesContract, MovingAndResizingAreSeen) {
    const auto a = this->open("Mover");
    ASSERT_TRUE(this->backend.until([&] { return this->listed(a.id).has_value(); }));
    ASSERT_TRUE(this->backend.ax().setPosition(a.id, QPointF(400, 250)));
    ASSERT_TRUE(this->backend.until([&] { return this->frame(a.id).topLeft() == QPointF(400, 250); }))
        << "frame at " << this->frame(a.id).x() << "," << this->frame(a.id).y();
    ASSERT_TRUE(this->backend.ax().setSize(a.id, QSizeF(500, 420)));
    ASSERT_TRUE(this->backend.until([&] { return this->frame(a.id).size() == QSizeF(500, 420); }));
    EXPECT_EQ(this->frame(a.id).topLeft(), QPointF(400, 250)) << "resizing keeps the corner";
    EXPECT_EQ(this->listed(a.id)->bounds, QRectF(400, 250, 500, 420)) << "the list sees it too";
    EXPECT_FALSE(this->backend.ax().setPosition(a.id + 0x10000000u, QPointF(0, 0)));
}

TYPED_TEST_P(WindowServicesContract, MinimisingLeavesTheScreenListAndRestoringComesBack) {
    const auto a = this->open("Stays");
    const auto b = this->open("Goes");
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == b.id; }));

    ASSERT_TRUE(this->backend.ax().setMinimized(b.id, true));
    ASSERT_TRUE(this->backend.until([&] { return this->backend.ax().window(b.id)->minimized; }));
    EXPECT_FALSE(this->listed(b.id)) << "not on screen";
    ASSERT_TRUE(this->listed(b.id, false)) << "still a window";
    EXPECT_FALSE(this->listed(b.id, false)->onScreen);
    // A window manager may hand the focus on after it has marked the window minimised.
    EXPECT_TRUE(this->backend.until([&] { return this->focused() != b.id; })) << "the focus left it";
    EXPECT_EQ(this->backend.ax().windows(b.pid).size(), 1) << "its application still has it";
    EXPECT_TRUE(this->listed(a.id));

    ASSERT_TRUE(this->backend.ax().setMinimized(b.id, false));
    ASSERT_TRUE(this->backend.until([&] { return !this->backend.ax().window(b.id)->minimized; }));
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == b.id; })) << "restored in front";
    EXPECT_TRUE(this->listed(b.id));
}

TYPED_TEST_P(WindowServicesContract, RaisingFocusesAndBringsToTheFront) {
    const auto a = this->open("Behind");
    ASSERT_TRUE(this->backend.until([&] { return this->listed(a.id).has_value(); }));
    ASSERT_TRUE(this->backend.ax().setPosition(a.id, QPointF(100, 100)));
    const auto b = this->open("Before");
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == b.id; }));
    // Over the first one, wherever the window manager put it.
    ASSERT_TRUE(this->backend.ax().setPosition(b.id, QPointF(150, 150)));
    ASSERT_TRUE(this->backend.until([&] {
        return this->frame(a.id).topLeft() == QPointF(100, 100) &&
               this->frame(b.id).topLeft() == QPointF(150, 150);
    }));
    const QPointF shared(200, 200); // inside both
    EXPECT_EQ(this->backend.ax().windowAtPoint(shared)->number, b.id);

    ASSERT_TRUE(this->backend.ax().raise(a.id));
    ASSERT_TRUE(this->backend.until([&] { return this->focused() == a.id && this->front() == a.id; }));
    const auto hit = this->backend.ax().windowAtPoint(shared);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->number, a.id);
}

TYPED_TEST_P(WindowServicesContract, ListObserversHearOpensAndCloses) {
    int told = 0;
    const auto token = this->backend.server().addListObserver([&] { ++told; });
    ASSERT_TRUE(token) << "the backend announces list changes";
    const auto a = this->open("Announced");
    ASSERT_NE(a.id, 0u);
    EXPECT_TRUE(this->backend.until([&] { return told > 0 && this->listed(a.id); }));

    const int before = told;
    ASSERT_TRUE(this->backend.ax().close(a.id));
    ASSERT_TRUE(this->backend.until([&] { return !this->backend.ax().window(a.id); }));
    EXPECT_TRUE(this->backend.until([&] { return told > before; }));
    EXPECT_FALSE(this->listed(a.id, false));
    EXPECT_TRUE(this->backend.ax().windows(a.pid).isEmpty());

    this->backend.server().removeListObserver(*token);
    const int after = told;
    const auto b = this->open("Unheard");
    ASSERT_TRUE(this->backend.until([&] { return this->listed(b.id).has_value(); }));
    EXPECT_EQ(told, after) << "a removed observer hears nothing";
}

TYPED_TEST_P(WindowServicesContract, ScreensAndWindowsShareOneCoordinateSystem) {
    // A window put against the bottom of the primary screen's visible frame sits on the reserved
    // strip: screen frames grow downwards from the same origin as window frames.
    const auto strip = this->backend.reserveBottomStrip(40);
    ASSERT_TRUE(strip);
    const auto primary = this->backend.screens().primary();
    ASSERT_TRUE(primary);
    const QRectF visible = primary->visibleFrame;
    EXPECT_EQ(visible, QRectF(primary->frame.x(), primary->frame.y(), primary->frame.width(),
                              primary->frame.height() - 40));
    EXPECT_EQ(strip->top(), visible.bottom());
    const auto a = this->open("Bottom edge", 300, 200);
    ASSERT_TRUE(this->backend.until([&] { return this->listed(a.id).has_value(); }));
    const QSizeF size = this->frame(a.id).size();
    const QPointF corner(visible.left() + 20, visible.bottom() - size.height());
    ASSERT_TRUE(this->backend.ax().setPosition(a.id, corner));
    ASSERT_TRUE(this->backend.until([&] { return this->frame(a.id).topLeft() == corner; }))
        << "frame at " << this->frame(a.id).x() << "," << this->frame(a.id).y();
    const QRectF frame = this->frame(a.id);
    EXPECT_EQ(frame.bottom(), strip->top());
    EXPECT_FALSE(frame.intersects(*strip));
    EXPECT_TRUE(visible.contains(frame));
    EXPECT_EQ(this->backend.screens().screenContaining(frame.center())->name, primary->name);
    EXPECT_EQ(this->backend.ax().windowAtPoint(frame.center())->number, a.id);
}

REGISTER_TYPED_TEST_SUITE_P(WindowServicesContract, AWindowIsListedWithItsOwnerTitleAndFrame,
                            TheNewestWindowIsInFrontAndFocused, MovingAndResizingAreSeen,
                            MinimisingLeavesTheScreenListAndRestoringComesBack,
                            RaisingFocusesAndBringsToTheFront, ListObserversHearOpensAndCloses,
                            ScreensAndWindowsShareOneCoordinateSystem);

} // namespace tovrika::test
