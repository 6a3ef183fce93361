// The bar's life cycle, its row of application buttons, hover and tooltips, badges and insistent
// frames, driven through the simulated world and a recording view.
#include "TaskbarFixture.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Paths.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/VpnTrayBridge.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

using platform::RunningApplication;

class TaskbarBarTest : public TaskbarFixture {
protected:
    std::size_t themeObservers() const { return world.distributed->observerCount(SystemTheme::themeChanged); }
    std::size_t settingsObservers() const {
        return world.notifications->observerCount(Settings::changedNotification);
    }
    std::size_t trayObservers() const { return world.notifications->observerCount(VpnTrayBridge::changed); }
};

TEST_F(TaskbarBarTest, EveryStartIsUndoneByItsTeardown) {
    const std::size_t timersBefore = scheduler().pendingTimers();
    const std::size_t themeBefore = themeObservers(), settingsBefore = settingsObservers(),
                      trayBefore = trayObservers();
    bar().start();
    // The bridge starts once and keeps its retry timer and observers across bar restarts.
    const std::size_t bridgeTimers = vpn().retrying() ? 1 : 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bar().start(); // a second start changes nothing
        const auto r = bar().registrations();
        // The clock and the badge poll; the guard's only while something needs a look.
        EXPECT_EQ(r.timers, 2 + int(components().guard.timerArmed()));
        EXPECT_EQ(r.workspaceObservers, 1);
        EXPECT_EQ(r.screenObservers, 1);
        EXPECT_EQ(r.pointerMonitors, 1);
        EXPECT_EQ(r.settingsObservers + r.trayObservers + r.appearanceObservers, 3);
        EXPECT_EQ(themeObservers(), themeBefore + 1);
        EXPECT_EQ(settingsObservers(), settingsBefore + 1);
        EXPECT_EQ(trayObservers(), trayBefore + 1);
        EXPECT_EQ(scheduler().pendingTimers(), timersBefore + r.timers + bridgeTimers);
        EXPECT_EQ(view.builds, round + 1);
        // A restart for a new bar height.
        bar().teardown(false);
        EXPECT_EQ(view.closes, round + 1);
        EXPECT_EQ(themeObservers(), themeBefore) << "the appearance observer leaves with the bar";
        EXPECT_EQ(settingsObservers(), settingsBefore);
        EXPECT_EQ(trayObservers(), trayBefore);
        EXPECT_EQ(scheduler().pendingTimers(), timersBefore + bridgeTimers);
        const auto after = bar().registrations();
        EXPECT_EQ(after.timers + after.workspaceObservers + after.screenObservers + after.pointerMonitors, 0);
        bar().start();
    }
    bar().teardown(false);
    // Stopped: workspace changes and appearance changes rebuild nothing.
    world.workspace->launch(app(7, "Late"));
    world.distributed->post(SystemTheme::themeChanged, {}, {});
    scheduler().runPending();
    EXPECT_TRUE(components().appRow.entries().isEmpty());
}

TEST_F(TaskbarBarTest, BarHeightIsClampedAndTheFrameSitsOnTheFirstScreen) {
    struct Case {
        qint64 stored;
        int height;
    };
    for (const Case c : {Case{20, 28}, Case{28, 28}, Case{40, 40}, Case{72, 72}, Case{100, 72}}) {
        settings.setTaskbarHeight(c.stored);
        bar().start();
        EXPECT_EQ(view.barHeight, c.height) << c.stored;
        EXPECT_EQ(view.frame, QRectF(0, 1080 - c.height, 1920, c.height));
        bar().teardown(false);
    }
    // The screens change: the bar follows the first screen's bottom edge.
    bar().start();
    world.windowSystem.screens->setScreens(
        {platform::Screen{"A", QRectF(0, 0, 2560, 1440), QRectF(0, 0, 2560, 1440), 1.0}});
    EXPECT_EQ(view.frame, QRectF(0, 1368, 2560, 72));
}

