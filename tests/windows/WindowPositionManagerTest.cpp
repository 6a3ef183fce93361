// Auto-snap after a drag settles, the position store, and restores after launch, wake and screen
// changes, on the simulated desktop and the virtual clock.
#include "windows/WindowPositionManager.h"
#include "platform/Defaults.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

class WindowPositionManagerTest : public WindowsFixture {
protected:
    void TearDown() override {
        positions.stop();
        WindowsFixture::TearDown();
    }
    WindowPositionManager& manager() { return positions; }
    QVariant store() {
        auto& d = settings.defaults();
        return d.value(d.applicationDomain(), WindowPositionManager::positionsDefaultsKey);
    }
    void setStore(const QVariant& v) {
        auto& d = settings.defaults();
        d.setValue(d.applicationDomain(), WindowPositionManager::positionsDefaultsKey, v);
    }
    // Frontmost editor with one window at a top-left frame.
    platform::WindowNumber editorWindow(const QRectF& frame) {
        launch(500, "com.example.editor");
        workspace().activate(500);
        return open(500, "Doc", frame);
    }
    WindowPositionManager positions{settings,    sim.scheduler, sim.workspace,
                                    sim.screens, sim.bundle,    sim.accessibility};
};

// Writes only when the stored value is not already the wanted Boolean.
TEST_F(WindowPositionManagerTest, TileMarginPreference) {
    struct Case {
        std::optional<bool> stored;
        bool disabled;
        bool after;
        bool logged;
    };
    const Case cases[] = {
        {std::nullopt, true, false, true}, {std::nullopt, false, true, true}, {true, true, false, true},
        {false, true, false, false},       {false, false, true, true},        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? int(*c.stored) : -1) << " " << c.disabled);
        world = platform::sim::SimWorld();
        world.install();
        if (c.stored)
            world.defaults->setValue("com.apple.WindowManager", "EnableTiledWindowMargins", *c.stored);
        WindowPositionManager::applyTileMarginPreference(*world.defaults, *world.processes, c.disabled);
        EXPECT_EQ(world.defaults->value("com.apple.WindowManager", "EnableTiledWindowMargins"),
                  QVariant(c.after));
        EXPECT_EQ(log().contains("Tovrika: EnableTiledWindowMargins "), c.logged);
        // The window manager is restarted only on a change.
        EXPECT_EQ(world.processes->commandLines().filter("killall WindowManager").size(), c.logged ? 1 : 0);
    }
}

// Where the window manager's restart tool does not exist, nothing is stored and nothing is run.
TEST_F(WindowPositionManagerTest, TileMarginPreferenceIsLeftAloneWithoutItsWindowManager) {
    class NoKillall : public platform::sim::SimProcesses {
    public:
        bool supports(const QString& program) const override { return program != "/usr/bin/killall"; }
    };
    NoKillall processes;
    for (bool disabled : {true, false})
        WindowPositionManager::applyTileMarginPreference(*world.defaults, processes, disabled);
    EXPECT_FALSE(world.defaults->value("com.apple.WindowManager", "EnableTiledWindowMargins").isValid());
    EXPECT_TRUE(processes.commandLines().isEmpty());
    EXPECT_EQ(log().lines().filter("tiled window margins left alone").size(), 1);
}

// The sim's usable frame is (0, 0, 1920, 1040): the left half is (0, 0, 960, 1040).
TEST_F(WindowPositionManagerTest, SnapZoneTolerance) {
    const auto screen = world.windowSystem.screens->screens().first();
    struct Case {
        QRectF frame;
        std::optional<QRectF> zone;
    };
    const QRectF left(0, 0, 960, 1040), top(0, 0, 1920, 520);
    const Case cases[] = {
        {{40, 0, 1000, 1000}, left},        // 40 off in every value still matches
        {{41, 0, 960, 1040}, std::nullopt}, // 41 off in one value does not
        {{0, 41, 960, 999}, std::nullopt},
        {left, std::nullopt},      // already exactly there
        {{10, 0, 1900, 530}, top}, // top half is a zone although no hotkey asks for it
        {{500, 280, 900, 500}, std::nullopt},
        {{5, 0, 1915, 1035}, QRectF(0, 0, 1920, 1040)}, // maximize
        // The distance is measured at the bottom edge, not the top one.
        {{0, 35, 960, 1046}, std::nullopt},
        {{0, 41, 960, 1010}, left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x"
                                        << c.frame.height());
        EXPECT_EQ(WindowPositionManager::nearestSnapZone(c.frame, screen, nullptr), c.zone);
    }
}

