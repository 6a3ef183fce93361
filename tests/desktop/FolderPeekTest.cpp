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
    // The global point (y up) of a Qt one.
    static QPointF at(double x, double y) { return {x, 1080 - y}; }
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
    FolderPeek folderPeek{panels.get()};
    QString root;
    platform::UiElementRef folderA = 0;
};

TEST_F(FolderPeekTest, CommandHoverFollowsTheFolderUnderThePointer) {
    pointer().move(at(340, 545));
    EXPECT_FALSE(shown()) << "no Command";

    pointer().move(at(341, 545), Command);
    ASSERT_TRUE(shown());
    EXPECT_EQ(panel()->folderName, "A");
    // Folders first, then by name.
    EXPECT_EQ(panel()->entries, QStringList({root + "/A/sub", root + "/A/a.txt", root + "/A/b.txt"}));
    EXPECT_EQ(peek().currentFolder(), root + "/A");
    EXPECT_FALSE(peek().isSticky());
    // 16 points above the folder's top, centred on it.
    EXPECT_EQ(panel()->frame(), QRectF(340 - 280 / 2, 1080 - 500 + 16, 280, 136));

    // The panel's zone keeps it, even with Command.
    scheduler().advance(1);
    const int queries = elements->queries;
    pointer().move(QPointF(panel()->frame().center()), Command);
    pointer().move(QPointF(panel()->frame().right() + 20, panel()->frame().center().y()), Command);
    EXPECT_EQ(elements->queries, queries);
    EXPECT_TRUE(shown());

    scheduler().advance(1);
    pointer().move(at(840, 545), Command);
    EXPECT_EQ(panel()->folderName, "B");
    scheduler().advance(1);
    pointer().move(at(1040, 545), Command); // a file
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    pointer().move(at(840, 545), Command);
    ASSERT_TRUE(shown());
    scheduler().advance(1);
    pointer().move(at(10, 10), Command); // empty space
    EXPECT_FALSE(shown());
    EXPECT_EQ(panels->made, 1) << "one panel, reused";
}

TEST_F(FolderPeekTest, HoverQueriesAreThrottledWithATrailingOne) {
    pointer().move(at(10, 10), Command);
    EXPECT_EQ(elements->queries, 1);
    pointer().move(at(11, 10), Command);
    pointer().move(at(12, 10), Command);
    pointer().move(at(340, 545), Command);
    EXPECT_EQ(elements->queries, 1) << "within 0.08 s";
    EXPECT_FALSE(shown());
    scheduler().advance(0.08);
    EXPECT_EQ(elements->queries, 2);
    EXPECT_TRUE(shown()) << "the last movement is answered";
    // Command let go before the trailing query runs: nothing is asked.
    scheduler().advance(1);
    pointer().move(at(840, 545), Command);
    pointer().move(at(841, 545), Command);
    pointer().modifiers = 0;
    scheduler().advance(0.1);
    EXPECT_EQ(elements->queries, 3);
}