TEST_F(TaskbarBarTest, TimersRunOnTheirPeriods) {
    bar().start();
    EXPECT_EQ(components().clock.clockText(), "Mon, Jan 5, 09:00");
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:00");
    scheduler().advance(59);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:00");
    scheduler().advance(1);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:01");
    // The badge poll reads the source once at start and then every 5 s.
    const int reads = world.launcherBadges->reads;
    scheduler().advance(5);
    EXPECT_EQ(world.launcherBadges->reads, reads + 1);
    scheduler().advance(15);
    EXPECT_EQ(world.launcherBadges->reads, reads + 4);
    // The guard hides the bar behind the frontmost application's full-screen window when an
    // event says something changed (here the application coming to the front), not on a tick.
    world.windowSystem.pointer->position = QPointF(900, 580);
    auto player = app(900, "Player");
    const auto film = world.windowSystem.windows->open(900, "Player", "Film", QRectF(0, 0, 1920, 1080));
    world.windowSystem.windows->find(film)->element.fullScreen = true;
    world.workspace->launch(player);
    world.workspace->activate(900);
    scheduler().advance(0.25); // events in a burst: one more scan at the end of the quarter second
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(components().guard.panelHiddenForFullscreen());
    world.windowSystem.windows->table.clear();
    world.windowSystem.pointer->move(QPointF(900, 580));
    scheduler().advance(0.5); // back at the second scan without it
    EXPECT_TRUE(view.shown);
}

// A quiet desktop with no other program in front wakes the bar only for the clock's next minute
// and the badge poll.
TEST_F(TaskbarBarTest, AQuietDesktopKeepsOnlyTheClockAndBadgeTimers) {
    const std::size_t timersBefore = scheduler().pendingTimers();
    const bool bridgeRetrying = vpn().retrying();
    world.workspace->launch(app(1, "Mail"));
    world.windowSystem.windows->open(1, "Mail", "Inbox", QRectF(100, 100, 800, 600));
    bar().start();
    scheduler().advance(3.5); // 09:00:03.5
    EXPECT_FALSE(components().guard.timerArmed());
    EXPECT_TRUE(components().clock.timerArmed());
    EXPECT_EQ(bar().registrations().timers, 2);
    if (!bridgeRetrying) {
        EXPECT_LE(scheduler().pendingTimers(), timersBefore + 3);
    }
    // The pointer moving over windows: at most four scans a second, and quiet again after it stops.
    const int scans = components().guard.scans();
    for (int i = 0; i < 40; ++i) {
        world.windowSystem.pointer->move(QPointF(400 + i, 580));
        scheduler().advance(0.025);
    }
    EXPECT_GE(components().guard.scans() - scans, 3);
    EXPECT_LE(components().guard.scans() - scans, 5);
    scheduler().advance(0.5);
    EXPECT_FALSE(components().guard.timerArmed());
}

TEST_F(TaskbarBarTest, TheClockChangesWithTheMinuteWhateverTheStartSecond) {
    scheduler().advance(41.7); // 09:00:41.7
    bar().start();
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:00");
    scheduler().advance(18.2);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:00");
    scheduler().advance(0.1);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:01");
    scheduler().advance(59.9);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:01");
    scheduler().advance(0.1);
    EXPECT_EQ(view.clock, "Mon, Jan 5, 09:02");
    struct Case {
        const char* time;
        const char* format;
        double seconds;
    };
    for (const Case c : {Case{"09:00:00.000", "HH:mm", 60}, Case{"09:00:59.500", "HH:mm", 0.5},
                         Case{"23:59:30.000", "HH:mm EEE d", 30}, Case{"09:00:10.250", "HH:mm:ss", 0.75},
                         Case{"09:00:10.000", "HH:mm 'sec'", 50}}) {
        SCOPED_TRACE(c.time);
        const QDateTime at(QDate(2026, 1, 5), QTime::fromString(c.time, "HH:mm:ss.zzz"));
        EXPECT_NEAR(TaskbarClock::secondsToNextChange(at, c.format), c.seconds, 1e-9);
    }
}