TEST_F(WindowPositionManagerTest, DraggedWindowSnapsOnceItSettles) {
    const auto w = editorWindow({300, 300, 600, 400});
    manager().start();
    scheduler().advance(0.6); // first frames seen and acted on: no zone, nothing moves
    EXPECT_EQ(topLeftFrame(w), QRectF(300, 300, 600, 400));

    // Nothing is polled while nothing moves.
    EXPECT_EQ(scheduler().pendingTimers(), 0u);

    // The user drags it near the left half.
    windows().find(w)->element.frame = {20, 15, 930, 1010};
    windows().notifyWindowsChanged(w);
    scheduler().advance(0.25); // seen once: still moving as far as the manager knows
    EXPECT_EQ(topLeftFrame(w), QRectF(20, 15, 930, 1010));
    scheduler().advance(0.25); // the same frame again: settled
    EXPECT_EQ(topLeftFrame(w), QRectF(0, 0, 960, 1040));
    EXPECT_TRUE(log().contains("Tovrika WindowPositionManager: auto-snap dragged "));
    // Saved although restoring is off.
    EXPECT_EQ(manager().savedFrame("com.example.editor"), QRectF(0, 0, 960, 1040));

    // The manager's own move is not taken for the user's, and a snapped window is left alone.
    const int lines = log().lines().size();
    scheduler().advance(3);
    EXPECT_EQ(topLeftFrame(w), QRectF(0, 0, 960, 1040));
    EXPECT_EQ(log().lines().size(), lines);
}

// The moves come as announcements: a drag that goes on is never taken for settled, and moves of a
// window other than the focused one plan no look.
TEST_F(WindowPositionManagerTest, AWindowIsActedOnOnlyOnceItStopsMoving) {
    const auto other = editorWindow({1200, 300, 400, 300});
    const auto w = open(500, "Second", {300, 300, 600, 400});
    manager().start();
    scheduler().advance(0.6);
    for (int k = 9; k >= 0; --k) {
        const QRectF frame(20 + 30 * k, 15, 930, 1010);
        windows().find(w)->element.frame = frame;
        windows().notifyWindowsChanged(w);
        scheduler().advance(0.1);
        EXPECT_EQ(topLeftFrame(w), frame);
    }
    scheduler().advance(0.15); // a quarter second after the last move: seen once
    EXPECT_EQ(topLeftFrame(w), QRectF(20, 15, 930, 1010));
    scheduler().advance(0.25);
    EXPECT_EQ(topLeftFrame(w), QRectF(0, 0, 960, 1040));
    scheduler().advance(3);
    EXPECT_EQ(scheduler().pendingTimers(), 0u);

    windows().find(other)->element.frame = {1210, 300, 400, 300};
    windows().notifyWindowsChanged(other);
    EXPECT_EQ(scheduler().pendingTimers(), 0u);
}

TEST_F(WindowPositionManagerTest, NothingHappensWithBothFlagsOffOrForOwnWindows) {
    setFlag(Settings::Key::autoSnapMouseDragEnabled, false);
    const auto w = editorWindow({20, 15, 930, 1010});
    manager().start();
    scheduler().advance(2);
    EXPECT_EQ(topLeftFrame(w), QRectF(20, 15, 930, 1010));
    EXPECT_FALSE(store().isValid());

    // Restoring on (the shell starts the manager again on a toggle): settled frames are
    // remembered, not snapped.
    setFlag(Settings::Key::restoreWindowPositionsEnabled, true);
    manager().start();
    scheduler().advance(1);
    EXPECT_EQ(manager().savedFrame("com.example.editor"), QRectF(20, 15, 930, 1010));

    // The program's own windows are never touched.
    world.bundle->set("/x/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.example.editor"}});
    setFlag(Settings::Key::autoSnapMouseDragEnabled, true);
    manager().start();
    scheduler().advance(2);
    EXPECT_EQ(topLeftFrame(w), QRectF(20, 15, 930, 1010));
}

