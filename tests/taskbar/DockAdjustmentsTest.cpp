// The Dock and menu-bar clock adjustments run end to end against the simulated preference
// domains: the other system's "defaults" tool is answered from the defaults store, "killall" is
// recorded. Nothing of either is ever started.
#include "taskbar/DockAdjustments.h"
#include "app/Settings.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimDefaultsTool.h"
#include "support/SimFixture.h"

#include <QElapsedTimer>

namespace tovrika::test {
namespace {

const QString kDock = "com.apple.dock";

class DockAdjustmentsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::sim::answerDefaultsTool(*world.processes, world.defaults);
    }
    void dock(const QVariantMap& values) {
        for (auto it = values.begin(); it != values.end(); ++it)
            world.defaults->setValue(kDock, it.key(), it.value());
    }
    QVariantMap dockNow() const { return world.defaults->dictionary(kDock); }
    DockAdjustments adjustments() const {
        return DockAdjustments(settings, *world.defaults, platform::services().find<platform::Processes>());
    }
    Settings settings{*world.defaults, *world.notifications};
    // What changed things: every command but the reads, from `from` on.
    QStringList changes(qsizetype from = 0) const {
        QStringList out;
        const QStringList all = world.processes->commandLines();
        for (qsizetype i = from; i < all.size(); ++i)
            if (!all[i].startsWith("/usr/bin/defaults read ")) out << all[i];
        return out;
    }
    qsizetype mark() const { return world.processes->commandLines().size(); }
};

