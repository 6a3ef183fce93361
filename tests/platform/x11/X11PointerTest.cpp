// The pointer for the event taps on a private X server with openbox: clicks and wheel steps made
// with xdotool, as a person makes them, reach the taps with their click counts and positions, and
// a click ends the word the layout switcher is collecting.
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/EventTap.h"
#include "platform/linux/QtScheduler.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/KeyboardServicesInstalled.h"
#include "support/SimFixture.h"

#include <QProcess>
#include <optional>
#include <xcb/xinput.h>

using namespace tovrika;
using namespace tovrika::platform;
using tovrika::test::X11Session;

namespace {

// The main loop's scheduler with a clock the test steers: events handled a minute apart, or all at
// one instant, however close or far apart the server made them.
class SteeredClock : public Scheduler {
public:
    void async(Task task) override { real_.async(std::move(task)); }
    TimerId after(double seconds, Task task) override { return real_.after(seconds, std::move(task)); }
    TimerId repeating(double seconds, Task task) override {
        return real_.repeating(seconds, std::move(task));
    }
    void cancel(TimerId id) override { real_.cancel(id); }
    double now() const override { return fixed ? *fixed : real_.now() + offset; }
    QDateTime currentDateTime() const override { return real_.currentDateTime(); }
    double offset = 0;
    std::optional<double> fixed;

private:
    linux_backend::QtScheduler real_;
};

class X11PointerTest : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        if (!session.started()) GTEST_SKIP() << "no private X server: " << session.error().toStdString();
        session.run("setxkbmap", {"-layout", "us,ru"});
        install<Scheduler>(clock);
        install<Pasteboard>(std::make_shared<sim::SimPasteboard>());
        install<Sounds>(std::make_shared<sim::SimSounds>());
        // Positions are read in the session's screen space.
        screenConnection = x11::X11Connection::open(session.display());
        ASSERT_TRUE(screenConnection);
        install<Screens>(std::make_shared<x11::X11Screens>(screenConnection));
        ASSERT_TRUE(x11::installKeyboardServices(session.display()))
            << log().lines().join('\n').toStdString();
        keyboard = std::make_unique<test::InstalledKeyboard>();
    }
    void TearDown() override {
        tap.reset();
        AppMode::overrideForTesting(std::nullopt);
        if (window.state() != QProcess::NotRunning) {
            window.kill();
            window.waitForFinished(60000);
        }
        SimFixture::TearDown();
    }

    // Keys and buttons as a person presses them: each held 80 ms, with a short gap after it.
    void typeKeys(const QString& keys) {
        QStringList args;
        for (QChar c : keys)
            args << "keydown" << (c == ' ' ? QString("space") : QString(c)) << "sleep"
                 << "0.08"
                 << "keyup" << (c == ' ' ? QString("space") : QString(c)) << "sleep"
                 << "0.05";
        session.run("xdotool", args);
    }
    static QStringList press(int button) {
        return {"mousedown", QString::number(button), "sleep", "0.08", "mouseup", QString::number(button)};
    }
    void pointer(const QStringList& commands) { session.run("xdotool", commands); }

    void openTextWindow() {
        window.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session.display());
            env.remove("QT_QPA_PLATFORM");
            return env;
        }());
        window.start(TOVRIKA_X11_TEXT_WINDOW, {"Tovrika pointer text"});
        ASSERT_TRUE(window.waitForStarted(60000));
        session.run("xdotool",
                    {"search", "--sync", "--name", "Tovrika pointer text", "windowactivate", "--sync"});
        const QString id = session.run("xdotool", {"search", "--sync", "--name", "Tovrika pointer text"})
                               .split('\n')
                               .first();
        windowId = id.trimmed().toUInt();
        // The window takes keys once a key it receives is logged.
        ASSERT_TRUE(X11Session::waitFor(
            [&] {
                session.run("xdotool", {"key", "F5"});
                return readWindow(), keyLines > 0;
            },
            60));
    }
    void readWindow() {
        buffer += window.readAllStandardOutput();
        while (true) {
            const int end = buffer.indexOf('\n');
            if (end < 0) break;
            const QString line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
            if (line.startsWith("text:")) text = line.mid(5);
            if (line.startsWith("key:")) ++keyLines;
        }
    }
    bool textBecomes(const QString& expected, double seconds = 60) {
        return X11Session::waitFor(
            [&] {
                readWindow();
                return text == expected;
            },
            seconds);
    }

    X11Session session;
    std::shared_ptr<SteeredClock> clock = std::make_shared<SteeredClock>();
    std::shared_ptr<x11::X11Connection> screenConnection;
    QProcess window;
    quint32 windowId = 0;
    QByteArray buffer;
    QString text;
    int keyLines = 0;
    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<test::InstalledKeyboard> keyboard;
    std::unique_ptr<EventTap> tap;
};