TEST_F(WindowPositionManagerTest, MalformedEntriesAreSkippedOneByOne) {
    setStore(QVariantMap{
        {"com.example.good", QVariantList{1, 2, 300, 400}},
        {"com.example.three", QVariantList{1, 2, 3}},
        {"com.example.five", QVariantList{1, 2, 3, 4, 5}},
        {"com.example.text", QString("not a frame")},
        {"com.example.mixed", QVariantList{1, "two", 3, 4}},
    });
    EXPECT_EQ(manager().savedFrame("com.example.good"), QRectF(1, 678, 300, 400));
    for (const char* id : {"com.example.three", "com.example.five", "com.example.text", "com.example.mixed",
                           "com.example.absent", ""})
        EXPECT_FALSE(manager().savedFrame(id).has_value()) << id;

    // A save keeps every other entry as it was.
    manager().savePosition("com.example.new", QRectF(5, 6, 700, 800));
    const QVariantMap after = store().toMap();
    EXPECT_EQ(after.size(), 6);
    EXPECT_EQ(manager().savedFrame("com.example.good"), QRectF(1, 678, 300, 400));
    EXPECT_EQ(manager().savedFrame("com.example.new"), QRectF(5, 6, 700, 800));
    EXPECT_EQ(after.value("com.example.text"), QVariant("not a frame"));

    // Not a dictionary at all: the save starts a new one.
    setStore(QString("garbage"));
    manager().savePosition("com.example.new", QRectF(5, 6, 700, 800));
    EXPECT_EQ(store().toMap().size(), 1);
    manager().savePosition("", QRectF(5, 6, 700, 800));
    EXPECT_EQ(store().toMap().size(), 1);
}

// The store keeps frames bottom-up around the primary screen's bottom-left corner, as it always has.
TEST_F(WindowPositionManagerTest, StoredFramesAreBottomUpAroundThePrimaryScreen) {
    using platform::Screen;
    setFlag(Settings::Key::restoreWindowPositionsEnabled, true);
    struct Case {
        const char* what;
        QList<Screen> screens;
        QRectF onScreen; // where the stored (100, 140, 500, 400) belongs
    };
    const Case cases[] = {
        {"primary at the origin",
         {Screen{"primary", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040), 1}},
         {100, 540, 500, 400}},
        {"primary right of a second screen and lower",
         {Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
          Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}},
         {1380, 740, 500, 400}},
    };
    const QVariantList entry{100.0, 140.0, 500.0, 400.0};
    qint64 pid = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.windowSystem.screens->setScreens(c.screens);
        setStore(QVariantMap{{"com.example.old", entry}});
        EXPECT_EQ(manager().savedFrame("com.example.old"), c.onScreen);

        // A window of a running application is put there.
        launch(++pid, "com.example.old");
        const auto w = open(pid, "Main", {0, 0, 300, 300});
        manager().restoreAllRunning();
        EXPECT_EQ(topLeftFrame(w), c.onScreen);
        workspace().terminate(pid);

        // Saving writes the same entry back, and reading gives the frame saved.
        setStore(QVariant());
        manager().savePosition("com.example.new", c.onScreen);
        EXPECT_EQ(store().toMap().value("com.example.new").toList(), entry);
        EXPECT_EQ(manager().savedFrame("com.example.new"), c.onScreen);
    }
}

