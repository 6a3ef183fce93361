#include "windows/ComposerGroups.h"
#include "app/Settings.h"
#include "platform/NotificationCenter.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class ComposerGroupsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        token = world.notifications->addObserver(Settings::changedNotification,
                                                 [this](const QVariantMap&) { ++posts; });
    }
    void store(const QString& key, const QVariant& v) { world.defaults->set(key, v); }
    int posts = 0;
    platform::ObserverToken token = 0;
    Settings settings{*world.defaults, *world.notifications};
};

TEST_F(ComposerGroupsTest, ComposerGroupsNormaliseOnWrite) {
    setComposerGroups(settings, {{"a", "a", "b"}, {"c"}, {"d", "e", "d"}});
    EXPECT_EQ(composerGroups(settings), (ComposerGroupList{{"a", "b"}, {"d", "e"}}));
    store("composerGroups", QVariantList{QVariantList{QString("a"), QString("b")}, QString("x")});
    EXPECT_TRUE(composerGroups(settings).isEmpty());
}

TEST_F(ComposerGroupsTest, ComposerGroupMergeRemoveAndDissolve) {
    struct Case {
        ComposerGroupList before;
        QString dropped, target;
        ComposerGroupList after;
    } cases[] = {
        {{{"a", "b"}, {"c", "d"}, {"e", "f"}}, "c", "e", {{"a", "b"}, {"e", "f", "c", "d"}}},
        {{{"a", "b"}}, "x", "y", {{"a", "b"}, {"y", "x"}}},
        {{{"p", "q"}, {"a", "b", "c"}, {"r", "s"}}, "a", "b", {{"p", "q"}, {"r", "s"}, {"a", "b", "c"}}},
        {{{"a", "b"}}, "x", "a", {{"a", "b", "x"}}},
    };
    for (const auto& c : cases) {
        setComposerGroups(settings, c.before);
        composerGroupMerge(settings, c.dropped, c.target);
        EXPECT_EQ(composerGroups(settings), c.after)
            << c.dropped.toStdString() << "->" << c.target.toStdString();
    }
    int before = posts;
    composerGroupMerge(settings, "a", "a");
    EXPECT_EQ(posts, before);

    setComposerGroups(settings, {{"a", "b"}, {"a", "c", "d"}, {"e", "f"}});
    composerGroupRemove(settings, "a");
    EXPECT_EQ(composerGroups(settings), (ComposerGroupList{{"c", "d"}, {"e", "f"}}));
    composerGroupDissolve(settings, "d");
    EXPECT_EQ(composerGroups(settings), (ComposerGroupList{{"e", "f"}}));
}

} // namespace
} // namespace tovrika::test