struct Seen {
    EventType type;
    qint64 clickState;
    qint64 button;
    QPointF location;
    qint64 deltaY, deltaX, continuous;
};

TEST_F(X11PointerTest, ClicksAndWheelStepsReachTheTapsWithCountsAndPositions) {
    QList<Seen> seen;
    const EventMask mask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::LeftMouseUp) |
                           eventMaskBit(EventType::RightMouseDown) | eventMaskBit(EventType::RightMouseUp) |
                           eventMaskBit(EventType::OtherMouseDown) | eventMaskBit(EventType::ScrollWheel);
    ASSERT_TRUE(service<EventTaps>().createTap(mask, [&](Event& e) {
        using namespace EventField;
        seen.append({e.type(), e.integerValue(MouseClickState), e.integerValue(MouseButtonNumber),
                     e.location(), e.integerValue(ScrollDeltaAxis1), e.integerValue(ScrollDeltaAxis2),
                     e.integerValue(ScrollIsContinuous)});
        return true;
    }));
    const auto waitCount = [&](int n) { return X11Session::waitFor([&] { return seen.size() >= n; }, 60); };

    // A double click at one place, then a click far away.
    pointer(QStringList{"mousemove", "300", "200"} + press(1) + QStringList{"sleep", "0.08"} + press(1));
    ASSERT_TRUE(waitCount(4));
    pointer(QStringList{"mousemove", "700", "500"} + press(1));
    ASSERT_TRUE(waitCount(6));
    const QList<std::pair<EventType, qint64>> clicks{
        {EventType::LeftMouseDown, 1}, {EventType::LeftMouseUp, 1},   {EventType::LeftMouseDown, 2},
        {EventType::LeftMouseUp, 2},   {EventType::LeftMouseDown, 1}, {EventType::LeftMouseUp, 1}};
    for (int i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(seen[i].type, clicks[i].first) << i;
        EXPECT_EQ(seen[i].clickState, clicks[i].second) << i;
        EXPECT_EQ(seen[i].button, 0) << i;
    }
    EXPECT_EQ(seen[0].location, QPointF(300, 200));
    EXPECT_EQ(seen[4].location, QPointF(700, 500));

    // The right and middle buttons, and one wheel step each way on both axes.
    seen.clear();
    pointer(press(3) + QStringList{"sleep", "0.05"} + press(2) +
            QStringList{"click", "4", "click", "5", "click", "6", "click", "7"});
    ASSERT_TRUE(waitCount(7));
    EXPECT_EQ(seen[0].type, EventType::RightMouseDown);
    EXPECT_EQ(seen[0].button, 1);
    EXPECT_EQ(seen[1].type, EventType::RightMouseUp);
    EXPECT_EQ(seen[2].type, EventType::OtherMouseDown);
    EXPECT_EQ(seen[2].button, 2);
    const QList<std::pair<qint64, qint64>> steps{{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < steps.size(); ++i) {
        const Seen& s = seen[3 + i];
        EXPECT_EQ(s.type, EventType::ScrollWheel) << i;
        EXPECT_EQ(std::pair(s.deltaY, s.deltaX), steps[i]) << i;
        EXPECT_EQ(s.continuous, 0) << "XTest's pointer is no touchpad";
    }
}

