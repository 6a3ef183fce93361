#include "app/Settings.h"
#include "app/AppMode.h"
#include "app/FeatureSwitchList.h"
#include "platform/NotificationCenter.h"
#include "support/SimFixture.h"

using namespace tovrika;
using Key = Settings::Key;

class SettingsTest : public test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        AppMode::overrideForTesting(false);
        token = world.notifications->addObserver(Settings::changedNotification,
                                                 [this](const QVariantMap&) { ++posts; });
    }
    void TearDown() override {
        AppMode::overrideForTesting(std::nullopt);
        SimFixture::TearDown();
    }
    void store(const QString& key, const QVariant& v) { world.defaults->set(key, v); }
    QVariant stored(const QString& key) { return world.defaults->object(key); }
    Settings& s() { return settings; }
    Settings settings{*world.defaults, *world.notifications};
    int posts = 0;
    platform::ObserverToken token = 0;
};

TEST_F(SettingsTest, FortyTwoKeysInOrderWithRawNames) {
    ASSERT_EQ(Settings::allKeys().size(), 42u);
    EXPECT_EQ(Settings::rawName(Key::languageSwitchEnabled), "languageSwitchEnabled");
    EXPECT_EQ(int(Key::dictationModel), 29);
    EXPECT_EQ(int(Key::taskbarHeight), 37);
    EXPECT_EQ(int(Key::showLayoutFlagEnabled), 41);
    for (Key k : Settings::allKeys())
        EXPECT_EQ(Settings::keyFromRaw(Settings::rawName(k)), k);
    EXPECT_FALSE(Settings::keyFromRaw("TaskbarEnabled").has_value());
    EXPECT_FALSE(Settings::keyFromRaw("").has_value());
}

TEST_F(SettingsTest, FreshAccountReadsTableDefaults) {
    struct Case {
        Key key;
        bool expected;
    } cases[] = {{Key::taskbarEnabled, false},       {Key::autoSwitchLayoutEnabled, true},
                 {Key::languageSwitchEnabled, true}, {Key::sleepBlockerEnabled, false},
                 {Key::composerPanelEnabled, true},  {Key::restoreWindowPositionsEnabled, false},
                 {Key::showLayoutFlagEnabled, true}, {Key::autoUpdateEnabled, true}};
    for (auto c : cases) {
        auto def = Settings::tableDefault(c.key);
        ASSERT_TRUE(def.has_value()) << Settings::rawName(c.key).toStdString();
        EXPECT_EQ(*def, c.expected);
        EXPECT_EQ(s().flag(c.key, *def), c.expected) << Settings::rawName(c.key).toStdString();
    }
    EXPECT_EQ(s().dictationModel(), "english");
    EXPECT_EQ(s().startIconStyle(), "apple");
    EXPECT_EQ(s().taskbarHeight(), 40);
    EXPECT_EQ(s().dockTileSize(), 0);
    EXPECT_EQ(s().appLanguage(), "system");
    EXPECT_TRUE(s().neverSwitchWords().isEmpty());
    EXPECT_EQ(s().calculatorTheme(), CalcTheme::system);
}

TEST_F(SettingsTest, WrongTypesReadAsTheCallersDefault) {
    store("taskbarEnabled", QString("true"));
    store("autoSwitchLayoutEnabled", 0);
    store("taskbarHeight", 50.0);
    store("dictationModel", 5);
    store("neverSwitchWords", QVariantList{QString("ok"), 3});
    EXPECT_FALSE(s().flag(Key::taskbarEnabled, false));
    EXPECT_TRUE(s().flag(Key::taskbarEnabled, true));
    EXPECT_TRUE(s().flag(Key::autoSwitchLayoutEnabled, true));
    EXPECT_EQ(s().taskbarHeight(), 40);
    EXPECT_EQ(s().dictationModel(), "english");
    EXPECT_TRUE(s().neverSwitchWords().isEmpty());
}

TEST_F(SettingsTest, EveryWritePostsOnceExceptTheDocumentedOnes) {
    s().set(true, Key::taskbarEnabled);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(stored("taskbarEnabled"), QVariant(true));
    s().setTaskbarHeight(100);
    EXPECT_EQ(s().taskbarHeight(), 100); // the bar clamps, the store does not
    s().setNeverSwitchWords({"ok", "nasa"});
    EXPECT_EQ(s().neverSwitchWords(), (QStringList{"ok", "nasa"}));
    s().setCalculatorTheme(CalcTheme::dark);
    EXPECT_EQ(posts, 4);
    s().setSkippedUpdateVersion("2.0");
    s().applyAppLanguage("ru");
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(s().skippedUpdateVersion(), "2.0");
}