// An application event touches only what it changes: activation and hiding restyle their own
// buttons; a launch rebuilds the row, and the tray only when the tray's applications changed.
TEST_F(TaskbarBarTest, EventsTouchOnlyTheButtonsTheyChange) {
    world.workspace->launch(app(1, "Mail"));
    world.workspace->launch(app(2, "Chat"));
    world.workspace->launch(app(3, "Web"));
    world.workspace->activate(1);
    bar().start();
    ASSERT_EQ(rowText(), "Mail Chat Web");
    const int rowSets = view.rowSets, traySets = view.traySets;
    world.workspace->activate(3);
    EXPECT_EQ(view.buttonUpdates, (QList<int>{0, 2}));
    EXPECT_FALSE(view.row[0].button.active);
    EXPECT_TRUE(view.row[2].button.active);
    world.workspace->hide(2);
    EXPECT_EQ(view.buttonUpdates.last(), 1);
    EXPECT_TRUE(view.row[1].button.hidden);
    EXPECT_EQ(view.rowSets, rowSets);
    EXPECT_EQ(view.traySets, traySets);
    // A new regular application: a new row, the same tray.
    world.workspace->launch(app(4, "Notes"));
    EXPECT_EQ(rowText(), "Mail Chat Web Notes");
    EXPECT_EQ(view.rowSets, rowSets + 1);
    EXPECT_EQ(view.traySets, traySets);
    // A menu-bar application: the tray follows.
    auto helper = app(5, "Helper", "/opt/Helper.app/");
    helper.activationPolicy = platform::ActivationPolicy::Accessory;
    world.workspace->launch(helper);
    EXPECT_EQ(view.traySets, traySets + 1);
    bool shown = false;
    for (const auto& t : view.tray)
        shown = shown || t.tooltip == "Helper";
    EXPECT_TRUE(shown);
    world.workspace->terminate(5);
    EXPECT_EQ(view.traySets, traySets + 2);
}

TEST_F(TaskbarBarTest, RowOrderAndSeparatorRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"A.app", "B.app", "C.app", "D.app"})
        QDir(dir.path()).mkpath(name);
    ASSERT_TRUE(QFile::link(dir.filePath("A.app"), dir.filePath("LinkToA.app")));
    const QString A = dir.filePath("A.app"), B = dir.filePath("B.app"), C = dir.filePath("C.app");
    const QString linkA = dir.filePath("LinkToA.app");

    struct Case {
        const char* what;
        QStringList pins;
        QList<std::pair<QString, QString>> launches; // name, bundle (in launch order)
        QString row;
    };
    const QList<Case> cases = {
        {"pins A B; C then A running", {A, B}, {{"C", C}, {"A", A}}, "A B* | C"},
        {"no pins", {}, {{"C", C}, {"A", A}}, "C A"},
        {"pins, nothing running", {A, B}, {}, "A* B*"},
        {"only pinned applications running", {A, B}, {{"B", B}, {"A", A}}, "A B"},
        {"pin through a link matches the resolved bundle", {linkA}, {{"A", A}, {"C", C}}, "A | C"},
        {"two instances unpinned: two buttons", {}, {{"C", C}, {"C", C}}, "C C"},
        {"two instances pinned: the second one keeps a button", {A}, {{"A", A}, {"A", A}}, "A | A"},
        {"no bundle: always among the others", {A}, {{"Tool", ""}}, "A* | Tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replaceWorld();
        pin(c.pins);
        qint64 pid = 100;
        for (const auto& [name, bundle] : c.launches)
            world.workspace->launch(app(pid++, name, bundle));
        bar().start();
        EXPECT_EQ(rowText(), c.row);
        EXPECT_EQ(view.row, components().appRow.entries());
        bar().teardown(false);
    }
}

TEST_F(TaskbarBarTest, FirstSeenOrderHoldsWhileRunningAndARelaunchJoinsAtTheEnd) {
    world.workspace->launch(app(1, "Mail"));
    world.workspace->launch(app(2, "Notes"));
    world.workspace->launch(app(3, "Web"));
    bar().start();
    EXPECT_EQ(rowText(), "Mail Notes Web");
    world.workspace->activate(1); // activation does not reorder
    EXPECT_EQ(rowText(), "Mail Notes Web");
    EXPECT_TRUE(components().appRow.entries()[0].button.active);
    world.workspace->terminate(1);
    world.workspace->launch(app(4, "Mail"));
    EXPECT_EQ(rowText(), "Notes Web Mail");
    EXPECT_EQ(components().appRow.knownOrder(), (QList<qint64>{2, 3, 4}));
    // An accessory application gets no button.
    auto helper = app(5, "Helper");
    helper.activationPolicy = platform::ActivationPolicy::Accessory;
    world.workspace->launch(helper);
    EXPECT_EQ(rowText(), "Notes Web Mail");
    bar().teardown(false);
    EXPECT_TRUE(components().appRow.knownOrder().isEmpty());
}

