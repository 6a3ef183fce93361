// The feature-switch and hotkey tables against every reader of them: each row must be reachable
// from the settings window, the status menus, the settings addresses and both editions' start
// and change code, and each hotkey from the grab list, its handler and the menus' hotkey lists.
#include "SettingsFixture.h"
#include "app/FeatureSwitchList.h"
#include "app/MenuText.h"
#include "shell/AppDelegate.h"
#include "shell/FeatureSwitches.h"
#include "shell/HotkeyTable.h"
#include "shell/SwitcherAppDelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <functional>

namespace tovrika::test {
namespace {

using K = Settings::Key;

class SwitchTablesTest : public SettingsFixture {
protected:
    void TearDown() override {
        window().setHost(nullptr);
        full.reset();
        switcher.reset();
        SettingsFixture::TearDown();
    }
    AppDelegate& launchFull() {
        full = std::make_unique<AppDelegate>(settings, *hotkeys, delegateProviders(), keyboard(), mainMenu);
        window().setHost(full.get());
        full->applicationDidFinishLaunching();
        scheduler().runPending();
        return *full;
    }
    SwitcherAppDelegate& launchSwitcher() {
        useSwitcher();
        switcher =
            std::make_unique<SwitcherAppDelegate>(settings, *features->shell, *hotkeys, keyboard(), mainMenu);
        window().setHost(switcher.get());
        switcher->applicationDidFinishLaunching();
        scheduler().runPending();
        return *switcher;
    }
    QVariant stored(K key) const { return world.defaults->object(Settings::rawName(key)); }
    QCheckBox* box(K key) { return window().checks().checkboxes(Settings::rawName(key)).value(0); }
    static QStringList hotkeyLines(QMenu* statusMenu) {
        QStringList lines;
        auto* hotkeysItem = statusMenu->findChild<QAction*>("hotkeys");
        if (!hotkeysItem || !hotkeysItem->menu()) return lines;
        for (QAction* a : hotkeysItem->menu()->actions())
            lines << a->text();
        return lines;
    }
    // The switches of an edition, in the list's order.
    static QList<FeatureSwitchInfo> switchesOf(Edition edition) {
        QList<FeatureSwitchInfo> out;
        for (const FeatureSwitchInfo& row : featureSwitchList())
            if (row.editions & edition) out << row;
        return out;
    }

