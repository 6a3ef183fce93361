#include "startmenu/AppCatalog.h"
#include "StartMenuFixture.h"
#include "platform/linux/XdgApplications.h"
#include "platform/sim/VirtualScheduler.h"
#include "startmenu/AppCatalogCache.h"
#include "support/PrivateBus.h"
#include <QStandardPaths>
#include <QTextStream>

using namespace tovrika::startmenu;
using namespace tovrika::startmenu::test;

namespace {

void writeEntry(const QString& path, const QString& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&f) << body;
}

QString entry(const QString& name, const QString& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

QStringList names(const QList<AppInfo>& apps) {
    QStringList out;
    for (const AppInfo& a : apps)
        out << a.name;
    return out;
}

QString noTranslation(const QString& s) {
    return s;
}

} // namespace

class CatalogTest : public StoreFixture {
protected:
    tovrika::platform::linux_backend::XdgApplications applications;
    AppSources sources() {
        AppSources s;
        s.desktopFolders = {tmp.filePath("user"), tmp.filePath("system")};
        s.bundleFolders = {tmp.filePath("Applications")};
        s.locale = "de_DE";
        return s;
    }
};

TEST_F(CatalogTest, OversizedDesktopEntryIsLeftOut) {
    writeEntry(tmp.filePath("system/normal.desktop"), entry("Normal"));
    writeEntry(tmp.filePath("system/huge.desktop"),
               entry("Huge", "Comment=" + QString(1024 * 1024, 'x') + "\n"));
    EXPECT_TRUE(
        tovrika::platform::linux_backend::desktopEntryGroup(tmp.filePath("system/huge.desktop")).isEmpty());
    EXPECT_EQ(tovrika::platform::linux_backend::desktopEntryGroup(tmp.filePath("system/normal.desktop"))
                  .value("Name"),
              "Normal");
    EXPECT_EQ(names(scanApplications(applications, sources())), QStringList{"Normal"});
}