TEST_F(TaskbarBarTest, ClickingAButtonActivatesHidesOrRestores) {
    world.workspace->launch(app(1, "Mail", "/Apps/Mail.app"));
    world.workspace->launch(app(2, "Notes", "/Apps/Notes.app"));
    world.windowSystem.windows->open(1, "Mail", "Inbox", QRectF(100, 100, 600, 400));
    world.windowSystem.windows->open(2, "Notes", "Note", QRectF(200, 200, 600, 400));
    pin({"/Apps/Calendar.app"});
    bar().start();
    ASSERT_EQ(rowText(), "Calendar* | Mail Notes");
    auto state = [&](qint64 pid) {
        const auto* a = world.workspace->find(pid);
        return QString(a->active ? "active" : a->hidden ? "hidden" : "back");
    };
    components().appRow.iconClicked(2, false); // Mail, not active: activate
    EXPECT_EQ(state(1), "active");
    components().appRow.iconClicked(2, false); // active with a window: hide
    EXPECT_EQ(state(1), "hidden");
    components().appRow.iconClicked(2, false); // hidden: back and active
    EXPECT_EQ(state(1), "active");
    // Active but every window minimised: activates again instead of hiding.
    world.windowSystem.windows->find(world.windowSystem.windows->windows(1).first().number)
        ->element.minimized = true;
    components().appRow.iconClicked(2, false);
    EXPECT_EQ(state(1), "active");
    // A pinned application that is not running opens; Shift opens a new instance of a running one.
    components().appRow.iconClicked(0, false);
    components().appRow.iconClicked(3, true);
    ASSERT_EQ(world.workspace->openedApplications.size(), 2);
    EXPECT_EQ(world.workspace->openedApplications[0].bundlePath, "/Apps/Calendar.app");
    EXPECT_EQ(world.workspace->openedApplications[1].bundlePath, "/Apps/Notes.app");
    components().appRow.iconClicked(1, false); // the separator does nothing
    EXPECT_EQ(world.workspace->openedApplications.size(), 2);
}

TEST_F(TaskbarBarTest, TooltipWaitsOnTheVirtualClockAndSameTextKeepsIt) {
    view.tips = {{QRectF(8, 1042, 36, 36), "All applications"},
                 {QRectF(60, 1040, 32, 38), "Mail"},
                 {QRectF(94, 1040, 32, 38), "Mail"},
                 {QRectF(130, 1040, 32, 38), "Notes"}};
    bar().start();
    auto& pointer = *world.windowSystem.pointer;
    pointer.move({20, 1060});
    EXPECT_EQ(view.hovers.size(), 1) << "hover runs on every move";
    scheduler().advance(0.3);
    pointer.move({24, 1058}); // moving within the button does not restart the wait
    scheduler().advance(0.14);
    EXPECT_TRUE(view.tooltipsShown.isEmpty());
    scheduler().advance(0.01);
    ASSERT_EQ(view.tooltipsShown.size(), 1);
    EXPECT_EQ(view.tooltipsShown[0].first, "All applications");

    // Between two views with the same text the pending wait goes on.
    pointer.move({70, 1060});
    scheduler().advance(0.3);
    pointer.move({100, 1060});
    scheduler().advance(0.15);
    ASSERT_EQ(view.tooltipsShown.size(), 2);
    EXPECT_EQ(view.tooltipsShown[1].first, "Mail");
    pointer.move({100, 1055});
    EXPECT_EQ(view.tooltipsShown.size(), 2) << "a shown tooltip stays";

    // A point without a tooltip, or leaving the bar, dismisses at once; nothing shows later.
    pointer.move({400, 1060});
    EXPECT_FALSE(components().hover.tipText());
    pointer.move({140, 1060});
    pointer.move({140, 580}); // above the bar
    scheduler().advance(1);
    EXPECT_EQ(view.tooltipsShown.size(), 2);
    // The teardown takes a pending tooltip with it.
    pointer.move({140, 1060});
    bar().teardown(false);
    scheduler().advance(1);
    EXPECT_EQ(view.tooltipsShown.size(), 2);
}