TEST_F(DockAdjustmentsTest, MovingTheDockAsideAndBackGivesTheUserTheirOwnDock) {
    struct Case {
        const char* what;
        QVariantMap before;
        QStringList restoreChanges;
    };
    const QList<Case> cases = {
        {"bottom, shown, with a tile size and static-only",
         {{"orientation", "bottom"}, {"autohide", false}, {"tilesize", qlonglong(48)}, {"static-only", true}},
         {"/usr/bin/defaults write com.apple.dock orientation -string bottom",
          "/usr/bin/defaults write com.apple.dock autohide -bool false",
          "/usr/bin/defaults delete com.apple.dock autohide-delay",
          "/usr/bin/defaults write com.apple.dock static-only -bool true",
          "/usr/bin/defaults write com.apple.dock tilesize -int 48", "/usr/bin/killall Dock"}},
        {"on the left and auto-hidden, its own delay",
         {{"orientation", "left"}, {"autohide", true}, {"autohide-delay", 0.5}},
         {"/usr/bin/defaults write com.apple.dock orientation -string left",
          "/usr/bin/defaults write com.apple.dock autohide-delay -float 0.5", "/usr/bin/killall Dock"}},
        {"nothing set at all",
         {},
         {"/usr/bin/defaults delete com.apple.dock orientation",
          "/usr/bin/defaults delete com.apple.dock autohide",
          "/usr/bin/defaults delete com.apple.dock autohide-delay", "/usr/bin/killall Dock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& key : dockNow().keys())
            world.defaults->remove(kDock, key);
        world.defaults->remove("com.apple.WindowManager", "StageFrameMinimumHorizontalInset");
        dock(c.before);
        qsizetype from = mark();
        adjustments().ensureDockOutOfTheWay();
        QStringList expected = {"/usr/bin/defaults write com.apple.dock orientation -string right"};
        if (c.before.value("autohide") != QVariant(true))
            expected << "/usr/bin/defaults write com.apple.dock autohide -bool true";
        expected << "/usr/bin/defaults write com.apple.dock autohide-delay -float 1000000";
        if (c.before.contains("static-only"))
            expected << "/usr/bin/defaults delete com.apple.dock static-only";
        if (c.before.contains("tilesize")) expected << "/usr/bin/defaults delete com.apple.dock tilesize";
        expected << "/usr/bin/killall Dock"
                 << "/usr/bin/defaults write com.apple.WindowManager StageFrameMinimumHorizontalInset -int 0"
                 << "/usr/bin/killall WindowManager";
        EXPECT_EQ(changes(from), expected);
        EXPECT_TRUE(adjustments().dockAdjusted());
        // Everything in place: a second call (a screen change) restarts nothing.
        from = mark();
        adjustments().ensureDockOutOfTheWay();
        EXPECT_EQ(changes(from), QStringList{});
        from = mark();
        adjustments().restoreDock();
        EXPECT_EQ(changes(from), c.restoreChanges);
        EXPECT_EQ(dockNow(), c.before);
        EXPECT_FALSE(adjustments().dockAdjusted());
        EXPECT_FALSE(world.defaults->object(DockAdjustments::dockWasKey).isValid());
    }
}

TEST_F(DockAdjustmentsTest, EverythingInPlaceRestartsNothing) {
    dock({{"orientation", "right"}, {"autohide", true}, {"autohide-delay", 1000000.0}});
    world.defaults->setValue("com.apple.WindowManager", "StageFrameMinimumHorizontalInset", qlonglong(0));
    adjustments().ensureDockOutOfTheWay();
    EXPECT_EQ(changes(), QStringList{});
    // The stage strip on the right sends the Dock to the left edge.
    settings.set(true, Settings::Key::stageStripOnRightEnabled);
    const qsizetype from = mark();
    adjustments().ensureDockOutOfTheWay();
    EXPECT_EQ(changes(from), (QStringList{"/usr/bin/defaults write com.apple.dock orientation -string left",
                                          "/usr/bin/killall Dock"}));
}

TEST_F(DockAdjustmentsTest, RestoreWithNothingRememberedPutsTheDockAtTheBottom) {
    // Already at the bottom, shown, no delay and no lock: nothing to do.
    dock({{"orientation", "bottom"}, {"autohide", false}});
    adjustments().restoreDock();
    EXPECT_EQ(changes(), QStringList{});
    // Locked at the side: unlocked, shown and at the bottom.
    adjustments().lockDock();
    const qsizetype from = mark();
    adjustments().restoreDock();
    EXPECT_EQ(changes(from), (QStringList{"/usr/bin/defaults delete com.apple.dock position-immutable",
                                          "/usr/bin/defaults delete com.apple.dock autohide-immutable",
                                          "/usr/bin/defaults write com.apple.dock autohide -bool false",
                                          "/usr/bin/defaults write com.apple.dock orientation -string bottom",
                                          "/usr/bin/defaults delete com.apple.dock autohide-delay",
                                          "/usr/bin/killall Dock"}));
    EXPECT_EQ(dockNow(), (QVariantMap{{"orientation", "bottom"}, {"autohide", false}}));
}

TEST_F(DockAdjustmentsTest, LockAndUnlockArgumentLists) {
    adjustments().lockDock();
    EXPECT_EQ(changes(), (QStringList{"/usr/bin/defaults write com.apple.dock orientation -string right",
                                      "/usr/bin/defaults write com.apple.dock autohide -bool true",
                                      "/usr/bin/defaults write com.apple.dock autohide-delay -float 1000000",
                                      "/usr/bin/defaults write com.apple.dock position-immutable -bool true",
                                      "/usr/bin/defaults write com.apple.dock autohide-immutable -bool true",
                                      "/usr/bin/killall Dock"}));
    const qsizetype from = mark();
    adjustments().unlockDock();
    EXPECT_EQ(changes(from), (QStringList{"/usr/bin/defaults delete com.apple.dock size-immutable",
                                          "/usr/bin/defaults delete com.apple.dock position-immutable",
                                          "/usr/bin/defaults delete com.apple.dock magnify-immutable",
                                          "/usr/bin/defaults delete com.apple.dock autohide-immutable",
                                          "/usr/bin/killall Dock"}));
}

TEST_F(DockAdjustmentsTest, TheClockGetsBackTheFaceItHad) {
    const QString clock = "com.apple.menuextra.clock";
    struct Case {
        std::optional<bool> analogBefore;
        const char* written;
    };
    for (const Case c : {Case{true, "true"}, Case{false, "false"}, Case{std::nullopt, "false"}}) {
        SCOPED_TRACE(c.written);
        world.defaults->remove(clock, "IsAnalog");
        if (c.analogBefore) world.defaults->setValue(clock, "IsAnalog", *c.analogBefore);
        adjustments().setSystemMenuBarClockHidden(true);
        adjustments().setSystemMenuBarClockHidden(true); // the second keeps the first face
        EXPECT_EQ(world.defaults->value(clock, "IsAnalog"), QVariant(true));
        // At termination: the remembered face, with the date.
        const qsizetype from = mark();
        adjustments().restoreMenuBarClock();
        EXPECT_EQ(changes(from),
                  (QStringList{QString("/usr/bin/defaults write com.apple.menuextra.clock IsAnalog -bool ") +
                                   c.written,
                               "/usr/bin/defaults write com.apple.menuextra.clock ShowDate -int 1",
                               "/usr/bin/killall ControlCenter"}));
        EXPECT_EQ(world.defaults->value(clock, "IsAnalog"), QVariant(c.analogBefore.value_or(false)));
        EXPECT_FALSE(adjustments().menuBarClockHidden());
    }
    // Shown with nothing remembered: digital.
    world.defaults->setValue(clock, "IsAnalog", true);
    adjustments().setSystemMenuBarClockHidden(false);
    EXPECT_EQ(world.defaults->value(clock, "IsAnalog"), QVariant(false));
    EXPECT_TRUE(world.processes->commands().last().detached) << "the clock's restart is not waited for";
}

TEST_F(DockAdjustmentsTest, RunProcessAnswersOnlyCleanSuccess) {
    auto answer = [&](const QString& program, int status, QByteArray out) {
        world.processes->respond(program, [status, out](const QStringList&, const QByteArray&) {
            platform::ProcessResult r;
            r.started = true;
            r.exitCode = status;
            r.standardOutput = out;
            r.standardError = "noise";
            return r;
        });
    };
    answer("/opt/ok", 0, "héllo\n");
    answer("/opt/fails", 1, "printed anyway\n");
    answer("/opt/binary", 0, QByteArray("\xff\xfe\x00", 3));
    EXPECT_EQ(DockAdjustments::runProcess(platform::services().find<platform::Processes>(), "/opt/ok", {"a"}),
              std::optional<QString>("héllo\n"));
    EXPECT_EQ(DockAdjustments::runProcess(platform::services().find<platform::Processes>(), "/opt/fails", {}),
              std::nullopt);
    EXPECT_EQ(
        DockAdjustments::runProcess(platform::services().find<platform::Processes>(), "/opt/binary", {}),
        std::nullopt);
}

// A real child that fills both pipes far beyond their size before it exits.
TEST_F(DockAdjustmentsTest, RunProcessOfARealChildWithLargeOutputOnBothPipes) {
    platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
    QElapsedTimer t;
    t.start();
    const auto out = DockAdjustments::runProcess(
        platform::services().find<platform::Processes>(), "/bin/sh",
        {"-c", "head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 3000000 /dev/zero | tr '\\0' o"});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->size(), 3000000);
    EXPECT_TRUE(out->startsWith("ooo"));
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(DockAdjustments::runProcess(platform::services().find<platform::Processes>(), "/bin/sh",
                                          {"-c", "echo out; exit 1"}),
              std::nullopt);
    EXPECT_EQ(DockAdjustments::runProcess(platform::services().find<platform::Processes>(),
                                          "/nonexistent/program", {}),
              std::nullopt);
}

// The program's own process service has no panel tool: nothing is tried, nothing is remembered as
// done, one log line says so, and an earlier false record goes on restore.
TEST_F(DockAdjustmentsTest, WithoutThePanelToolNothingIsStoredAsDone) {
    auto real = std::make_shared<platform::linux_backend::QtProcesses>();
    platform::install<platform::Processes>(real);
    ASSERT_FALSE(DockAdjustments::supported(real.get()));
    settings.set(true, Settings::Key::stageStripOnRightEnabled);
    world.defaults->setValue("com.apple.menuextra.clock", "IsAnalog", false);
    const QVariantMap clockBefore = world.defaults->dictionary("com.apple.menuextra.clock");
    DockAdjustments d = adjustments();
    d.ensureDockOutOfTheWay();
    d.setSystemMenuBarClockHidden(true);
    d.lockDock();
    d.unlockDock();
    EXPECT_FALSE(d.dockAdjusted());
    EXPECT_FALSE(d.menuBarClockHidden());
    EXPECT_FALSE(world.defaults->object(DockAdjustments::dockWasKey).isValid());
    EXPECT_EQ(world.defaults->dictionary("com.apple.menuextra.clock"), clockBefore);
    EXPECT_TRUE(real->foreignCommandLines().isEmpty())
        << real->foreignCommandLines().join('\n').toStdString();
    EXPECT_EQ(log().lines().filter("desktop panel's adjustments are not supported").size(), 1);

    world.defaults->set(DockAdjustments::dockAdjustedKey, true);
    world.defaults->set(DockAdjustments::clockWasAnalogKey, true);
    d.restoreDock();
    d.restoreMenuBarClock();
    EXPECT_FALSE(d.dockAdjusted());
    EXPECT_FALSE(d.menuBarClockHidden());
    EXPECT_TRUE(real->foreignCommandLines().isEmpty());
}

} // namespace
} // namespace tovrika::test
