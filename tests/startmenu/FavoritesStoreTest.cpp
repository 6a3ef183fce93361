#include "StartMenuFixture.h"

using namespace tovrika::startmenu;
using namespace tovrika::startmenu::test;

TEST(FavPathTest, StringAndIntsConvert) {
    struct Case {
        QString text;
        FavPath ints;
    };
    const Case cases[] = {{"", {}},   {"/", {}},         {"1//x/3", {1, 3}}, {"0/2/1", {0, 2, 1}},
                          {"7", {7}}, {"2/-1", {2, -1}}, {"1.5/2", {2}}};
    for (const Case& c : cases)
        EXPECT_EQ(favPathInts(c.text), c.ints) << c.text.toStdString();
    EXPECT_EQ(favPathString({}), "");
    EXPECT_EQ(favPathString({0, 2, 1}), "0/2/1");
}

using StoreTest = StoreFixture;

TEST_F(StoreTest, FavoritesDefaultOnlyWhenAbsentOrUnreadable) {
    EXPECT_EQ(store.startFavoritePaths(), QStringList{"/opt/Tovrika/Tovrika.app"});
    setStored(keys::favorites, QVariantList{});
    EXPECT_TRUE(store.startFavoritePaths().isEmpty());
    setStored(keys::favorites, QVariantList{"/a.app", 3LL});
    EXPECT_EQ(store.startFavoritePaths(), QStringList{"/opt/Tovrika/Tovrika.app"});
    setStored(keys::favorites, "/a.app");
    EXPECT_EQ(store.startFavoritePaths(), QStringList{"/opt/Tovrika/Tovrika.app"});
}

TEST_F(StoreTest, ChangeWhileAbsentStoresTheDefaultWithIt) {
    store.updateFavorites([](QStringList& l) { l << "/b.app"; });
    EXPECT_EQ(stored(keys::favorites), QVariant(QVariantList{"/opt/Tovrika/Tovrika.app", "/b.app"}));
}

TEST_F(StoreTest, FavNodeWalksThePath) {
    setStored(keys::folders,
              QVariantList{folder("A"), folder("B", {leaf("/x.app"), folder("B1")}), folder("C")});
    EXPECT_FALSE(store.favNode({}));
    EXPECT_FALSE(store.favNode({5}));
    EXPECT_FALSE(store.favNode({-1}));
    EXPECT_FALSE(store.favNode({1, 2}));
    EXPECT_EQ(store.favNode({1, 0}), leaf("/x.app"));
    EXPECT_EQ(nodeName(*store.favNode({1, 1})), "B1");
}

// One malformed element must cost only itself: the folders around it survive a read and a change.
TEST_F(StoreTest, BadElementsAreSkippedNotTheWholeForest) {
    setStored(keys::folders, QVariantList{folder("A"), "garbage", 42LL,
                                          folder("B", {leaf("/x.app"), "bad child", folder("B1")})});
    const Forest read = store.favoriteFolders();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(nodeName(read[0].toMap()), "A");
    EXPECT_EQ(childrenOf(read[1].toMap()).size(), 2);

    store.appendSubfolder({0}, "A1");
    const Forest after = forestFrom(stored(keys::folders));
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(nodeName(childrenOf(after[0].toMap())[0].toMap()), "A1");
    EXPECT_EQ(childrenOf(after[1].toMap()).size(), 2);
    EXPECT_EQ(nodeName(childrenOf(after[1].toMap())[1].toMap()), "B1");
}

TEST_F(StoreTest, WrongTypedForestReadsEmpty) {
    for (const QVariant& v : {QVariant("x"), QVariant(3LL), QVariant(QVariantMap{{"name", "A"}})}) {
        setStored(keys::folders, v);
        EXPECT_TRUE(store.favoriteFolders().isEmpty());
    }
}