// A store announces its writes on the centre it was made with, whatever world is installed.
TEST_F(SettingsTest, ChangeObserversHearTheirOwnStoreUntilRemoved) {
    platform::NotificationCenter elsewhere;
    Settings other{*world.defaults, elsewhere};
    int heard = 0;
    const platform::ObserverToken token = other.observeChanges([&] { ++heard; });
    other.set(true, Key::taskbarEnabled);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(posts, 0) << "the installed world's centre hears nothing of the other store";
    s().set(false, Key::taskbarEnabled);
    elsewhere.post("somethingElse");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(posts, 1);
    other.removeChangeObserver(token);
    other.write("composerGroups", QVariantList{});
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(elsewhere.observerCount(Settings::changedNotification), 0u);
}

TEST_F(SettingsTest, SwitcherEditionFiltersReadsButNotWrites) {
    AppMode::overrideForTesting(true);
    store("taskbarEnabled", true);
    store("autoUpdateEnabled", false);
    EXPECT_FALSE(s().flag(Key::taskbarEnabled, true));
    EXPECT_FALSE(s().flag(Key::autoUpdateEnabled, true));
    EXPECT_TRUE(s().flag(Key::languageSwitchEnabled, true));
    EXPECT_EQ(Settings::switcherFlags().size(), 5u);
    s().set(true, Key::dictationEnabled);
    EXPECT_EQ(stored("dictationEnabled"), QVariant(true));
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(s().flag(Key::dictationEnabled, true));
}

TEST_F(SettingsTest, CalculatorThemeFallsBackToTheOlderKey) {
    struct Case {
        QVariant theme, lightSkin;
        CalcTheme expected;
    } cases[] = {
        {QVariant(), QVariant(false), CalcTheme::dark},
        {QVariant(), QVariant(true), CalcTheme::light},
        {QString("Dark"), QVariant(true), CalcTheme::light},
        {QString("dark"), QVariant(true), CalcTheme::dark},
        {QString("system"), QVariant(false), CalcTheme::system},
        {QString("light"), QVariant(), CalcTheme::light},
        {QString("purple"), QVariant(), CalcTheme::system},
        {QVariant(), QString("true"), CalcTheme::system},
    };
    for (const auto& c : cases) {
        world.defaults->remove("calculatorTheme");
        world.defaults->remove("calculatorLightSkin");
        if (c.theme.isValid()) store("calculatorTheme", c.theme);
        if (c.lightSkin.isValid()) store("calculatorLightSkin", c.lightSkin);
        EXPECT_EQ(s().calculatorTheme(), c.expected) << c.theme.toString().toStdString();
    }
    store("calculatorLightSkin", true);
    s().setCalculatorTheme(CalcTheme::dark);
    EXPECT_EQ(stored("calculatorTheme").toString(), "dark");
    EXPECT_EQ(stored("calculatorLightSkin"), QVariant(true));
    EXPECT_EQ(s().calculatorTheme(), CalcTheme::dark);
}

TEST_F(SettingsTest, ApplyAppLanguageSetsOrRemovesTheOverride) {
    s().applyAppLanguage("ru");
    EXPECT_EQ(stored("AppleLanguages").toList(), QVariantList{QString("ru")});
    EXPECT_EQ(s().appLanguage(), "ru");
    s().applyAppLanguage("system");
    EXPECT_FALSE(world.defaults->value(world.defaults->applicationDomain(), "AppleLanguages").isValid());
    EXPECT_EQ(s().appLanguage(), "system");
    EXPECT_EQ(posts, 0);
}

// Every switch reads its listed default on a fresh account and what was stored after, and the
// switcher edition reads only the switches it offers.
TEST_F(SettingsTest, EverySwitchReadsItsListedDefault) {
    ASSERT_EQ(featureSwitchList().size(), 30u);
    for (const FeatureSwitchInfo& row : featureSwitchList()) {
        const std::string name = Settings::rawName(row.key).toStdString();
        EXPECT_EQ(findFeatureSwitch(row.key), &row) << name;
        EXPECT_EQ(Settings::tableDefault(row.key), row.byDefault) << name;
        EXPECT_EQ(s().flag(row.key), row.byDefault) << name;
        store(Settings::rawName(row.key), !row.byDefault);
        EXPECT_EQ(s().flag(row.key), !row.byDefault) << name;
        store(Settings::rawName(row.key), QString("yes"));
        EXPECT_EQ(s().flag(row.key), row.byDefault) << name << " stored as text";
        AppMode::overrideForTesting(true);
        const bool offered = row.editions & switcherEdition;
        EXPECT_EQ(Settings::switcherFlags().count(row.key) == 1, offered) << name;
        EXPECT_EQ(s().flag(row.key), offered && row.byDefault) << name << " in the switcher edition";
        AppMode::overrideForTesting(false);
    }
    for (Key key : {Key::sleepBlockerRiskAccepted, Key::dockMagnification, Key::dictationModel})
        EXPECT_EQ(findFeatureSwitch(key), nullptr);
    EXPECT_FALSE(s().flag(Key::sleepBlockerRiskAccepted));
}