TEST_F(TaskbarBarTest, TooltipStaysFourPointsInsideTheScreen) {
    const QRectF screen(0, 0, 1920, 1080);
    const QSizeF text(60, 14); // 76 x 23 with its margins
    struct Case {
        double mouseX;
        double x;
    };
    for (const Case c : {Case{500, 462}, Case{1910, 1840}, Case{10, 4}, Case{1878, 1840}}) {
        const QRectF f = taskbar::tooltipFrame({c.mouseX, 1060}, text, screen, 40);
        EXPECT_EQ(f, QRectF(c.x, 1011, 76, 23)) << c.mouseX; // 6 points above the bar
    }
    // Too narrow for both limits: the left one wins.
    EXPECT_EQ(taskbar::tooltipFrame({30, 580}, text, QRectF(0, 0, 50, 600), 28).x(), 4);
    // A screen away from the desktop's origin.
    EXPECT_EQ(taskbar::tooltipFrame({1500, 1260}, text, QRectF(1280, 200, 1920, 1080), 40),
              QRectF(1462, 1211, 76, 23));
}

TEST_F(TaskbarBarTest, BadgePills) {
    struct Case {
        QString value, shown;
        int width;
    };
    const QList<Case> cases = {
        {"5", "5", 14},       {"12", "12", 20},    {"999", "999", 27},   {"1000", "99+", 27},
        {"1,234", "99+", 27}, {"New!", "New", 27}, {"Важно", "Важ", 27}, {"", "", 14},
    };
    for (const Case& c : cases) {
        const auto pill = taskbar::badgePill(c.value);
        EXPECT_EQ(pill.text, c.shown) << c.value.toStdString();
        EXPECT_EQ(pill.width, c.width) << c.value.toStdString();
        EXPECT_EQ(pill.height, 14);
    }
}

TEST_F(TaskbarBarTest, LauncherBadgesReachTheirButtonsAndASteadyBadgeCostsNothing) {
    QTemporaryDir dir;
    const QString mail = dir.filePath("Mail.app");
    QDir().mkpath(mail);
    QFile::link(mail, dir.filePath("MailLink.app"));
    auto m = app(1, "Mail", mail);
    m.desktopEntryPath = "/usr/share/applications/org.example.Mail.desktop";
    auto chat = app(2, "Chat");
    chat.desktopEntryPath = "/usr/share/applications/org.example.Chat.desktop";
    world.workspace->launch(m);
    world.workspace->launch(chat);
    pin({dir.filePath("MailLink.app")}); // pinned through a link: badged at the resolved path
    world.launcherBadges->entries = {{"org.example.Mail.desktop", "3"}};
    bar().start();
    ASSERT_EQ(rowText(), "Mail | Chat");
    EXPECT_EQ(components().badges.badgeValue(0), std::optional<QString>("3"));
    EXPECT_EQ(components().badges.badgeValue(2), std::nullopt);
    const auto callsAfterStart = view.badgeCalls.size();
    scheduler().advance(5);
    EXPECT_EQ(view.badgeCalls.size(), callsAfterStart) << "the same badge again touches nothing";
    world.launcherBadges->entries = {{"org.example.Mail.desktop", "4"}, {"org.example.Chat.desktop", "12"}};
    scheduler().advance(5);
    EXPECT_EQ(components().badges.badgeValue(0), std::optional<QString>("4"));
    EXPECT_EQ(components().badges.badgeValue(2), std::optional<QString>("12"));
    // A rebuild shows the last badges at once, without waiting for a poll.
    world.workspace->launch(app(3, "Web"));
    EXPECT_EQ(components().badges.badgeValue(2), std::optional<QString>("12"));
    world.launcherBadges->entries.clear();
    scheduler().advance(5);
    EXPECT_EQ(components().badges.badgeValue(0), std::nullopt);
    EXPECT_EQ(view.badgeCalls.last(), (std::pair<int, std::optional<QString>>{2, std::nullopt}));
}

// A badge source that announces its changes is never polled: a change reaches the button at once.
TEST_F(TaskbarBarTest, AnnouncedBadgesNeedNoPoll) {
    auto m = app(1, "Mail");
    m.desktopEntryPath = "/usr/share/applications/org.example.Mail.desktop";
    world.workspace->launch(m);
    world.launcherBadges->announces = true;
    bar().start();
    EXPECT_EQ(bar().registrations().timers, 1) << "the clock only";
    EXPECT_EQ(bar().registrations().badgeObservers, 1);
    const int reads = world.launcherBadges->reads;
    scheduler().advance(30);
    EXPECT_EQ(world.launcherBadges->reads, reads) << "nothing read without a change";
    world.launcherBadges->change({{"org.example.Mail.desktop", "7"}});
    EXPECT_EQ(components().badges.badgeValue(0), std::optional<QString>("7"));
    bar().teardown(false);
    EXPECT_EQ(bar().registrations().badgeObservers, 0);
    world.launcherBadges->change({{"org.example.Mail.desktop", "8"}});
    EXPECT_EQ(world.launcherBadges->reads, reads + 1) << "a stopped bar no longer listens";
}

