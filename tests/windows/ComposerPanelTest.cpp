// The composer's trigger, entry collection with groups, sizes and group changes by drops.
#include "windows/ComposerPanel.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "windows/ComposerGroups.h"
#include "windows/ThumbnailCard.h"
#include "windows/WindowsFixture.h"

#include <QToolButton>

#include <QMenu>

namespace tovrika::test {
namespace {

using Entry = ComposerPanel::Entry;

Entry entry(qint64 pid, const QString& bundleID) {
    Entry e;
    e.pid = pid;
    e.bundleID = bundleID;
    return e;
}

class ComposerPanelTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        for (auto [pid, id] : {std::pair{501, "com.example.a"},
                               {502, "com.example.b"},
                               {503, "com.example.c"},
                               {504, "com.example.d"}}) {
            launch(pid, id);
            const auto w = open(pid, QString(id).section('.', -1).toUpper(), {100, 100, 600, 400});
            windowsOf[pid] = w;
            cache(w);
        }
    }
    void TearDown() override {
        composer().stop();
        WindowsFixture::TearDown();
    }
    ComposerPanel& composer() { return composerPanel; }
    void cache(platform::WindowNumber w) {
        QImage image(380, 253, QImage::Format_RGB32);
        image.fill(Qt::gray);
        thumbnails.remember(image, w, "", "");
    }
    // The card kinds of a collection: "A" for a window card, "[B A]" for a group (members as shown).
    static QStringList shape(const QList<Entry>& entries) {
        QStringList out;
        for (const Entry& e : entries) {
            if (e.members.isEmpty()) {
                out << e.title;
                continue;
            }
            QStringList m;
            for (const Entry& x : e.members)
                m << x.title;
            out << "[" + m.join(' ') + "]";
        }
        return out;
    }
    QHash<qint64, platform::WindowNumber> windowsOf;

    TaskbarThumbnails thumbnails{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                 sim.scheduler, sim.processes,    sim.permissions};
    ComposerPanel composerPanel{settings,    thumbnails,       sim.workspace, sim.scheduler,
                                sim.screens, sim.processes,    sim.defaults,  sim.accessibility,
                                sim.pointer, sim.notifications};
};

TEST_F(ComposerPanelTest, LimitsAndHeights) {
    const std::pair<double, int> limits[] = {{1440, 5}, {1920, 8}, {2560, 10}, {100, 1}};
    for (auto [width, limit] : limits)
        EXPECT_EQ(ComposerPanel::limitFor(width), limit) << width;
    const std::pair<int, int> heights[] = {{0, 150}, {2, 312}, {3, 466}, {5, 466}};
    for (auto [members, height] : heights)
        EXPECT_EQ(ComposerPanel::cardHeight(members), height) << members;
}

TEST_F(ComposerPanelTest, RecentApplicationsFirstWithGroupsAtTheirLeadersPlace) {
    workspace().activate(501);
    composer().start();
    for (qint64 pid : {502, 503, 504})
        workspace().activate(pid); // d, c, b, a
    EXPECT_EQ(shape(composer().collectEntries(8)), (QStringList{"D", "C", "B", "A"}));
    EXPECT_EQ(shape(composer().collectEntries(2)), (QStringList{"D", "C"}));

    // [A, B]: shown once at A's place although B was used more recently; the last stored member on top.
    setComposerGroups(settings, {{"com.example.a", "com.example.b"}});
    EXPECT_EQ(shape(composer().collectEntries(8)), (QStringList{"D", "C", "[B A]"}));
}

TEST_F(ComposerPanelTest, GroupWithOneCardShowsNothing) {
    launch(505, "com.example.e");
    open(505, "E", {0, 0, 600, 400}); // no image, never shown before
    setComposerGroups(settings, {{"com.example.a", "com.example.e"}});
    workspace().activate(501);
    composer().start();
    EXPECT_EQ(shape(composer().collectEntries(8)), (QStringList{"B", "C", "D"}));
}

TEST_F(ComposerPanelTest, WindowCardsThenRememberedApplicationCards) {
    launch(505, "com.example.e");
    const auto e1 = open(505, "E1", {0, 0, 600, 400});
    const auto e2 = open(505, "E2", {0, 0, 600, 400});
    composer().start();
    workspace().activate(505);
    EXPECT_FALSE(shape(composer().collectEntries(8)).contains("E1")); // no image, no card
    cache(e1);
    cache(e2);
    EXPECT_EQ(shape(composer().collectEntries(8)).mid(0, 2), (QStringList{"E2", "E1"}));
    // Its windows gone (or without images): one application card, remembered from the last collection.
    windows().close(e1);
    windows().close(e2);
    const auto entries = composer().collectEntries(8);
    EXPECT_EQ(shape(entries).first(), "E2");
    EXPECT_FALSE(entries.first().win.has_value());
    // Its close button quits the application at once.
    composer().closeWindow(entries.first(), nullptr);
    EXPECT_FALSE(workspace().find(505));
}

