// The folder peek's gestures on the simulated pointer, elements and clock, with a panel that only
// keeps its frame.
#include "desktop/FolderPeek.h"
#include "platform/Event.h"
#include "platform/Paths.h"
#include "platform/sim/SimUiElements.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace tovrika::test {
namespace {

using platform::EventFlags::Command;
using platform::EventFlags::Shift;

class FramePanel : public PeekPanelView {
public:
    void update(const QString& name, const QStringList& e, Select select) override {
        folderName = name;
        entries = e;
        onSelect = std::move(select);
        size_ = contentSize(int(e.size()));
        ++updates;
    }
    QSizeF size() const override { return size_; }
    void setOrigin(const QPointF& global) override { origin_ = global; }
    QPointF origin() const override { return origin_; }
    void orderFront() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }

    QString folderName;
    QStringList entries;
    Select onSelect;
    int updates = 0;
    bool visible = false;

private:
    QSizeF size_;
    QPointF origin_;
};

class FramePanels : public PeekPanels {
public:
    std::unique_ptr<PeekPanelView> make() override {
        auto p = std::make_unique<FramePanel>();
        last = p.get();
        ++made;
        return p;
    }
    FramePanel* last = nullptr;
    int made = 0;
};

class FolderPeekTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        root = platform::Paths::home() + "/peek";
        QDir(root).removeRecursively();
        for (const char* d : {"A", "A/sub", "B", "C", "Big", "C/Tool.app", "Deep"})
            ASSERT_TRUE(QDir().mkpath(root + '/' + d));
        for (const char* f : {"A/b.txt", "A/a.txt", "file.txt"}) {
            QFile file(root + '/' + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        platform::services().install<platform::UiElements>(elements);
        // Elements in Qt coordinates (y down) on the 1920 × 1080 screen.
        folderA = add(root + "/A", {300, 500, 80, 90});
        elements->add(
            {folderA, std::nullopt, QRectF(320, 510, 40, 40), QRectF(320, 510, 40, 40)}); // its image
        add(root + "/B", {800, 500, 80, 90});
        add(root + "/file.txt", {1000, 500, 80, 90});
        add(root + "/Big", {1200, 300, 400, 300});
        const auto c = add(root + "/C", {100, 800, 80, 90});
        elements->add(
            {c, "file://" + root + "/C/Tool.app", QRectF(110, 810, 60, 60), QRectF(110, 810, 60, 60)});
        // A folder five parents above the element under the point, and one six above.
        std::optional<platform::UiElementRef> parent = add(root + "/Deep", {}, QRectF(1500, 800, 60, 60));
        for (int i = 0; i < 5; ++i)
            parent = elements->add(
                {parent, std::nullopt, std::nullopt, i == 4 ? QRectF(1500, 900, 20, 20) : QRectF()});
        elements->add({parent, std::nullopt, std::nullopt, QRectF(1500, 950, 20, 20)});
        pointer().interval = 0.5;
        peek().start();
    }
    void TearDown() override {
        peek().stop();
        SimFixture::TearDown();
    }
    platform::UiElementRef add(const QString& path, const QRectF& hit, std::optional<QRectF> frame = {}) {
        return elements->add({std::nullopt, QUrl::fromLocalFile(path).toString(), frame ? frame : hit, hit});
    }
    FolderPeek& peek() { return folderPeek; }
    platform::sim::SimGlobalPointer& pointer() { return *world.windowSystem.pointer; }
    FramePanel* panel() { return panels->last; }
    bool shown() { return panel() && panel()->visible; }
    void click(const QPointF& p, quint64 flags = 0) {
        pointer().press(0, p, flags);
        pointer().release(0, p, flags);
    }

    std::shared_ptr<platform::sim::SimUiElements> elements = std::make_shared<platform::sim::SimUiElements>();
    std::unique_ptr<FramePanels> panels = std::make_unique<FramePanels>();
    FolderPeek folderPeek{panels.get(),
                          {world.scheduler.get(), world.windowSystem.pointer.get(), world.workspace.get(),
                           world.windowSystem.screens.get(), elements.get()}};
    QString root;
    platform::UiElementRef folderA = 0;
};

TEST_F(FolderPeekTest, CommandHoverFollowsTheFolderUnderThePointer) {
    pointer().move(QPointF(340, 545));
    EXPECT_FALSE(shown()) << "no Command";

    pointer().move(QPointF(341, 545), Command);
    ASSERT_TRUE(shown());
    EXPECT_EQ(panel()->folderName, "A");
    // Folders first, then by name.
    EXPECT_EQ(panel()->entries, QStringList({root + "/A/sub", root + "/A/a.txt", root + "/A/b.txt"}));
    EXPECT_EQ(peek().currentFolder(), root + "/A");
    EXPECT_FALSE(peek().isSticky());
    // 16 points above the folder's top, centred on it.
    EXPECT_EQ(panel()->frame(), QRectF(340 - 280 / 2, 500 - 16 - 136, 280, 136));

    // The panel's zone keeps it, even with Command.
    scheduler().advance(1);
    const int queries = elements->queries;
    pointer().move(QPointF(panel()->frame().center()), Command);
    pointer().move(QPointF(panel()->frame().right() + 20, panel()->frame().center().y()), Command);
    EXPECT_EQ(elements->queries, queries);
    EXPECT_TRUE(shown());

    scheduler().advance(1);
    pointer().move(QPointF(840, 545), Command);
    EXPECT_EQ(panel()->folderName, "B");
    scheduler().advance(1);
    pointer().move(QPointF(1040, 545), Command); // a file
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    pointer().move(QPointF(840, 545), Command);
    ASSERT_TRUE(shown());
    scheduler().advance(1);
    pointer().move(QPointF(10, 10), Command); // empty space
    EXPECT_FALSE(shown());
    EXPECT_EQ(panels->made, 1) << "one panel, reused";
}