TEST_F(FolderPeekTest, HoverPeekHidesWhenCommandIsReleasedOutsideTheZone) {
    pointer().move(at(340, 545), Command);
    ASSERT_TRUE(shown());
    pointer().move(at(345, 548)); // on the folder without Command: kept
    EXPECT_TRUE(shown());
    pointer().move(at(600, 900));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ElementsThatNeverPeek) {
    struct Case {
        const char* what;
        QPointF point;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {"the folder's image: its parent reports the folder", at(330, 520), root + "/A"},
        {"a file", at(1040, 545), std::nullopt},
        {"a folder larger than 200 points", at(1300, 400), std::nullopt},
        {"an application bundle: its parent folder instead", at(130, 830), root + "/C"},
        {"a folder five parents up", at(1505, 905), root + "/Deep"},
        {"a folder six parents up", at(1505, 955), std::nullopt},
        {"nothing there", at(10, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = FolderPeek::folderURLUnderCursor(c.point);
        EXPECT_EQ(hit ? std::optional<QString>(hit->folder) : std::nullopt, c.folder) << c.what;
    }
    const auto a = FolderPeek::folderURLUnderCursor(at(340, 545));
    ASSERT_TRUE(a && a->frame);
    EXPECT_EQ(*a->frame, QRectF(300, 1080 - 590, 80, 90)) << "in global coordinates";
    platform::services().install<platform::UiElements>(std::shared_ptr<platform::UiElements>());
    EXPECT_FALSE(FolderPeek::folderURLUnderCursor(at(340, 545))) << "no element service: nothing";
}

TEST_F(FolderPeekTest, ClickPeekOpensAfterTheDelayAndStaysUntilVisitedAndLeft) {
    click(at(340, 545));
    EXPECT_FALSE(shown());
    scheduler().advance(0.07);
    EXPECT_FALSE(shown());
    scheduler().advance(0.01); // 0.15 × the 0.5 s double-click interval
    ASSERT_TRUE(shown());
    EXPECT_TRUE(peek().isSticky());
    // On the way to the panel the cursor may leave the zone without Command.
    pointer().move(at(600, 300));
    EXPECT_TRUE(shown());
    pointer().move(QPointF(panel()->frame().center()));
    pointer().move(at(600, 300));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, DoubleClicksModifiersDragsAndTripleClicksShowNothing) {
    // The second press cancels the first click's peek; its release opens none.
    pointer().press(0, at(340, 545));
    pointer().release(0, at(340, 545));
    scheduler().advance(0.05);
    pointer().press(0, at(340, 545));
    pointer().release(0, at(340, 545));
    pointer().press(0, at(340, 545));
    pointer().release(0, at(340, 545));
    scheduler().advance(1);
    EXPECT_FALSE(shown());

    pointer().press(0, at(340, 545));
    pointer().release(0, at(346, 545)); // dragged six points
    scheduler().advance(1);
    EXPECT_FALSE(shown());

    for (quint64 flags : {Shift, Command}) {
        click(at(340, 545), flags);
        scheduler().advance(1);
        EXPECT_FALSE(shown()) << flags;
    }

    // A double-click hides a peek that has opened.
    scheduler().advance(1);
    pointer().move(at(340, 545), Command);
    ASSERT_TRUE(shown());
    pointer().press(0, at(340, 545));
    pointer().release(0, at(340, 545));
    EXPECT_TRUE(shown());
    pointer().press(0, at(340, 545));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ClickOutsideAStickyPanelHidesItWithoutOpeningAnother) {
    click(at(340, 545));
    scheduler().advance(0.1);
    ASSERT_TRUE(shown());
    scheduler().advance(1);
    click(at(840, 545)); // on folder B
    scheduler().advance(1);
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    click(at(840, 545));
    scheduler().advance(0.1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(panel()->folderName, "B");
    // A click on the panel keeps it.
    scheduler().advance(1);
    click(QPointF(panel()->frame().center()));
    EXPECT_TRUE(shown());
}

TEST_F(FolderPeekTest, SwitchingToTheFileManagerKeepsThePanelAndAnyOtherHidesIt) {
    click(at(340, 545));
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
    click(at(340, 545));
    world.workspace->post(platform::Workspace::Event::activated, editor);
    scheduler().advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, ChoosingAnEntryOpensItAndHides) {
    pointer().move(at(340, 545), Command);
    ASSERT_TRUE(shown());
    panel()->onSelect(root + "/A/a.txt");
    EXPECT_EQ(world.workspace->openedFiles, QStringList({root + "/A/a.txt"}));
    EXPECT_FALSE(shown());
}

TEST_F(FolderPeekTest, StopRemovesTheMonitorsAndHides) {
    pointer().move(at(340, 545), Command);
    ASSERT_TRUE(shown());
    click(at(840, 545));
    peek().stop();
    EXPECT_FALSE(shown());
    scheduler().advance(1);
    pointer().move(at(840, 545), Command);
    EXPECT_FALSE(shown());
    peek().start();
    pointer().move(at(840, 545), Command);
    EXPECT_TRUE(shown());
}

TEST_F(FolderPeekTest, PanelPlacement) {
    // The screen's visible frame is (0, 40)–(1920, 1080) in global coordinates.
    const QSizeF size(368, 232);
    struct Case {
        const char* what;
        std::optional<QRectF> folder;
        QPointF point;
        QPointF origin;
    };
    const Case cases[] = {
        {"above the folder, centred", QRectF(500, 400, 80, 90), {540, 440}, {540 - 184, 506}},
        {"near the top: below the folder", QRectF(500, 900, 80, 90), {540, 940}, {540 - 184, 900 - 16 - 232}},
        {"no folder frame: from the point", std::nullopt, {540, 440}, {540 - 184, 456}},
        {"left edge: 8 points in", QRectF(0, 400, 80, 90), {40, 440}, {8, 506}},
        {"right edge: 8 points in", QRectF(1880, 400, 40, 40), {1900, 440}, {1920 - 368 - 8, 456}},
        {"above the dock strip", QRectF(500, 40, 80, 60), {540, 50}, {540 - 184, 116}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPeek::panelOrigin(size, c.folder, c.point), c.origin) << c.what;
}

} // namespace
} // namespace tovrika::test