TEST_F(ComposerPanelTest, MinimizeHidesAndKeepsTheApplicationOutUntilActivated) {
    composer().start();
    workspace().activate(501);
    const auto entries = composer().collectEntries(8);
    ASSERT_EQ(entries.first().pid, 501);
    composer().minimizeApp(entries.first(), nullptr);
    scheduler().runPending();
    EXPECT_TRUE(workspace().find(501)->hidden);
    EXPECT_FALSE(shape(composer().collectEntries(8)).contains("A"));
    workspace().activate(501);
    EXPECT_EQ(shape(composer().collectEntries(8)).first(), "A");
}

TEST_F(ComposerPanelTest, QuitApplicationsLeaveTheRecentList) {
    composer().start();
    workspace().activate(502);
    EXPECT_TRUE(composer().mruPids().contains(502));
    workspace().terminate(502);
    EXPECT_FALSE(composer().mruPids().contains(502));
    // A new program with the same process id starts with nothing of the old one's.
    launch(502, "com.example.reused");
    EXPECT_FALSE(shape(composer().collectEntries(8)).contains("B"));
}

TEST_F(ComposerPanelTest, MiddleOfTheBottomEdgeOpensAfterItsDelay) {
    composer().start();
    struct Case {
        QPointF at;
        bool opens;
    };
    const Case cases[] = {
        {{960, 1079}, true},  {{960, 1078}, true},   {{960, 1077}, false},
        {{400, 1079}, false}, {{1500, 1079}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        composer().mouseMoved(c.at);
        scheduler().advance(0.2);
        scheduler().advance(0.6);
        EXPECT_EQ(composer().isShown(), c.opens);
        composer().dismiss();
    }
    // Leaving within 0.18 s cancels.
    composer().mouseMoved({960, 1079});
    scheduler().advance(0.1);
    composer().mouseMoved({960, 780});
    scheduler().advance(1);
    EXPECT_FALSE(composer().isShown());
}

TEST_F(ComposerPanelTest, PanelSitsOnTheBarAndClosesAboveIt) {
    composer().start();
    const auto screen = world.windowSystem.screens->screens().first();
    // No bar: on the visible frame's bottom edge.
    composer().show(screen);
    ASSERT_TRUE(composer().isShown());
    EXPECT_EQ(composer().panelGlobalFrame(), QRectF(0, 1040 - 174, 1920, 174));

    auto bar = std::make_shared<RecordingTaskbarControl>();
    bar->topEdge = 996;
    composer().setTaskbar(bar.get());
    composer().show(screen);
    EXPECT_EQ(composer().panelGlobalFrame(), QRectF(0, 996 - 174, 1920, 174));
    setComposerGroups(settings, {{"com.example.a", "com.example.b"}});
    composer().show(screen);
    EXPECT_EQ(composer().panelGlobalFrame(), QRectF(0, 996 - 336, 1920, 336));
    composer().mouseMoved({960, 996 - 336 - 40});
    EXPECT_TRUE(composer().isShown());
    composer().draggingCard = true;
    composer().mouseMoved({960, 996 - 336 - 41});
    EXPECT_TRUE(composer().isShown());
    composer().draggingCard = false;
    composer().mouseMoved({960, 996 - 336 - 41});
    EXPECT_FALSE(composer().isShown());
}

// Cards stand on the panel's bottom margin: the pointer lights the card drawn under it.
TEST_F(ComposerPanelTest, HoverFollowsTheCardsAsDrawn) {
    composer().start();
    composer().show(world.windowSystem.screens->screens().first());
    ASSERT_FALSE(composer().cards().isEmpty());
    const QRectF frame = composer().panelGlobalFrame();
    ThumbnailCard* card = composer().cards().first();
    const QPoint local = card->mapTo(composer().panel(), QPoint(0, 0));
    ASSERT_NE(local.y(), int(frame.height()) - local.y() - card->height()); // the margins differ
    struct Case {
        QPointF inCard; // relative to the card's top-left corner
        bool hovering;
    };
    const Case cases[] = {{{10, 2}, true},
                          {{10, card->height() - 2.0}, true},
                          {{10, -2}, false},
                          {{10, card->height() + 2.0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inCard.y());
        composer().mouseMoved(frame.topLeft() + QPointF(local) + c.inCard);
        EXPECT_EQ(card->hovering(), c.hovering);
    }
}

// A primary screen away from the desktop's origin, a second one left of it: the pointer's screen.
TEST_F(ComposerPanelTest, OpensOnTheScreenUnderThePointer) {
    using platform::Screen;
    world.windowSystem.screens->setScreens(
        {Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    composer().start();
    struct Case {
        QPointF at;
        std::optional<QRectF> frame;
    };
    const Case cases[] = {
        {{2240, 1279}, QRectF(1280, 1240 - 174, 1920, 174)},
        {{2240, 1276}, std::nullopt},
        {{640, 1023}, QRectF(0, 1024 - 174, 1280, 174)},
        {{640, 1079}, std::nullopt}, // below the left screen: on no screen, so the primary's rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        composer().mouseMoved(c.at);
        scheduler().advance(0.8);
        ASSERT_EQ(composer().isShown(), c.frame.has_value());
        if (c.frame) {
            EXPECT_EQ(composer().panelGlobalFrame(), *c.frame);
        }
        composer().dismiss();
    }
}

TEST_F(ComposerPanelTest, DropsRegroup) {
    const Entry a = entry(501, "com.example.a"), b = entry(502, "com.example.b"),
                c = entry(503, "com.example.c");
    using Groups = ComposerGroupList;
    struct Case {
        const char* what;
        Groups before;
        QString payload;
        Entry target;
        Groups after;
    };
    const Case cases[] = {
        {"single onto single", {}, "com.example.a", b, {{"com.example.b", "com.example.a"}}},
        {"single onto member",
         {{"com.example.b", "com.example.a"}},
         "com.example.c",
         a,
         {{"com.example.b", "com.example.a", "com.example.c"}}},
        {"member onto member of its group",
         {{"com.example.b", "com.example.a", "com.example.c"}},
         "one:com.example.a",
         c,
         {{"com.example.b", "com.example.c", "com.example.a"}}},
        {"member onto another single",
         {{"com.example.b", "com.example.a"}},
         "one:com.example.a",
         c,
         {{"com.example.c", "com.example.a"}}},
        {"member onto itself",
         {{"com.example.b", "com.example.a"}},
         "one:com.example.a",
         a,
         {{"com.example.b", "com.example.a"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        setComposerGroups(settings, k.before);
        composer().dropOnCard(k.payload, k.target);
        EXPECT_EQ(composerGroups(settings), k.after);
    }
    struct Background {
        Groups before;
        Groups after;
    };
    const Background drops[] = {
        {{{"com.example.b", "com.example.a"}}, {}},
        {{{"com.example.b", "com.example.a", "com.example.c"}}, {{"com.example.b", "com.example.c"}}},
    };
    for (const Background& d : drops) {
        setComposerGroups(settings, d.before);
        composer().dropOnBackground("com.example.a");
        EXPECT_EQ(composerGroups(settings), d.after);
    }
}

TEST_F(ComposerPanelTest, GroupMenuNamesMembersAndUngroups) {
    setComposerGroups(settings, {{"com.example.a", "com.example.gone"}, {"com.example.a", "com.example.c"}});
    Entry group = entry(501, "com.example.a");
    group.groupIDs = QStringList{"com.example.a", "com.example.gone"};
    QWidget parent;
    QMenu* menu = composer().groupMenu(group, &parent);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts,
              (QStringList{"Take a out of the group", "Take com.example.gone out of the group", "Ungroup"}));
    EXPECT_TRUE(menu->actions()[1]->icon().isNull());
    menu->actions().last()->trigger();
    EXPECT_TRUE(composerGroups(settings).isEmpty()); // every group with the first identifier
    EXPECT_EQ(composer().groupMenu(Entry{}, &parent), nullptr);
}

TEST_F(ComposerPanelTest, CommitBringsTheGroupForwardLeaderLast) {
    composer().start();
    windows().setMinimized(windowsOf[501], true);
    workspace().hide(502);
    Entry member;
    member.pid = 501;
    member.win = TaskbarThumbnails::WindowEntry{true, windowsOf[501], "A", true};
    member.groupIDs = QStringList{"com.example.a", "com.example.b"};
    composer().commit(member);
    EXPECT_FALSE(workspace().find(502)->hidden);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 501);
    EXPECT_FALSE(windows().find(windowsOf[501])->element.minimized);
}

} // namespace
} // namespace tovrika::test