TEST_F(FolderPeekTest, HoverQueriesAreThrottledWithATrailingOne) {
    pointer().move(QPointF(10, 10), Command);
    EXPECT_EQ(elements->queries, 1);
    pointer().move(QPointF(11, 10), Command);
    pointer().move(QPointF(12, 10), Command);
    pointer().move(QPointF(340, 545), Command);
    EXPECT_EQ(elements->queries, 1) << "within 0.08 s";
    EXPECT_FALSE(shown());
    scheduler().advance(0.08);
    EXPECT_EQ(elements->queries, 2);
    EXPECT_TRUE(shown()) << "the last movement is answered";
    // Command let go before the trailing query runs: nothing is asked.
    scheduler().advance(1);
    pointer().move(QPointF(840, 545), Command);
    pointer().move(QPointF(841, 545), Command);
    pointer().modifiers = 0;
    scheduler().advance(0.1);
    EXPECT_EQ(elements->queries, 3);
}

TEST_F(FolderPeekTest, HoverPeekHidesWhenCommandIsReleasedOutsideTheZone) {
    pointer().move(QPointF(340, 545), Command);
    ASSERT_TRUE(shown());
    pointer().move(QPointF(345, 548)); // on the folder without Command: kept
    EXPECT_TRUE(shown());
    pointer().move(QPointF(600, 900));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ElementsThatNeverPeek) {
    struct Case {
        const char* what;
        QPointF point;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {"the folder's image: its parent reports the folder", QPointF(330, 520), root + "/A"},
        {"a file", QPointF(1040, 545), std::nullopt},
        {"a folder larger than 200 points", QPointF(1300, 400), std::nullopt},
        {"an application bundle: its parent folder instead", QPointF(130, 830), root + "/C"},
        {"a folder five parents up", QPointF(1505, 905), root + "/Deep"},
        {"a folder six parents up", QPointF(1505, 955), std::nullopt},
        {"nothing there", QPointF(10, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit =
            FolderPeek::folderURLUnderCursor(world.windowSystem.screens.get(), elements.get(), c.point);
        EXPECT_EQ(hit ? std::optional<QString>(hit->folder) : std::nullopt, c.folder) << c.what;
    }
    const auto a =
        FolderPeek::folderURLUnderCursor(world.windowSystem.screens.get(), elements.get(), QPointF(340, 545));
    ASSERT_TRUE(a && a->frame);
    EXPECT_EQ(*a->frame, QRectF(300, 500, 80, 90)) << "the element's own frame";
    platform::services().install<platform::UiElements>(std::shared_ptr<platform::UiElements>());
    EXPECT_FALSE(
        FolderPeek::folderURLUnderCursor(world.windowSystem.screens.get(), nullptr, QPointF(340, 545)))
        << "no element service: nothing";
}

TEST_F(FolderPeekTest, ClickPeekOpensAfterTheDelayAndStaysUntilVisitedAndLeft) {
    click(QPointF(340, 545));
    EXPECT_FALSE(shown());
    scheduler().advance(0.07);
    EXPECT_FALSE(shown());
    scheduler().advance(0.01); // 0.15 × the 0.5 s double-click interval
    ASSERT_TRUE(shown());
    EXPECT_TRUE(peek().isSticky());
    // On the way to the panel the cursor may leave the zone without Command.
    pointer().move(QPointF(600, 300));
    EXPECT_TRUE(shown());
    pointer().move(QPointF(panel()->frame().center()));
    pointer().move(QPointF(600, 300));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, DoubleClicksModifiersDragsAndTripleClicksShowNothing) {
    // The second press cancels the first click's peek; its release opens none.
    pointer().press(0, QPointF(340, 545));
    pointer().release(0, QPointF(340, 545));
    scheduler().advance(0.05);
    pointer().press(0, QPointF(340, 545));
    pointer().release(0, QPointF(340, 545));
    pointer().press(0, QPointF(340, 545));
    pointer().release(0, QPointF(340, 545));
    scheduler().advance(1);
    EXPECT_FALSE(shown());

    pointer().press(0, QPointF(340, 545));
    pointer().release(0, QPointF(346, 545)); // dragged six points
    scheduler().advance(1);
    EXPECT_FALSE(shown());

    for (quint64 flags : {Shift, Command}) {
        click(QPointF(340, 545), flags);
        scheduler().advance(1);
        EXPECT_FALSE(shown()) << flags;
    }

    // A double-click hides a peek that has opened.
    scheduler().advance(1);
    pointer().move(QPointF(340, 545), Command);
    ASSERT_TRUE(shown());
    pointer().press(0, QPointF(340, 545));
    pointer().release(0, QPointF(340, 545));
    EXPECT_TRUE(shown());
    pointer().press(0, QPointF(340, 545));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ClickOutsideAStickyPanelHidesItWithoutOpeningAnother) {
    click(QPointF(340, 545));
    scheduler().advance(0.1);
    ASSERT_TRUE(shown());
    scheduler().advance(1);
    click(QPointF(840, 545)); // on folder B
    scheduler().advance(1);
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    click(QPointF(840, 545));
    scheduler().advance(0.1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(panel()->folderName, "B");
    // A click on the panel keeps it.
    scheduler().advance(1);
    click(QPointF(panel()->frame().center()));
    EXPECT_TRUE(shown());
}

TEST_F(FolderPeekTest, SwitchingToTheFileManagerKeepsThePanelAndAnyOtherHidesIt) {
    click(QPointF(340, 545));
    scheduler().advance(0.1);
    ASSERT_TRUE(shown());
    platform::RunningApplication files;
    files.pid = 70;
    files.name = "Files";
    world.workspace->post(platform::Workspace::Event::activated, files);
    EXPECT_TRUE(shown());
    platform::RunningApplication editor;
    editor.pid = 71;
    editor.name = "Editor";
    world.workspace->post(platform::Workspace::Event::activated, editor);
    EXPECT_FALSE(shown());
    // An activation also cancels a click peek still waiting.
    click(QPointF(340, 545));
    world.workspace->post(platform::Workspace::Event::activated, editor);
    scheduler().advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ChoosingAnEntryOpensItAndHides) {
    pointer().move(QPointF(340, 545), Command);
    ASSERT_TRUE(shown());
    panel()->onSelect(root + "/A/a.txt");
    EXPECT_EQ(world.workspace->openedFiles, QStringList({root + "/A/a.txt"}));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, StopRemovesTheMonitorsAndHides) {
    pointer().move(QPointF(340, 545), Command);
    ASSERT_TRUE(shown());
    click(QPointF(840, 545));
    peek().stop();
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    pointer().move(QPointF(840, 545), Command);
    EXPECT_FALSE(shown());
    peek().start();
    pointer().move(QPointF(840, 545), Command);
    EXPECT_TRUE(shown());
}

TEST_F(FolderPeekTest, PanelPlacement) {
    // The screen's visible frame is (0, 0)–(1920, 1040), the bar's strip below it.
    const QSizeF size(368, 232);
    struct Case {
        const char* what;
        std::optional<QRectF> folder;
        QPointF point;
        QPointF origin;
    };
    const Case cases[] = {
        {"above the folder, centred", QRectF(500, 590, 80, 90), {540, 640}, {540 - 184, 590 - 16 - 232}},
        {"near the top: below the folder", QRectF(500, 90, 80, 90), {540, 140}, {540 - 184, 180 + 16}},
        {"no folder frame: from the point", std::nullopt, {540, 640}, {540 - 184, 640 - 16 - 232}},
        {"left edge: 8 points in", QRectF(0, 590, 80, 90), {40, 640}, {8, 342}},
        {"right edge: 8 points in", QRectF(1880, 640, 40, 40), {1900, 640}, {1920 - 368 - 8, 392}},
        {"above the bar's strip", QRectF(500, 980, 80, 60), {540, 1030}, {540 - 184, 980 - 16 - 232}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPeek::panelOrigin(world.windowSystem.screens.get(), size, c.folder, c.point),
                  c.origin)
            << c.what;
}

TEST_F(FolderPeekTest, PanelPlacementOnAPrimaryScreenAwayFromTheDesktopOrigin) {
    // A second screen left of the primary, whose top is 200 points lower.
    world.windowSystem.screens->setScreens(
        {platform::Screen{"main", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         platform::Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    const QSizeF size(368, 232);
    struct Case {
        const char* what;
        std::optional<QRectF> folder;
        QPointF point;
        QPointF origin;
    };
    const Case cases[] = {
        {"above the folder", QRectF(2000, 800, 80, 90), {2040, 840}, {2040 - 184, 800 - 16 - 232}},
        {"near the primary's top: below", QRectF(2000, 300, 80, 90), {2040, 340}, {2040 - 184, 390 + 16}},
        {"primary's left edge: 8 points in", QRectF(1280, 800, 80, 90), {1320, 840}, {1288, 552}},
        {"no folder, near the primary's top: below the point", std::nullopt, {2040, 300}, {1856, 316}},
        {"on the left screen: its own edges", QRectF(0, 100, 80, 90), {40, 140}, {8, 190 + 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPeek::panelOrigin(world.windowSystem.screens.get(), size, c.folder, c.point),
                  c.origin)
            << c.what;
}

} // namespace
} // namespace tovrika::test