TEST_F(WindowPositionManagerTest, RestoreAfterLaunchTriesForAboutThreeSeconds) {
    setFlag(Settings::Key::restoreWindowPositionsEnabled, true);
    setFlag(Settings::Key::autoSnapMouseDragEnabled, false);
    manager().start();
    struct Case {
        double windowAfter; // seconds after launch the first window shows
        bool restored;
    };
    const Case cases[] = {{0.0, true}, {3.0, true}, {3.5, false}};
    qint64 pid = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowAfter);
        // Another application each round: an application is restored once per run.
        const QString id = QString("com.example.slow%1").arg(++pid);
        manager().savePosition(id, QRectF(100, 540, 500, 400));
        launch(pid, id);
        scheduler().advance(c.windowAfter);
        const auto w = open(pid, "Main", {0, 0, 300, 300});
        scheduler().advance(4);
        EXPECT_EQ(topLeftFrame(w) == QRectF(100, 540, 500, 400), c.restored);
    }
}

TEST_F(WindowPositionManagerTest, SecondLaunchInOneRunIsNotRestored) {
    setFlag(Settings::Key::restoreWindowPositionsEnabled, true);
    setFlag(Settings::Key::autoSnapMouseDragEnabled, false);
    manager().savePosition("com.example.app", QRectF(100, 540, 500, 400));
    manager().start();
    launch(801, "com.example.app");
    const auto first = open(801, "Main", {0, 0, 300, 300});
    scheduler().advance(1);
    EXPECT_EQ(topLeftFrame(first), QRectF(100, 540, 500, 400));
    workspace().terminate(801);
    launch(802, "com.example.app");
    const auto second = open(802, "Main", {0, 0, 300, 300});
    scheduler().advance(4);
    EXPECT_EQ(topLeftFrame(second), QRectF(0, 0, 300, 300));
}

TEST_F(WindowPositionManagerTest, WakeAndScreenChangesReapplyAfterTheirDelays) {
    setFlag(Settings::Key::restoreWindowPositionsEnabled, true);
    setFlag(Settings::Key::autoSnapMouseDragEnabled, false);
    manager().savePosition("com.example.app", QRectF(100, 540, 500, 400));
    launch(900, "com.example.app");
    const auto w = open(900, "Main", {0, 0, 300, 300});
    launch(901, "com.example.agent", platform::ActivationPolicy::Accessory);
    manager().savePosition("com.example.agent", QRectF(1, 979, 100, 100));
    const auto agent = open(901, "Panel", {0, 0, 50, 50});
    manager().start();

    struct Case {
        std::function<void()> trigger;
        double delay;
        const char* line;
    };
    const Case cases[] = {
        {[&] { workspace().post(platform::Workspace::Event::didWake, {}); }, 1.2,
         "Tovrika WindowPositionManager: wake from sleep → re-applying saved positions"},
        {[&] { world.windowSystem.screens->setScreens(world.windowSystem.screens->screens()); }, 0.8,
         "Tovrika WindowPositionManager: screen params changed → re-applying saved positions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        windows().find(w)->element.frame = {0, 0, 300, 300};
        c.trigger();
        EXPECT_TRUE(log().contains(c.line));
        scheduler().advance(c.delay - 0.05);
        EXPECT_EQ(topLeftFrame(w), QRectF(0, 0, 300, 300));
        scheduler().advance(0.1);
        EXPECT_EQ(topLeftFrame(w), QRectF(100, 540, 500, 400));
        EXPECT_EQ(topLeftFrame(agent), QRectF(0, 0, 50, 50)); // accessory applications are left alone
    }
    EXPECT_TRUE(log().contains("Tovrika WindowPositionManager: post-wake restore com.example.app → "));
}

TEST_F(WindowPositionManagerTest, StartAndStopAreIdempotentAndRemoveTheirObservers) {
    manager().start();
    manager().start();
    EXPECT_EQ(log().lines().count("Tovrika WindowPositionManager: started"), 1);
    manager().stop();
    manager().stop();
    EXPECT_EQ(log().lines().count("Tovrika WindowPositionManager: stopped"), 1);
    const auto w = editorWindow({20, 15, 930, 1010});
    scheduler().advance(2);
    EXPECT_EQ(topLeftFrame(w), QRectF(20, 15, 930, 1010));
}

} // namespace
} // namespace tovrika::test