TEST_F(CatalogTest, ScanHonoursXdgRulesAndBundles) {
    writeEntry(tmp.filePath("system/editor.desktop"), entry("Editor", "Name[de]=Bearbeiter\n"));
    writeEntry(tmp.filePath("system/hidden.desktop"), entry("Hidden one", "Hidden=true\n"));
    writeEntry(tmp.filePath("system/nodisplay.desktop"), entry("Helper", "NoDisplay=true\n"));
    writeEntry(tmp.filePath("system/link.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=x\n");
    // The user's copy claims the id: hidden there, the system entry stays hidden too.
    writeEntry(tmp.filePath("system/shadowed.desktop"), entry("Shadowed"));
    writeEntry(tmp.filePath("user/shadowed.desktop"), entry("Shadowed", "Hidden=true\n"));
    writeEntry(tmp.filePath("system/mine.desktop"), entry("System copy"));
    writeEntry(tmp.filePath("user/mine.desktop"),
               entry("User copy", "Name[de_DE]=Meine Kopie\nName[de]=Meine\n"));
    writeEntry(tmp.filePath("system/term.desktop"),
               entry("terminal", "Categories=System;TerminalEmulator;\n"));
    writeEntry(tmp.filePath("system/sub/deep.desktop"), entry("Deep"));
    makeDir("Applications/Calculator.app");
    makeDir("Applications/Shout.APP");
    makeDir("Applications/.Secret.app");
    makeDir("Applications/Utilities/Inner.app");
    makeLink(tmp.filePath("Applications/Calculator.app"), "Applications/Another.app");

    const QList<AppInfo> apps = scanApplications(applications, sources());
    EXPECT_EQ(names(apps), (QStringList{"Another", "Bearbeiter", "Meine Kopie", "terminal"}))
        << names(apps).join('|').toStdString();
    // The link is listed first, so it stands for the bundle it points to.
    EXPECT_EQ(apps[0].path, tmp.filePath("Applications/Another.app"));
    EXPECT_EQ(apps[2].path, tmp.filePath("user/mine.desktop"));
    EXPECT_EQ(apps[3].categories, (QStringList{"System", "TerminalEmulator"}));
}

TEST(CategoryMappingTest, FreedesktopCategoriesAndBundleNames) {
    struct Case {
        QString baseName;
        QStringList categories;
        QStringList expected;
    };
    const Case cases[] = {
        {"org.x.Writer", {"Office", "WordProcessor"}, {"Office"}},
        {"browser", {"Network", "WebBrowser"}, {"Internet"}},
        {"chat", {"Network", "InstantMessaging"}, {"Internet", "Social networks"}},
        {"settings", {"Settings", "DesktopSettings"}, {"System"}},
        {"archiver", {"Utility", "Archiving"}, {"Utilities"}},
        {"player", {"AudioVideo", "Audio", "Player"}, {"Multimedia", "Music"}},
        {"movie", {"AudioVideo", "Video"}, {"Multimedia", "Video"}},
        {"chess", {"Game", "BoardGame"}, {"Games"}},
        {"ide", {"Development", "IDE"}, {"Development"}},
        {"atlas", {"Education", "Geography", "Maps"}, {"Travel"}},
        {"painter", {"Graphics", "RasterGraphics"}, {"Photos"}},
        {"money", {"Office", "Finance"}, {"Office", "News & Finance"}},
        {"Calculator", {}, {"Office"}},
        {"Weather", {}, {"Travel", "Weather"}},
        {"calculator", {}, {}},
        {"science", {"Science", "Math"}, {}},
    };
    for (const Case& c : cases) {
        const AppInfo app{"/p", c.baseName, c.baseName, c.categories};
        QStringList got;
        for (const AppCategory& cat : appCategories())
            if (belongsTo(app, cat)) got << cat.name;
        EXPECT_EQ(got, c.expected) << c.baseName.toStdString();
    }
    EXPECT_EQ(appCategories().size(), 15);
    EXPECT_EQ(folderIconChoices().size(), 28);
}

class SeedingTest : public StoreFixture {
protected:
    QList<AppInfo> apps{{"/apps/writer.desktop", "Writer", "writer", {"Office"}},
                        {"/apps/chess.desktop", "Chess", "chess", {"Game"}},
                        {"/apps/Weather.app", "Weather", "Weather", {}}};
    QStringList topNames() {
        QStringList out;
        for (const QVariant& v : store.favoriteFolders())
            out << nodeName(v.toMap());
        return out;
    }
};

TEST_F(SeedingTest, FirstRunSeedsCategoriesWithApplications) {
    prepareFavoriteFolders(store, apps, noTranslation);
    EXPECT_EQ(topNames(), (QStringList{"Office", "Games", "Travel", "Weather"}));
    EXPECT_EQ(store.favNode({2, 0}), leaf("/apps/Weather.app"));
    EXPECT_EQ(store.favNode({3, 0}), leaf("/apps/Weather.app"));
    EXPECT_EQ(stored(keys::seeded), QVariant(true));
    EXPECT_EQ(stored(keys::seededCategoryNames).toList().size(), 15);

    // A deleted category folder does not come back.
    store.removeFavNode({}, 1);
    prepareFavoriteFolders(store, apps, noTranslation);
    EXPECT_EQ(topNames(), (QStringList{"Office", "Travel", "Weather"}));
}

TEST_F(SeedingTest, NoApplicationsStillMarksSeeded) {
    prepareFavoriteFolders(store, {}, noTranslation);
    EXPECT_TRUE(store.favoriteFolders().isEmpty());
    EXPECT_EQ(stored(keys::seeded), QVariant(true));
    prepareFavoriteFolders(store, apps, noTranslation);
    EXPECT_TRUE(store.favoriteFolders().isEmpty());
}

// An existing user's folders (old format included) survive the first opening: the migration runs
// first and seeding only adds what is missing.
TEST_F(SeedingTest, FirstRunKeepsStoredFoldersAndSeesThemMigrated) {
    setStored(keys::folders,
              QVariantList{QVariantMap{{"name", "Mine"}, {"apps", QVariantList{"/apps/x.app"}}},
                           QVariantMap{{"name", "Игры"}, {"apps", QVariantList{}}}});
    const Translate ru = [](const QString& s) { return s == "Games" ? QString("Игры") : s; };
    prepareFavoriteFolders(store, apps, ru);
    EXPECT_EQ(topNames(), (QStringList{"Mine", "Игры", "Office", "Travel", "Weather"}));
    EXPECT_EQ(store.favNode({0, 0}), leaf("/apps/x.app"));
    // The user's folder named like a category's translation took its icon.
    EXPECT_EQ(store.favNode({1})->value("symbol"), "gamecontroller.fill");
}

TEST_F(SeedingTest, NewCategoryIsOfferedOnce) {
    setStored(keys::seeded, true);
    QVariantList names;
    for (const AppCategory& c : appCategories())
        if (c.name != "Weather") names << c.name;
    setStored(keys::seededCategoryNames, names);
    setStored(keys::folders, QVariantList{folder("Keep")});
    prepareFavoriteFolders(store, apps, noTranslation);
    EXPECT_EQ(topNames(), (QStringList{"Keep", "Weather"}));
    store.removeFavNode({}, 1);
    prepareFavoriteFolders(store, apps, noTranslation);
    EXPECT_EQ(topNames(), QStringList{"Keep"});
}

TEST_F(SeedingTest, IconPassOnlyReplacesDefaultSymbols) {
    setStored(keys::seeded, true);
    setStored(keys::folders, QVariantList{folder("Music"), folder("Music", {}, "star.fill"),
                                          folder("A", {folder("B", {folder("Travel")})}),
                                          QVariantMap{{"name", "Games"}, {"children", "bad"}}});
    assignCategoryIconsIfNeeded(store, noTranslation);
    EXPECT_EQ(store.favNode({0})->value("symbol"), "music.note");
    EXPECT_EQ(store.favNode({1})->value("symbol"), "star.fill");
    EXPECT_EQ(store.favNode({2})->value("symbol"), "folder.fill");
    EXPECT_EQ(store.favNode({2, 0, 0})->value("symbol"), "airplane");
    EXPECT_EQ(store.favNode({3})->value("children"), QVariant(QVariantList{}));
    EXPECT_EQ(store.favNode({3})->value("symbol"), "gamecontroller.fill");
    // Once only.
    store.setNodeSymbol({}, 0, "folder.fill");
    assignCategoryIconsIfNeeded(store, noTranslation);
    EXPECT_EQ(store.favNode({0})->value("symbol"), "folder.fill");
}

TEST(AppSourcesTest, UserFoldersFirstAndOurBundlesFolder) {
    const tovrika::platform::linux_backend::XdgApplications applications;
    const AppSources s = defaultAppSources(applications, "/opt/Tovrika/Tovrika.app");
    ASSERT_FALSE(s.desktopFolders.isEmpty());
    EXPECT_EQ(s.desktopFolders.first(),
              QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_EQ(s.bundleFolders, (QStringList{QDir::homePath() + "/Applications", "/opt/Tovrika"}));
    EXPECT_EQ(defaultAppSources(applications, "").bundleFolders,
              QStringList{QDir::homePath() + "/Applications"});
}

// The kept list: scanned once, rescanned off the main thread when a folder changes.
class CatalogCacheTest : public CatalogTest {
protected:
    tovrika::platform::sim::VirtualScheduler scheduler;
    AppSources current = sources();
    std::unique_ptr<AppCatalogCache> cache =
        std::make_unique<AppCatalogCache>(scheduler, applications, [this] { return current; });

    // The watcher's signal arrives through the event loop; the settle delay runs on the virtual clock.
    bool rescanned(int scansBefore) {
        if (!tovrika::test::waitFor([&] { return scheduler.pendingTimers() > 0; }, 30000)) return false;
        scheduler.advance(0.5);
        return tovrika::test::waitFor([&] { return cache->scans() > scansBefore; }, 30000);
    }
};

TEST_F(CatalogCacheTest, KeepsTheListUntilAFolderChanges) {
    writeEntry(tmp.filePath("system/editor.desktop"), entry("Editor"));
    EXPECT_EQ(names(cache->apps()), QStringList{"Editor"});
    EXPECT_EQ(cache->scans(), 1);

    // Copies of the kept list, with no disk work.
    EXPECT_EQ(names(cache->apps()), QStringList{"Editor"});
    EXPECT_EQ(cache->scans(), 1);

    int changed = 0;
    QObject::connect(cache.get(), &AppCatalogCache::changed, [&] { ++changed; });
    writeEntry(tmp.filePath("system/browser.desktop"), entry("Browser"));
    ASSERT_TRUE(rescanned(1));
    EXPECT_EQ(names(cache->apps()), (QStringList{"Browser", "Editor"}));
    EXPECT_EQ(cache->scans(), 2);
    EXPECT_EQ(changed, 1);
}

TEST_F(CatalogCacheTest, AFolderCreatedLaterIsSeen) {
    // "user" does not exist yet: its parent is watched in its place.
    writeEntry(tmp.filePath("system/editor.desktop"), entry("Editor"));
    ASSERT_EQ(names(cache->apps()), QStringList{"Editor"});
    writeEntry(tmp.filePath("user/notes.desktop"), entry("Notes"));
    ASSERT_TRUE(rescanned(1));
    EXPECT_EQ(names(cache->apps()), (QStringList{"Editor", "Notes"}));
    // The new folder is watched directly from then on.
    const int scans = cache->scans();
    QFile::remove(tmp.filePath("user/notes.desktop"));
    ASSERT_TRUE(rescanned(scans));
    EXPECT_EQ(names(cache->apps()), QStringList{"Editor"});
}

TEST_F(CatalogCacheTest, OtherSourcesScanAtOnce) {
    writeEntry(tmp.filePath("system/editor.desktop"),
               entry("Editor", "Name[de]=Bearbeiter\nName[ru]=Редактор\n"));
    EXPECT_EQ(names(cache->apps()), QStringList{"Bearbeiter"});
    current.locale = "ru_RU";
    EXPECT_EQ(names(cache->apps()), QStringList{"Редактор"});
    EXPECT_EQ(cache->scans(), 2);
}

TEST_F(CatalogCacheTest, ABurstOfChangesCostsOneScanAndDestructionDuringAScanIsSafe) {
    ASSERT_TRUE(cache->apps().isEmpty());
    for (int i = 0; i < 20; ++i)
        writeEntry(tmp.filePath(QString("system/app%1.desktop").arg(i)), entry(QString("App %1").arg(i)));
    ASSERT_TRUE(rescanned(1));
    EXPECT_EQ(cache->apps().size(), 20);
    EXPECT_EQ(cache->scans(), 2);

    cache->refresh();
    cache.reset(); // joins the worker; its queued result is dropped with the object
    QCoreApplication::processEvents();
}