TEST_F(StoreTest, MutationsAtPaths) {
    const QVariantList start{folder("A", {leaf("/a.app"), folder("A1")}), folder("B")};
    struct Case {
        const char* what;
        std::function<void(FavoritesStore&)> op;
        QVariantList expected;
    };
    const Case cases[] = {
        {"remove top", [](FavoritesStore& s) { s.removeFavNode({}, 1); }, {start[0]}},
        {"remove nested",
         [](FavoritesStore& s) { s.removeFavNode({0}, 0); },
         {folder("A", {folder("A1")}), folder("B")}},
        {"remove out of range", [](FavoritesStore& s) { s.removeFavNode({0}, 2); }, start},
        {"rename nested",
         [](FavoritesStore& s) { s.renameNode({0}, 1, "Z"); },
         {folder("A", {leaf("/a.app"), folder("Z")}), folder("B")}},
        {"symbol",
         [](FavoritesStore& s) { s.setNodeSymbol({}, 1, "star.fill"); },
         {start[0], folder("B", {}, "star.fill")}},
        {"subfolder deep",
         [](FavoritesStore& s) {
             s.appendSubfolder({0, 1}, "N");
         },
         {folder("A", {leaf("/a.app"), folder("A1", {folder("N")})}), folder("B")}},
        {"stale path",
         [](FavoritesStore& s) {
             s.appendSubfolder({4, 0}, "N");
         },
         start},
        {"append app",
         [](FavoritesStore& s) { s.appendApp({1}, "/b.app"); },
         {start[0], folder("B", {leaf("/b.app")})}},
        {"append app twice", [](FavoritesStore& s) { s.appendApp({0}, "/a.app"); }, start},
    };
    for (const Case& c : cases) {
        setStored(keys::folders, start);
        c.op(store);
        EXPECT_EQ(stored(keys::folders), QVariant(c.expected)) << c.what;
    }
}

TEST_F(StoreTest, IdentityFollowsSymbolicLinks) {
    const QString real = makeDir("Apps/Real.app");
    const QString link = makeLink(real, "Link.app");
    setStored(keys::favorites, QVariantList{link});
    EXPECT_TRUE(store.isFavorite(real));
    setStored(keys::favorites, QVariantList{});
    setStored(keys::folders, QVariantList{folder("F", {folder("G", {leaf(real)})})});
    EXPECT_TRUE(store.isFavorite(link));
    EXPECT_FALSE(store.isFavorite(tmp.filePath("Other.app")));

    store.appendApp({0, 0}, link);
    EXPECT_EQ(childrenOf(store.favNode({0, 0}).value()).size(), 1);
    EXPECT_EQ(removeAppFromForest(resolvedPath(link), store.favoriteFolders()),
              (Forest{folder("F", {folder("G")})}));
}

TEST_F(StoreTest, MigrationConvertsOldFoldersOnce) {
    QVariantMap old{
        {"name", "Old"}, {"apps", QVariantList{"/a.app"}}, {"children", QVariantList{leaf("/b.app")}}};
    QVariantMap own{{"name", "Own"}, {"symbol", "star.fill"}, {"apps", QVariantList{"/c.app"}}};
    QVariantMap oddApps{{"name", "Odd"}, {"apps", "not a list"}};
    setStored(keys::folders, QVariantList{old, leaf("/d.app"), own, oddApps});
    store.migrateFavFoldersIfNeeded();
    const QVariantList expected{folder("Old", {leaf("/a.app"), leaf("/b.app")}), leaf("/d.app"),
                                folder("Own", {leaf("/c.app")}, "star.fill"),
                                QVariantMap{{"name", "Odd"},
                                            {"apps", "not a list"},
                                            {"children", QVariantList{}},
                                            {"symbol", "folder.fill"}}};
    EXPECT_EQ(stored(keys::folders), QVariant(expected));
    EXPECT_EQ(stored(keys::migrated), QVariant(true));

    setStored(keys::folders, QVariantList{old});
    store.migrateFavFoldersIfNeeded();
    EXPECT_EQ(stored(keys::folders), QVariant(QVariantList{old}));
}

// The menu shows only favourites whose application is present; the others keep their slots.
TEST_F(StoreTest, ReorderKeepsFavoritesNotShown) {
    struct Case {
        QStringList stored;
        QStringList shown;
        QStringList expected;
    };
    const Case cases[] = {
        {{"/a", "/gone", "/b", "/c"}, {"/c", "/a", "/b"}, {"/c", "/gone", "/a", "/b"}},
        {{"/gone1", "/a", "/b", "/gone2"}, {"/b", "/a"}, {"/gone1", "/b", "/a", "/gone2"}},
        {{"/a", "/b"}, {"/b", "/a"}, {"/b", "/a"}},
        {{"/a"}, {"/a", "/new"}, {"/a", "/new"}},
    };
    for (const Case& c : cases) {
        setStored(keys::favorites, QVariantList(c.stored.begin(), c.stored.end()));
        store.reorderFavorites(c.shown);
        EXPECT_EQ(store.startFavoritePaths(), c.expected) << c.stored.join(',').toStdString();
    }
}
