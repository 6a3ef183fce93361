// The window as a whole: segment rows, the checkbox registry and its refresh, the activation
// policy while the window is open, the toolbar and settingValue.
#include "SettingsFixture.h"
#include "app/DockPresence.h"
#include "settings/SegmentRow.h"

#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

namespace tovrika::test {
namespace {

using Policy = platform::ActivationPolicy;

class SettingsWindowTest : public SettingsFixture {};

TEST_F(SettingsWindowTest, SegmentRowSizesSplitFiveOrMorePagesIntoTwoRows) {
    const struct {
        int pages;
        QList<int> rows;
    } cases[] = {{6, {3, 3}}, {5, {3, 2}}, {4, {4}}, {3, {3}}, {7, {4, 3}}, {1, {1}}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsWindow::segmentRowSizes(c.pages), c.rows) << c.pages << " pages";
}

TEST_F(SettingsWindowTest, FullSuiteHasSixPagesInTwoRowsAndTheToolbar) {
    SettingsWindow& w = shown();
    EXPECT_EQ(w.pageIdentifiers(),
              QStringList({"general", "autoswitch", "osttaskbar", "system", "specific", "feedback"}));
    ASSERT_EQ(w.tabSegments().size(), 2);
    EXPECT_EQ(w.tabSegments()[0]->count(), 3);
    EXPECT_EQ(w.tabSegments()[1]->count(), 3);
    EXPECT_EQ(w.tabSegments()[1]->tag(), 3);
    EXPECT_EQ(w.tabSegments()[0]->label(0), QStringLiteral("⚙︎ General"));
    EXPECT_EQ(w.tabSegments()[1]->label(2), QStringLiteral("✉︎ Feedback"));
    EXPECT_EQ(w.tabSegments()[0]->selectedSegment(), 0);
    EXPECT_EQ(w.tabSegments()[1]->selectedSegment(), -1);
    EXPECT_EQ(w.window()->windowTitle(), "Tovrika Settings");
    for (const auto& t : SettingsToolbar::spec())
        EXPECT_NE(w.toolbar().button(t.key), nullptr) << t.key;
}

TEST_F(SettingsWindowTest, SwitcherHasThreePagesInOneRowAndNoToolbar) {
    useSwitcher();
    SettingsWindow& w = shown();
    EXPECT_EQ(w.pageIdentifiers(), QStringList({"general", "autoswitch", "feedback"}));
    ASSERT_EQ(w.tabSegments().size(), 1);
    EXPECT_EQ(w.tabSegments()[0]->count(), 3);
    EXPECT_EQ(w.window()->windowTitle(), "Quorrin Settings");
    EXPECT_EQ(w.toolbar().button("composerPanelEnabled"), nullptr);
    EXPECT_TRUE(w.window()->findChildren<QToolBar*>().isEmpty());
}

TEST_F(SettingsWindowTest, SegmentOfTheSecondRowSelectsItsPageAndClearsTheFirstRow) {
    SettingsWindow& w = shown();
    SegmentRow* first = w.tabSegments()[0];
    SegmentRow* second = w.tabSegments()[1];
    second->segment(1)->click();
    EXPECT_EQ(w.tabView()->currentIndex(), 4);
    EXPECT_EQ(w.pageIdentifiers()[w.tabView()->currentIndex()], "specific");
    EXPECT_EQ(first->selectedSegment(), -1);
    EXPECT_EQ(second->selectedSegment(), 1);
    first->segment(2)->click();
    EXPECT_EQ(w.tabView()->currentIndex(), 2);
    EXPECT_EQ(second->selectedSegment(), -1);
}

// Every key bound to a checkbox follows a write made elsewhere, one main-queue turn later.
void expectEveryCheckboxFollowsOutsideWrites(SettingsWindow& w, Settings& settings,
                                             platform::sim::VirtualScheduler& scheduler, int boxes) {
    int checked = 0;
    for (const QString& key : w.checks().keys()) {
        if (key == "loginItem") continue;
        const auto k = Settings::keyFromRaw(key);
        ASSERT_TRUE(k) << key.toStdString();
        const bool before = SettingsCheckboxes::settingValue(settings, key);
        for (QCheckBox* box : w.checks().checkboxes(key))
            ASSERT_EQ(box->isChecked(), before) << key.toStdString();
        settings.set(!before, *k);
        for (QCheckBox* box : w.checks().checkboxes(key))
            EXPECT_EQ(box->isChecked(), before) << key.toStdString() << " moved before the queue turned";
        scheduler.runPending();
        for (QCheckBox* box : w.checks().checkboxes(key)) {
            EXPECT_EQ(box->isChecked(), !before) << key.toStdString();
            ++checked;
        }
    }
    EXPECT_EQ(checked, boxes);
}

TEST_F(SettingsWindowTest, OutsideWriteRefreshesEveryBoundCheckboxOneTurnLater) {
    expectEveryCheckboxFollowsOutsideWrites(shown(), settings, scheduler(), 28);
}

TEST_F(SettingsWindowTest, OutsideWriteRefreshesBothAutoSwitchCheckboxesOfTheSwitcher) {
    useSwitcher();
    SettingsWindow& w = shown();
    EXPECT_EQ(w.checks().checkboxes("autoSwitchLayoutEnabled").size(), 2);
    expectEveryCheckboxFollowsOutsideWrites(w, settings, scheduler(), 6);
}

TEST_F(SettingsWindowTest, OutsideWriteUpdatesTheToolbarTint) {
    SettingsWindow& w = shown();
    EXPECT_EQ(w.toolbar().tint("autoSwitchLayoutEnabled"), "accent");
    settings.set(false, Settings::Key::autoSwitchLayoutEnabled);
    EXPECT_EQ(w.toolbar().tint("autoSwitchLayoutEnabled"), "accent");
    scheduler().runPending();
    EXPECT_EQ(w.toolbar().tint("autoSwitchLayoutEnabled"), "secondary");
    EXPECT_FALSE(w.checks().checkboxes("autoSwitchLayoutEnabled").first()->isChecked());
}

// Presence: the window holds one reference while open, show desktop may hold another.
TEST_F(SettingsWindowTest, PresenceCountsTheWindowOnceBesideShowDesktop) {
    struct Case {
        const char* name;
        bool showDesktopHolds;
        bool minimiseAndShowAgain;
        bool showTwice;
        Policy afterClose;
        qint64 countAfterClose;
    };
    const Case cases[] = {
        {"window alone", false, false, false, Policy::Accessory, 0},
        {"show desktop holds too", true, false, false, Policy::Regular, 1},
        {"minimised, shown again", false, true, false, Policy::Accessory, 0},
        {"minimised beside show desktop", true, true, false, Policy::Regular, 1},
        {"shown while visible", false, false, true, Policy::Accessory, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.application->setActivationPolicy(Policy::Accessory);
        if (c.showDesktopHolds) DockPresence::acquire(*world.application);
        SettingsWindow& w = shown();
        EXPECT_EQ(world.application->policy, Policy::Regular);
        if (c.minimiseAndShowAgain) {
            w.window()->showMinimized();
            w.show();
        }
        if (c.showTwice) w.show();
        EXPECT_EQ(DockPresence::count(*world.application), c.showDesktopHolds ? 2 : 1);
        w.window()->close();
        EXPECT_EQ(world.application->policy, c.afterClose);
        EXPECT_EQ(DockPresence::count(*world.application), c.countAfterClose);
        // Show desktop lets go afterwards: nothing may be left holding the regular policy.
        if (c.showDesktopHolds) DockPresence::release(*world.application);
        EXPECT_EQ(DockPresence::count(*world.application), 0);
        EXPECT_EQ(world.application->policy, Policy::Accessory);
        EXPECT_FALSE(w.holdsDockPresence());
    }
}

TEST_F(SettingsWindowTest, ReleaseAtZeroStaysAtZeroAndSetsAccessory) {
    world.application->setActivationPolicy(Policy::Regular);
    DockPresence::release(*world.application);
    EXPECT_EQ(DockPresence::count(*world.application), 0);
    EXPECT_EQ(world.application->policy, Policy::Accessory);
    world.application->policyChanges.clear();
    DockPresence::acquire(*world.application);
    DockPresence::acquire(*world.application);
    DockPresence::release(*world.application);
    EXPECT_EQ(world.application->policyChanges, QList<Policy>{Policy::Regular});
    DockPresence::release(*world.application);
    EXPECT_EQ(world.application->policyChanges, QList<Policy>({Policy::Regular, Policy::Accessory}));
}

TEST_F(SettingsWindowTest, ClickHandsKeyAndValueToTheHost) {
    SettingsWindow& w = shown();
    QCheckBox* box = w.checks().checkboxes("invertMouseWheelEnabled").first();
    box->click();
    EXPECT_EQ(host.applied, QStringList{"invertMouseWheelEnabled=1"});
    EXPECT_TRUE(flag(Settings::Key::invertMouseWheelEnabled, false));
}

TEST_F(SettingsWindowTest, WithoutAHostAClickIsPutBackAtTheNextRefresh) {
    SettingsWindow& w = shown();
    w.setHost(nullptr);
    QCheckBox* box = w.checks().checkboxes("invertMouseWheelEnabled").first();
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(settings.defaults().object("invertMouseWheelEnabled").isValid());
    settings.set(true, Settings::Key::copyKeysEnabled);
    scheduler().runPending();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(SettingsWindowTest, DeclinedKeepAwakePutsTheCheckboxBack) {
    host.declined.insert("sleepBlockerEnabled");
    SettingsWindow& w = shown();
    QCheckBox* box = w.checks().checkboxes("sleepBlockerEnabled").first();
    box->click();
    EXPECT_TRUE(box->isChecked());
    scheduler().runPending();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(host.applied, QStringList{"sleepBlockerEnabled=1"});
    // The toolbar button re-reads its tint at once: it stays grey.
    w.toolbar().button("sleepBlockerEnabled")->click();
    EXPECT_EQ(w.toolbar().tint("sleepBlockerEnabled"), "secondary");
}

TEST_F(SettingsWindowTest, ToolbarToggleSendsTheOppositeOfTheStoredValue) {
    SettingsWindow& w = shown();
    w.toolbar().button("composerPanelEnabled")->click();
    w.toolbar().button("isolatedAppsModeEnabled")->click();
    EXPECT_EQ(host.applied, QStringList({"composerPanelEnabled=0", "isolatedAppsModeEnabled=1"}));
    EXPECT_EQ(w.toolbar().tint("composerPanelEnabled"), "secondary");
    EXPECT_EQ(w.toolbar().tint("isolatedAppsModeEnabled"), "accent");
    w.toolbar().toggle(QString());
    EXPECT_EQ(host.applied.size(), 2);
}

TEST_F(SettingsWindowTest, LoginItemCheckboxShowsTheRealStateWhenRegistrationFails) {
    SettingsWindow& w = shown();
    QCheckBox* box = w.checks().checkboxes("loginItem").first();
    EXPECT_FALSE(box->isChecked());
    loginItems->failWith = "denied";
    box->click();
    EXPECT_FALSE(box->isChecked());
    loginItems->failWith.clear();
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(loginItems->status(), platform::LoginItems::Status::enabled);
    EXPECT_TRUE(host.applied.isEmpty());
}

TEST_F(SettingsWindowTest, SettingValueReadsOnlyBooleanKeysWithTheirDefaults) {
    struct Case {
        bool switcher;
        const char* key;
        std::optional<bool> stored;
        bool expected;
    };
    const Case cases[] = {
        {false, "dictationModel", std::nullopt, false},
        {false, "taskbarEnabled", std::nullopt, false},
        {false, "composerPanelEnabled", std::nullopt, true},
        {false, "composerPanelEnabled", false, false},
        {false, "taskbarEnabled", true, true},
        {false, "showLayoutFlagEnabled", std::nullopt, true},
        {false, "sleepBlockerRiskAccepted", true, false},
        {false, "noSuchKey", true, false},
        {false, "loginItem", std::nullopt, false},
        {true, "composerPanelEnabled", true, false},
        {true, "autoSwitchLayoutEnabled", std::nullopt, true},
        {true, "autoUpdateEnabled", false, false},
    };
    for (const Case& c : cases) {
        AppMode::overrideForTesting(c.switcher);
        settings.defaults().remove(c.key);
        if (c.stored) settings.defaults().set(c.key, *c.stored);
        EXPECT_EQ(SettingsCheckboxes::settingValue(settings, c.key), c.expected)
            << c.key << (c.switcher ? " (switcher)" : "") << " stored " << (c.stored ? int(*c.stored) : -1);
        settings.defaults().remove(c.key);
    }
}

} // namespace
} // namespace tovrika::test