TEST_F(TaskbarBarTest, DebugLogIsPrivatePerUserAndOnlyTheFirstPollsAreDetailed) {
    QFile::remove(TaskbarPanel::debugLogPath()); // one log per user: other tests of this run wrote too
    world.launcherBadges->entries = {{"x.desktop", "1"}};
    bar().start();
    for (int i = 0; i < 5; ++i)
        scheduler().advance(5);
    const QString path = TaskbarPanel::debugLogPath();
    EXPECT_TRUE(path.startsWith(QDir::homePath())) << path.toStdString();
    EXPECT_EQ(path, platform::Paths::caches() + "/tovrika-zoom.log");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther),
              0);
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(" badges: list with ").size(), 3) << "three detailed polls, never more";
    EXPECT_EQ(lines.filter(" badges changed: ").size(), 0) << "an empty map equals the first one";
    // Each line: the date in UTC, a blank, the message.
    const QRegularExpression form(R"(^2026-01-05 09:00:\d\d \+0000 badges)");
    for (const QString& line : lines)
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
}

TEST_F(TaskbarBarTest, InsistentFramesRetryUntilTheyHoldAndOnlyTheNewestChecks) {
    QFile::remove(TaskbarPanel::debugLogPath());
    auto& windows = *world.windowSystem.windows;
    const auto w = windows.open(42, "Editor", "Doc", QRectF(100, 100, 500, 400));
    const QRectF target(0, 0, 1920, 1040);
    // A window that accepts the frame at once: one check, converged, pid released.
    components().frames.apply(target, w, 3);
    EXPECT_EQ(components().frames.zoomInFlightPID(), std::optional<qint64>(42));
    scheduler().advance(0.4);
    EXPECT_EQ(components().frames.zoomInFlightPID(), std::nullopt);

    // A window that refuses: writes again at 0.4, 0.8, 1.2 and gives up after the check at 1.6.
    struct Stubborn {
        static void reset(platform::sim::SimWindows& ws, platform::WindowNumber n) {
            ws.find(n)->element.frame = QRectF(100, 100, 500, 400);
        }
    };
    Stubborn::reset(windows, w);
    components().frames.apply(target, w, 3);
    int checks = 0;
    for (int i = 0; i < 4; ++i) {
        Stubborn::reset(windows, w);
        EXPECT_TRUE(components().frames.zoomInFlightPID()) << i;
        scheduler().advance(0.4);
        ++checks;
    }
    EXPECT_EQ(components().frames.zoomInFlightPID(), std::nullopt);
    QFile log(TaskbarPanel::debugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter("zoom converged: ").size(), 1);
    const QStringList verify = lines.filter("zoom verify(");
    ASSERT_EQ(verify.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(verify[i].contains(QString("zoom verify(%1)").arg(3 - i))) << verify[i].toStdString();

    // A second request 0.2 s after the first: the first one's check stops silently.
    Stubborn::reset(windows, w);
    components().frames.apply(QRectF(0, 0, 800, 600), w, 3);
    scheduler().advance(0.2);
    const int generation = components().frames.generation();
    components().frames.apply(target, w, 0);
    EXPECT_EQ(components().frames.generation(), generation + 1);
    scheduler().advance(0.2); // the first request's check time: nothing
    EXPECT_TRUE(components().frames.zoomInFlightPID());
    scheduler().advance(0.2);
    EXPECT_EQ(components().frames.zoomInFlightPID(), std::nullopt);
}

TEST_F(TaskbarBarTest, FramesRoughlyEqualTolerances) {
    const QRectF a(100, 100, 400, 300);
    EXPECT_TRUE(taskbar::framesRoughlyEqual(a, QRectF(105, 100, 411, 300)));
    EXPECT_FALSE(taskbar::framesRoughlyEqual(a, QRectF(106, 100, 400, 300)));
    EXPECT_FALSE(taskbar::framesRoughlyEqual(a, QRectF(100, 100, 412, 300)));
    EXPECT_FALSE(taskbar::framesRoughlyEqual(a, QRectF(100, 94, 400, 300)));
}

} // namespace
} // namespace tovrika::test
