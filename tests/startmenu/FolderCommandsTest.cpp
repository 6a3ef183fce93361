#include "startmenu/FolderCommands.h"
#include "StartMenuFixture.h"
#include "platform/Services.h"
#include "platform/sim/SimWindowSystem.h"

using namespace tovrika::startmenu;
using namespace tovrika::startmenu::test;

class FolderCommandsTest : public StoreFixture {
protected:
    std::optional<QString> answer;
    QStringList prompts;
    bool confirm = true;
    int refreshes = 0;
    int closes = 0;
    QStringList revealed;
    QList<AppInfo> installed{{"/apps/b.desktop", "B", "b", {"Office"}},
                             {"/apps/a.desktop", "A", "a", {"Office", "Game"}}};
    FolderCommands commands{store, hooks()};

    FolderCommandHooks hooks() {
        FolderCommandHooks h;
        h.promptFolderName = [this](const QString& initial) {
            prompts << initial;
            return answer;
        };
        h.confirmDelete = [this] { return confirm; };
        h.refreshStartMenu = [this] { ++refreshes; };
        h.closeStartMenu = [this] { ++closes; };
        h.allApplications = [this] { return installed; };
        h.reveal = [this](const QString& p) { revealed << p; };
        h.translate = [](const QString& s) { return s == "Music" ? QString("Музыка") : s; };
        return h;
    }
    QVariant forest() const { return stored(keys::folders); }
};

TEST_F(FolderCommandsTest, RenameTrimsAndRefusesBlank) {
    struct Case {
        std::optional<QString> answer;
        QString path;
        QString expectedName;
        int refreshes;
    };
    const Case cases[] = {
        {QString("  New name \n"), "0/0", "New name", 1},
        {QString("   "), "0/0", "Sub", 0},
        {std::nullopt, "0/0", "Sub", 0},
        {QString("X"), "0/1", "Sub", 0}, // a leaf is no folder
        {QString("X"), "0/9", "Sub", 0},
    };
    for (const Case& c : cases) {
        setStored(keys::folders, QVariantList{folder("Top", {folder("Sub"), leaf("/a.app")})});
        answer = c.answer;
        refreshes = 0;
        commands.renameFavFolder(c.path);
        EXPECT_EQ(nodeName(*store.favNode({0, 0})), c.expectedName) << c.path.toStdString();
        EXPECT_EQ(refreshes, c.refreshes);
    }
    commands.renameFavFolder(QVariant(3LL));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(FolderCommandsTest, RenameOffersTheTranslatedNameAndStoresWhatWasEntered) {
    setStored(keys::folders, QVariantList{folder("Music")});
    answer = QString("Музыка");
    commands.renameFavFolder("0");
    EXPECT_EQ(prompts, QStringList{"Музыка"});
    EXPECT_EQ(nodeName(*store.favNode({0})), "Музыка");
}

TEST_F(FolderCommandsTest, NewSubfolderAndIcon) {
    setStored(keys::folders, QVariantList{folder("Top", {leaf("/a.app")})});
    answer = QString(" Inner ");
    commands.newSubfolderInFolder("0");
    EXPECT_EQ(prompts, QStringList{"New folder"});
    commands.chooseFolderIcon(QVariantMap{{"path", "0/1"}, {"symbol", "bolt.fill"}});
    commands.chooseFolderIcon(QVariantMap{{"path", "0"}, {"symbol", 5LL}});
    commands.chooseFolderIcon(QVariantMap{{"path", "0/0"}, {"symbol", "star.fill"}}); // a leaf
    EXPECT_EQ(forest(),
              QVariant(QVariantList{folder("Top", {leaf("/a.app"), folder("Inner", {}, "bolt.fill")})}));
}

TEST_F(FolderCommandsTest, PresetFolderGoesToTheTopLevelEveryTime) {
    setStored(keys::folders, QVariantList{folder("Top", {folder("Sub")})});
    commands.createPresetFolder("Office");
    commands.createPresetFolder("Office");
    commands.createPresetFolder("Weather");
    commands.createPresetFolder("No such");
    const QVariantMap office =
        folder("Office", {leaf("/apps/b.desktop"), leaf("/apps/a.desktop")}, "doc.text.fill");
    EXPECT_EQ(forest(), QVariant(QVariantList{folder("Top", {folder("Sub")}), office, office,
                                              folder("Weather", {}, "cloud.sun.fill")}));
    EXPECT_EQ(refreshes, 3);
}

TEST_F(FolderCommandsTest, DeleteMovesApplicationsToFavoritesOnce) {
    const QString real = makeDir("Real.app");
    const QString link = makeLink(real, "Link.app");
    setStored(keys::favorites, QVariantList{"/fav.app"});
    setStored(keys::folders,
              QVariantList{folder("Keep", {leaf("/x.app")}),
                           folder("Gone", {leaf("/x.app"), folder("Sub", {leaf(real), leaf("/fav.app")}),
                                           leaf(link), leaf("/y.app")})});
    confirm = false;
    commands.deleteFavFolder("1");
    EXPECT_EQ(store.favoriteFolders().size(), 2);
    confirm = true;
    commands.deleteFavFolder("1");
    EXPECT_EQ(forest(), QVariant(QVariantList{folder("Keep", {leaf("/x.app")})}));
    EXPECT_EQ(store.startFavoritePaths(), (QStringList{"/fav.app", "/x.app", real, "/y.app"}));
}

TEST_F(FolderCommandsTest, AddToFolderMovesTheApplication) {
    // Folder F holds A, B and subfolder C; G is another folder holding A too.
    const QVariantList start{folder("F", {leaf("/A.app"), leaf("/B.app"), folder("C")}),
                             folder("G", {leaf("/A.app")})};
    struct Case {
        QString target;
        QVariantList expected;
    };
    const Case cases[] = {
        {"0/2", {folder("F", {leaf("/B.app"), folder("C", {leaf("/A.app")})}), folder("G")}},
        {"0", {folder("F", {leaf("/B.app"), folder("C"), leaf("/A.app")}), folder("G")}},
        {"1", {folder("F", {leaf("/B.app"), folder("C")}), folder("G", {leaf("/A.app")})}},
        {"0/0", start}, // a leaf: nothing changes
    };
    for (const Case& c : cases) {
        setStored(keys::folders, start);
        setStored(keys::favorites, QVariantList{"/A.app", "/Z.app"});
        commands.addAppToFolder(QVariantMap{{"path", "/A.app"}, {"folder", c.target}});
        EXPECT_EQ(forest(), QVariant(c.expected)) << c.target.toStdString();
        const QStringList favs =
            c.expected == start ? QStringList{"/A.app", "/Z.app"} : QStringList{"/Z.app"};
        EXPECT_EQ(store.startFavoritePaths(), favs) << c.target.toStdString();
    }
}

// Removing A from the top level shifts folder indices; the target must still be the folder the
// menu named.
TEST_F(FolderCommandsTest, AddToFolderSurvivesTheIndexShift) {
    setStored(keys::folders,
              QVariantList{leaf("/A.app"), folder("X"), folder("Y", {leaf("/A.app"), folder("Z")})});
    commands.addAppToFolder(QVariantMap{{"path", "/A.app"}, {"folder", "2/1"}});
    EXPECT_EQ(forest(), QVariant(QVariantList{folder("X"), folder("Y", {folder("Z", {leaf("/A.app")})})}));
}

TEST_F(FolderCommandsTest, NewFolderWithApp) {
    setStored(keys::favorites, QVariantList{"/A.app"});
    setStored(keys::folders, QVariantList{folder("F", {leaf("/A.app")})});
    answer = std::nullopt;
    commands.newFolderWithApp("/A.app");
    EXPECT_EQ(store.favoriteFolders().size(), 1);
    answer = QString("Work");
    commands.newFolderWithApp("/A.app");
    EXPECT_EQ(forest(), QVariant(QVariantList{folder("F"), folder("Work", {leaf("/A.app")})}));
    EXPECT_TRUE(store.startFavoritePaths().isEmpty());
}

TEST_F(FolderCommandsTest, FolderMenuEntriesIndentByDepth) {
    const Forest f{folder("A", {leaf("/x.app"), folder("B", {folder("B1")})}), leaf("/y.app"),
                   folder("Music")};
    const auto entries =
        folderMenuEntries(f, "/app", [](const QString& s) { return s == "Music" ? "Музыка" : s; });
    QStringList titles, paths;
    for (const auto& e : entries) {
        titles << e.title;
        paths << e.represented.value("folder").toString();
        EXPECT_EQ(e.represented.value("path"), "/app");
    }
    EXPECT_EQ(titles, (QStringList{"A", "   B", "      B1", "Музыка"}));
    EXPECT_EQ(paths, (QStringList{"0", "0/1", "0/1/0", "2"}));
}

TEST_F(FolderCommandsTest, NewDirectoryTakesTheNextFreeNumber) {
    const QString dir = makeDir("docs");
    struct Case {
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {{{}, "New folder"},
                          {{"New folder"}, "New folder 2"},
                          {{"New folder", "New folder 2"}, "New folder 3"},
                          {{"New folder", "New folder 3"}, "New folder 2"}};
    for (const Case& c : cases) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const QString& e : c.existing)
            QDir(dir).mkdir(e);
        revealed.clear();
        EXPECT_EQ(commands.ctxNewFolder(dir), dir + "/" + c.expected);
        EXPECT_TRUE(QFileInfo(dir + "/" + c.expected).isDir());
        EXPECT_EQ(revealed, QStringList{dir + "/" + c.expected});
    }
    // A plain file of that name counts as taken too.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QFile(dir + "/New folder").open(QIODevice::WriteOnly);
    EXPECT_EQ(commands.ctxNewFolder(dir), dir + "/New folder 2");
}

