#include "app/SystemTheme.h"
#include "support/SimFixture.h"
#include "support/TestPaths.h"

using namespace tovrika;

class SystemThemeTest : public test::SimFixture {};

TEST_F(SystemThemeTest, DarkWhenTheGlobalStyleContainsDark) {
    struct Case {
        QVariant style;
        bool dark;
    } cases[] = {{QVariant(), false},
                 {QString("Dark"), true},
                 {QString("Light"), false},
                 {QString("SuperDARKness"), true},
                 {qlonglong(1), false}};
    for (const auto& c : cases) {
        if (c.style.isValid())
            world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", c.style);
        else
            world.defaults->remove(platform::Defaults::globalDomain, "AppleInterfaceStyle");
        EXPECT_EQ(SystemTheme::isDark(world.defaults.get()), c.dark) << c.style.toString().toStdString();
    }
    EXPECT_FALSE(SystemTheme::isDark(nullptr)) << "no defaults: light";
}

TEST_F(SystemThemeTest, HandlerRunsOneMainTurnAfterTheNotificationUntilRemoved) {
    int calls = 0;
    auto token = SystemTheme::observe(*world.distributed, scheduler(), [&] { ++calls; });
    world.distributed->post(SystemTheme::themeChanged, {}, {});
    EXPECT_EQ(calls, 0);
    scheduler().runPending();
    EXPECT_EQ(calls, 1);
    world.distributed->post("somethingElse", {}, {});
    scheduler().runPending();
    EXPECT_EQ(calls, 1);
    SystemTheme::removeObserver(world.distributed.get(), token);
    world.distributed->post(SystemTheme::themeChanged, {}, {});
    scheduler().runPending();
    EXPECT_EQ(calls, 1);
}

#include "app/Localization.h"

class LocalizationTest : public test::SimFixture {};

TEST_F(LocalizationTest, TheApplicationOverrideChoosesTheLanguage) {
    struct Case {
        QVariant override;
        QString expected;
    } cases[] = {{QVariantList{QString("ru")}, "ru"},
                 {QVariantList{QString("ru-RU"), QString("en")}, "ru"},
                 {QVariantList{QString("en"), QString("ru")}, "en"},
                 {QVariantList{QString("de")}, "en"}};
    for (const auto& c : cases) {
        world.defaults->set("AppleLanguages", c.override);
        EXPECT_EQ(Localization::interfaceLanguage(world.defaults.get()), c.expected);
    }
}

TEST_F(LocalizationTest, BundleCarriesTheRussianTable) {
    world.defaults->set("AppleLanguages", QVariantList{QString("ru")});
    ASSERT_TRUE(
        Localization::install(world.defaults.get(), test::bundlesDir() + "/Tovrika.app/Contents/Resources"));
    EXPECT_EQ(Localization::languageName("ru"), QString::fromUtf8("Русский"));
    world.defaults->set("AppleLanguages", QVariantList{QString("en")});
    EXPECT_FALSE(
        Localization::install(world.defaults.get(), test::bundlesDir() + "/Tovrika.app/Contents/Resources"));
}
