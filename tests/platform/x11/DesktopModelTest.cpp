// The desktop model fed a made-up stream of window-manager facts: what it lists, and how often it
// reads a process.
#include "platform/x11/DesktopModel.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tovrika::platform::x11;

namespace {

ClientWindow win(quint32 id, qint64 pid, int layer = normalLayer) {
    ClientWindow w;
    w.id = id;
    w.pid = pid;
    w.layer = layer;
    w.title = QString("w%1").arg(id);
    return w;
}

class DesktopModelTest : public ::testing::Test {
protected:
    DesktopModel model{[this](qint64 pid) {
        reads[pid]++;
        return ProcessFacts{QString("/usr/bin/p%1").arg(pid), QString("p%1").arg(pid), {}, {}};
    }};
    QMap<qint64, int> reads;

    // What the X side does for a new list: the windows it did not know are read and handed over.
    void list(std::vector<quint32> bottomToTop, const QMap<quint32, ClientWindow>& facts) {
        for (quint32 id : model.setStacking(bottomToTop))
            model.updateWindow(facts.value(id, win(id, 0)));
    }
    std::vector<quint32> order() const {
        std::vector<quint32> out;
        for (const auto& w : model.windows())
            out.push_back(w.id);
        return out;
    }
};

TEST_F(DesktopModelTest, OrdersFrontToBackWithHigherLayersInFront) {
    list({1, 2, 3, 4},
         {{1, win(1, 10, dockLayer)}, {2, win(2, 10)}, {3, win(3, 11, desktopLayer)}, {4, win(4, 11)}});
    EXPECT_EQ(order(), (std::vector<quint32>{1, 4, 2, 3}));
    model.setStacking({1, 4, 3, 2}); // a restack reads nothing new
    EXPECT_EQ(order(), (std::vector<quint32>{1, 2, 4, 3}));
}

TEST_F(DesktopModelTest, TheWindowAtAPointIsTheOneTheManagerStacksInFront) {
    auto shown = [](quint32 id, int layer, QRect frame, bool minimized = false) {
        ClientWindow w = win(id, 10, layer);
        w.frame = frame;
        w.viewable = true;
        w.minimized = minimized;
        return w;
    };
    // A dock the manager took for a normal window, and a maximized window stacked above it.
    list({1, 2, 3, 4}, {{1, shown(1, desktopLayer, {0, 0, 1280, 800})},
                        {2, shown(2, dockLayer, {0, 0, 1280, 65})},
                        {3, shown(3, normalLayer, {0, 0, 1280, 760})},
                        {4, shown(4, normalLayer, {600, 300, 100, 100}, true)}});
    const struct {
        QPoint at;
        quint32 window;
    } cases[] = {{{60, 8}, 3}, {{640, 770}, 1}, {{650, 350}, 3}, {{1280, 8}, 0}};
    for (const auto& c : cases) {
        const ClientWindow* w = model.windowAt(c.at);
        EXPECT_EQ(w ? w->id : 0, c.window) << c.at.x() << "," << c.at.y();
    }
    // Raised above the maximized window, the dock is the one there.
    model.setStacking({1, 3, 4, 2});
    ASSERT_TRUE(model.windowAt({60, 8}));
    EXPECT_EQ(model.windowAt({60, 8})->id, 2u);
    EXPECT_EQ(model.windowAt({60, 100})->id, 3u);
}

TEST_F(DesktopModelTest, AProcessIsReadOnceWhileItOwnsWindowsAndForgottenAfter) {
    list({1, 2}, {{1, win(1, 10)}, {2, win(2, 10)}});
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(model.process(10).name, "p10");
    EXPECT_EQ(reads.value(10), 1);
    list({2}, {});
    EXPECT_TRUE(model.process(10).name == "p10");
    EXPECT_EQ(reads.value(10), 1) << "one window still owned";
    list({}, {});
    EXPECT_FALSE(model.knowsProcess(10));
    // The number comes back as another program: it is read afresh.
    list({7}, {{7, win(7, 10)}});
    model.process(10);
    EXPECT_EQ(reads.value(10), 2);
}

TEST_F(DesktopModelTest, AWindowThatChangesOwnerMovesItsFacts) {
    list({1}, {{1, win(1, 10)}});
    model.process(10);
    model.updateWindow(win(1, 11));
    EXPECT_FALSE(model.knowsProcess(10));
    model.process(11);
    EXPECT_EQ(reads.value(11), 1);
}

TEST_F(DesktopModelTest, OnlyWhatAnApplicationListShowsMovesItsGeneration) {
    list({1, 2}, {{1, win(1, 10)}, {2, win(2, 11)}});
    struct Case {
        const char* name;
        std::function<void()> change;
        bool moves;
    };
    const Case cases[] = {
        {"title",
         [&] {
             auto w = *model.window(1);
             w.title = "new";
             model.updateWindow(w);
         },
         false},
        {"frame",
         [&] {
             auto w = *model.window(1);
             w.frame = QRect(5, 5, 9, 9);
             model.updateWindow(w);
         },
         false},
        {"restack",
         [&] {
             model.setStacking({2, 1});
         },
         false},
        {"minimised",
         [&] {
             auto w = *model.window(1);
             w.minimized = true;
             model.updateWindow(w);
         },
         true},
        {"skips the taskbar",
         [&] {
             auto w = *model.window(2);
             w.skipTaskbar = true;
             model.updateWindow(w);
         },
         true},
        {"active window", [&] { model.setActiveWindow(2); }, true},
        {"same active window", [&] { model.setActiveWindow(2); }, false},
        {"window closed", [&] { model.setStacking({1}); }, true},
        {"window opened",
         [&] {
             list({1, 3}, {{3, win(3, 12)}});
         },
         true},
        {"unlisted window's facts", [&] { model.updateWindow(win(99, 13)); }, false},
    };
    for (const Case& c : cases) {
        const quint64 before = model.applicationsGeneration();
        c.change();
        EXPECT_EQ(model.applicationsGeneration() != before, c.moves) << c.name;
    }
    EXPECT_EQ(model.window(99), nullptr);
}

TEST_F(DesktopModelTest, WindowsWithoutAProcessAreGroupedByLeaderThenClass) {
    auto pidless = [](quint32 id, quint32 leader, const QString& cls) {
        ClientWindow w = win(id, 0);
        w.leader = leader;
        w.wmClass = cls;
        return w;
    };
    list({1, 2, 3, 4, 5, 6, 7}, {{1, pidless(1, 100, "A")},
                                 {2, pidless(2, 100, "B")},
                                 {3, pidless(3, 0, "A")},
                                 {4, pidless(4, 0, "A")},
                                 {5, pidless(5, 0, "")},
                                 {6, pidless(6, 0, "")},
                                 {7, [&] {
                                      ClientWindow w = win(7, 10);
                                      w.leader = 100;
                                      return w;
                                  }()}});
    auto owner = [&](quint32 id) { return model.window(id)->pid; };
    const struct {
        const char* what;
        quint32 a, b;
        bool together;
    } cases[] = {
        {"one leader, whatever the class", 1, 2, true}, {"one class, no leader", 3, 4, true},
        {"a leader before the class", 1, 3, false},     {"neither: each alone", 5, 6, false},
        {"a pid before the leader", 7, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(owner(c.a) == owner(c.b), c.together) << c.what;
    EXPECT_EQ(owner(7), 10);
    for (quint32 id : {1, 3, 5, 6}) {
        EXPECT_TRUE(DesktopModel::isWindowGroup(owner(id))) << id;
        EXPECT_TRUE(model.process(owner(id)).executablePath.isEmpty());
    }
    EXPECT_EQ(reads.size(), 0) << "a group has no process to read";

    // A window that names its process later leaves its group; the group goes with its last window
    // and its number is not given to the next group of that class.
    const qint64 classGroup = owner(3);
    model.updateWindow(win(3, 11));
    EXPECT_EQ(owner(3), 11);
    EXPECT_EQ(owner(4), classGroup);
    list({1, 2, 3, 5, 6, 7}, {});
    list({1, 2, 3, 5, 6, 7, 8}, {{8, pidless(8, 0, "A")}});
    EXPECT_TRUE(DesktopModel::isWindowGroup(owner(8)));
    EXPECT_NE(owner(8), classGroup);
}

TEST_F(DesktopModelTest, FramesLeadToTheirClientsUntilTheClientGoes) {
    ClientWindow w = win(1, 10);
    w.parent = 500;
    list({1}, {{1, w}});
    EXPECT_EQ(model.clientOfFrame(500), 1u);
    w.parent = 600; // reparented
    model.updateWindow(w);
    EXPECT_EQ(model.clientOfFrame(500), 0u);
    EXPECT_EQ(model.clientOfFrame(600), 1u);
    model.setStacking({});
    EXPECT_EQ(model.clientOfFrame(600), 0u);
    EXPECT_FALSE(model.contains(1));
}

// A window destroyed and another given its id before the list is read again: the list never
// misses the id, yet the second window is new, read whole, and its process is another.
TEST_F(DesktopModelTest, AnIdTakenByANewWindowIsReadAsNew) {
    ClientWindow old = win(7, 10);
    old.parent = 500;
    list({3, 7}, {{7, old}});
    model.process(10);
    ASSERT_TRUE(model.knowsProcess(10));
    model.forgetWindow(7);
    EXPECT_FALSE(model.contains(7));
    EXPECT_EQ(model.clientOfFrame(500), 0u);
    EXPECT_FALSE(model.knowsProcess(10)) << "its only window is gone";
    EXPECT_EQ(order(), std::vector<quint32>({3}));
    ClientWindow next = win(7, 20);
    next.title = "next";
    list({3, 7}, {{7, next}});
    ASSERT_TRUE(model.window(7));
    EXPECT_EQ(model.window(7)->title, "next");
    EXPECT_EQ(model.window(7)->pid, 20);
    EXPECT_EQ(order(), std::vector<quint32>({7, 3}));
    model.forgetWindow(99); // never known
    EXPECT_TRUE(model.contains(7));
}

} // namespace