    std::unique_ptr<AppDelegate> full;
    std::unique_ptr<SwitcherAppDelegate> switcher;
};

// Every switch of the full suite: its box shows the listed default on a fresh account and a
// click reaches the delegate, which stores it (or hands it to the feature that stores it) and
// starts or stops what the shell's table says.
TEST_F(SwitchTablesTest, EverySwitchOfTheSuiteHasItsBoxItsDefaultAndItsAction) {
    launchFull();
    for (const FeatureSwitchInfo& row : switchesOf(fullSuite))
        world.defaults->remove(Settings::rawName(row.key));
    shown();
    for (const FeatureSwitchInfo& row : switchesOf(fullSuite)) {
        SCOPED_TRACE(Settings::rawName(row.key).toStdString());
        if (row.key == K::autoEnableOnLaunch) continue; // launching turned some on; checked below
        QCheckBox* check = box(row.key);
        if (!row.hasBox) {
            EXPECT_EQ(check, nullptr);
            continue;
        }
        ASSERT_NE(check, nullptr) << "no box in the settings window";
        world.defaults->remove(Settings::rawName(row.key));
        window().refreshStates();
        EXPECT_EQ(check->isChecked(), row.byDefault) << "the box's default";
        // The bar's own boxes are open only with the bar on.
        if (row.key != K::taskbarEnabled) {
            settings.set(true, K::taskbarEnabled);
            window().refreshStates();
        }
        features->calls().clear();
        check->click();
        const FeatureSwitch* actions = findFeatureSwitchActions(row.key);
        if (actions && actions->featureStores) {
            EXPECT_EQ(
                features->calls(),
                QStringList(
                    QStringLiteral("requestSleepBlockerToggle(%1)").arg(!row.byDefault ? "true" : "false")));
            continue;
        }
        EXPECT_EQ(stored(row.key), QVariant(!row.byDefault)) << "stored through the delegate";
        // Some act one way only (a tray query when turned on): both ways, then.
        check->click();
        EXPECT_EQ(stored(row.key), QVariant(row.byDefault));
        if (actions && actions->onChange) {
            EXPECT_FALSE(features->calls().isEmpty()) << "nothing started or stopped";
        }
    }
}

// The switcher edition's window has a box for each of its switches, and a click stores it.
TEST_F(SwitchTablesTest, EverySwitchOfTheSwitcherHasItsBox) {
    launchSwitcher();
    for (const FeatureSwitchInfo& row : switchesOf(switcherEdition))
        world.defaults->remove(Settings::rawName(row.key));
    shown();
    for (const FeatureSwitchInfo& row : switchesOf(switcherEdition)) {
        SCOPED_TRACE(Settings::rawName(row.key).toStdString());
        QCheckBox* check = box(row.key);
        ASSERT_NE(check, nullptr);
        window().refreshStates();
        EXPECT_EQ(check->isChecked(), row.byDefault);
        check->click();
        EXPECT_EQ(stored(row.key), QVariant(!row.byDefault));
    }
}

// A settings address reaches every switch of the edition and no other.
TEST_F(SwitchTablesTest, TheAddressSchemeAcceptsEveryKeyOfTheEdition) {
    launchFull();
    for (const FeatureSwitchInfo& row : featureSwitchList()) {
        SCOPED_TRACE(Settings::rawName(row.key).toStdString());
        const FeatureSwitch* actions = findFeatureSwitchActions(row.key);
        if (actions && actions->featureStores) continue; // the feature stores; above
        world.defaults->remove(Settings::rawName(row.key));
        urlEvents->deliver({QStringLiteral("tovrika://set?key=%1&value=%2")
                                .arg(Settings::rawName(row.key), row.byDefault ? "0" : "1")});
        if (row.editions & fullSuite)
            EXPECT_EQ(stored(row.key), QVariant(!row.byDefault));
        else
            EXPECT_FALSE(stored(row.key).isValid()) << "the suite does not offer it";
    }
}

// What a launch starts depends on each switch with a launch action.
TEST_F(SwitchTablesTest, EveryLaunchActionFollowsItsSwitch) {
    settings.set(false, K::autoEnableOnLaunch);
    for (const FeatureSwitch& row : featureSwitches()) {
        if (!row.atLaunch) continue;
        SCOPED_TRACE(Settings::rawName(row.key).toStdString());
        QStringList calls[2];
        for (bool on : {false, true}) {
            settings.set(on, row.key);
            features->calls().clear();
            AppDelegate d(settings, *hotkeys, delegateProviders(), keyboard(), mainMenu);
            d.applicationDidFinishLaunching();
            scheduler().runPending();
            calls[on] = features->calls();
        }
        EXPECT_NE(calls[0], calls[1]);
    }
}

// The edition's status-menu toggles: each is there, shows the switch and flips it.
TEST_F(SwitchTablesTest, EveryMenuToggleIsInItsEditionsMenu) {
    struct Edition_ {
        Edition edition;
        std::function<QMenu*()> launch;
    };
    for (const Edition_& e : {Edition_{fullSuite, [this] { return launchFull().statusMenu(); }},
                              Edition_{switcherEdition, [this] { return launchSwitcher().statusMenu(); }}}) {
        QMenu* menu = e.launch();
        int toggles = 0;
        for (const FeatureSwitch& row : featureSwitches()) {
            if (!row.menuTitle) continue;
            SCOPED_TRACE(std::string(row.menuName) + (e.edition == fullSuite ? " in the suite" : " alone"));
            auto* item = menu->findChild<QAction*>(row.menuName);
            if (!(row.menuEditions & e.edition)) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ++toggles;
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isCheckable());
            const bool before = settings.flag(row.key);
            scheduler().runPending();
            EXPECT_EQ(item->isChecked(), before);
            item->trigger();
            scheduler().runPending();
            EXPECT_EQ(settings.flag(row.key), !before);
            EXPECT_EQ(item->isChecked(), !before);
        }
        EXPECT_GT(toggles, 0);
    }
}

// Every hotkey's chords are grabbed and fire its action once; a row without a chord is a menu line.
TEST_F(SwitchTablesTest, EveryHotkeyIsGrabbedAndRuns) {
    features->clipboard->fileManager = true;
    features->clipboard->fileable = true;
    const QList<platform::KeyCombination> grabbed = hotkeys->hotkeys();
    for (const Hotkey& row : hotkeyTable()) {
        if (!row.keyCode) {
            EXPECT_TRUE(row.menuText && !row.run) << "a row with neither chord nor line";
            continue;
        }
        ASSERT_NE(row.run, nullptr);
        ASSERT_NE(row.chords[0], 0u);
        for (quint64 mods : row.chords) {
            if (!mods) continue;
            SCOPED_TRACE(
                QStringLiteral("key %1 modifiers %2").arg(row.keyCode).arg(mods, 0, 16).toStdString());
            EXPECT_TRUE(grabbed.contains(platform::KeyCombination{row.keyCode, mods}));
            features->calls().clear();
            EXPECT_TRUE(hotkeys->handleHotkey(row.keyCode, mods));
            scheduler().runPending();
            EXPECT_EQ(features->calls().size(), 1) << features->calls().join(", ").toStdString();
        }
    }
}

// Each edition's "Hotkeys" list is the table's lines for it, in order.
TEST_F(SwitchTablesTest, EveryHotkeyLineIsInItsEditionsMenu) {
    QStringList fullLines, switcherLines;
    for (const Hotkey& row : hotkeyTable()) {
        if (!row.menuText) continue;
        if (row.menuEditions & fullSuite) fullLines << menuTitle(QString::fromUtf8(row.menuText));
        if (row.menuEditions & switcherEdition) switcherLines << menuTitle(QString::fromUtf8(row.menuText));
    }
    EXPECT_EQ(hotkeyLines(launchFull().statusMenu()), fullLines);
    EXPECT_EQ(hotkeyLines(launchSwitcher().statusMenu()), switcherLines);
    EXPECT_FALSE(fullLines.isEmpty());
    EXPECT_FALSE(switcherLines.isEmpty());
}

} // namespace
} // namespace tovrika::test