TEST_F(X11PointerTest, ClicksAreCountedByTheServersTimesNotByWhenTheyAreHandled) {
    x11::X11GlobalPointer global(screenConnection, clock.get());
    ASSERT_TRUE(global.listening());
    struct Case {
        const char* name;
        int x;
        int gapMs; // between the two clicks, as the server stamps them
        bool clockStands;
        qint64 secondCount;
    };
    for (const Case& c : {Case{"a quick double click handled a minute apart", 300, 80, false, 2},
                          Case{"slow clicks handled at one instant", 600, 1500, true, 1}}) {
        SCOPED_TRACE(c.name);
        clock->fixed.reset();
        if (c.clockStands) clock->fixed = clock->now();
        QList<qint64> tapCounts, monitorCounts;
        // Each press handled moves the clock on, so no two are handled within the interval.
        const auto handled = [&] {
            if (!c.clockStands) clock->offset += 60;
        };
        const auto token =
            service<EventTaps>().createTap(eventMaskBit(EventType::LeftMouseDown), [&](Event& e) {
                tapCounts << e.integerValue(EventField::MouseClickState);
                handled();
                return true;
            });
        ASSERT_TRUE(token);
        const ObserverToken monitor = global.addMonitor([&](const PointerEvent& e) {
            if (e.type != PointerEvent::Type::down) return;
            monitorCounts << e.clickCount;
            handled();
        });
        pointer(QStringList{"mousemove", QString::number(c.x), "200"} + press(1) +
                QStringList{"sleep", QString::number(c.gapMs / 1000.0)} + press(1));
        EXPECT_TRUE(
            X11Session::waitFor([&] { return tapCounts.size() >= 2 && monitorCounts.size() >= 2; }, 60));
        EXPECT_EQ(tapCounts, (QList<qint64>{1, c.secondCount})) << "the taps";
        EXPECT_EQ(monitorCounts, (QList<qint64>{1, c.secondCount})) << "the global pointer";
        service<EventTaps>().removeTap(*token);
        global.removeMonitor(monitor);
    }
}

TEST(X11ServerClock, CountsOnAcrossTheWrapOfTheServersMilliseconds) {
    x11::ServerClock clock;
    const double start = clock.seconds(0xffffff00u);
    EXPECT_DOUBLE_EQ(clock.seconds(0xffffffa0u) - start, 0.16);
    EXPECT_DOUBLE_EQ(clock.seconds(0x40u) - start, 0.32) << "past the wrap";
    // Thirty days without an event: still forward, not a step back into one click's series.
    EXPECT_DOUBLE_EQ(clock.seconds(0x40u + 30u * 86400000u) - start, 0.32 + 30 * 86400.0);
}

TEST_F(X11PointerTest, ClickInsideAWordLeavesTextTypedBeforeItAlone) {
    for (bool switcher : {false, true}) {
        SCOPED_TRACE(switcher ? "switcher edition" : "suite");
        openTextWindow();
        AppMode::overrideForTesting(switcher);
        tap = std::make_unique<EventTap>(settings, keyboard->services());
        ASSERT_TRUE(tap->createTap());
        QStringList order;
        const auto watcher = service<EventTaps>().createTap(
            eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::KeyDown),
            [&](Event& e) {
                order << (e.type() == EventType::KeyDown ? QString::number(e.keyCode()) : QString("click"));
                return true;
            },
            true);
        auto& sources = service<InputSources>();
        ASSERT_TRUE(sources.select(sources.keyboardSources().first()));

        // "ghbdtn" is "привет" typed in the wrong layout, left without its word end.
        typeKeys("xx ghbdtn");
        ASSERT_TRUE(textBecomes("xx ghbdtn")) << text.toStdString();
        // The caret goes to the start of the field.
        const QRect frame = session.frameGeometry(windowId);
        ASSERT_TRUE(frame.isValid());
        pointer(QStringList{"mousemove", QString::number(frame.left() + 2),
                            QString::number(frame.bottom() - 18)} +
                press(1));
        // The word ends here and is empty. Without the click ending "ghbdtn", it was retyped, and
        // the retype's Backspaces went into the text before the caret instead.
        typeKeys(" ");
        EXPECT_TRUE(textBecomes(" xx ghbdtn")) << text.toStdString() << " " << order.join(',').toStdString();
        service<EventTaps>().removeTap(*watcher);
        tap.reset();
        window.kill();
        window.waitForFinished(60000);
        text.clear();
        buffer.clear();
        keyLines = 0;
    }
}

} // namespace