TEST_F(FolderCommandsTest, FailedNewDirectoryRevealsNothing) {
    revealed.clear();
    closes = 0;
    EXPECT_FALSE(commands.ctxNewFolder(tmp.filePath("missing/parent")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("missing")));
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(commands.ctxNewFolder(QVariant(1LL)));
    EXPECT_EQ(closes, 1);
    const QString locked = makeDir("locked");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(locked).isWritable()) GTEST_SKIP() << "running as root";
    EXPECT_FALSE(commands.ctxNewFolder(locked));
    EXPECT_TRUE(revealed.isEmpty());
}

// Without a reveal hook of its own the command goes to the installed file manager service.
TEST_F(FolderCommandsTest, NewDirectoryIsShownByTheFileManagerOnlyWhenCreated) {
    auto fm = std::make_shared<tovrika::platform::sim::SimFileManager>();
    tovrika::platform::install<tovrika::platform::FileManager>(fm);
    FolderCommandHooks h = hooks();
    h.reveal = revealInFileManager(fm.get());
    FolderCommands viaService{store, h};
    const QString dir = makeDir("desk");
    EXPECT_FALSE(viaService.ctxNewFolder(tmp.filePath("nowhere/deeper")));
    EXPECT_TRUE(fm->requests.isEmpty());
    ASSERT_TRUE(viaService.ctxNewFolder(dir));
    ASSERT_EQ(fm->requests.size(), 1);
    EXPECT_EQ(fm->requests[0].method, "reveal");
    EXPECT_EQ(fm->requests[0].paths, QStringList{dir + "/New folder"});
    tovrika::platform::services().clear();
}
