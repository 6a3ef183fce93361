// The popups of the clipboard history, offscreen, on the simulated pasteboard and event taps.
#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimPasteboard.h"
#include "support/ClipboardServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/WindowShape.h"
#include "support/doubles/RecordingShellActions.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace tovrika::test {
namespace {

using Item = platform::Pasteboard::Item;

class ClipboardPopupsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::Pasteboard>(pasteboard);
        platform::services().install<platform::EventTaps>(taps);
        static QTemporaryDir dir;
        provider = std::make_unique<ClipboardProvider>(shell, test::installedClipboardServices());
        provider->history().setStoreFolder(dir.path());
        provider->history().start();
        provider->history().clearHistory();
    }
    void TearDown() override {
        provider.reset();
        SimFixture::TearDown();
    }
    void copyText(const QString& text) {
        pasteboard->setString(text);
        provider->history().poll();
    }
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<platform::sim::SimEventTaps> taps = std::make_shared<platform::sim::SimEventTaps>(world);
    RecordingShellActions shell;
    std::unique_ptr<ClipboardProvider> provider;
};

TEST_F(ClipboardPopupsTest, EmptyMenuHoldsOnlyTheDisabledNotice) {
    std::unique_ptr<QMenu> menu(provider->menu().build());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Clipboard is empty");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

TEST_F(ClipboardPopupsTest, MenuPickPastesIntoTheTargetWithoutRecordingIt) {
    for (qint64 pid : {4242, 77}) {
        platform::RunningApplication app;
        app.pid = pid;
        world.workspace->launch(app);
    }
    world.workspace->activate(77);
    copyText("first");
    copyText("second line\nhere");
    provider->history().prevApp = 4242;
    std::unique_ptr<QMenu> menu(provider->menu().build());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4); // two texts, a separator, the clear item
    EXPECT_EQ(actions[0]->text(), "1.  second line here");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence("Ctrl+1"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Clear clipboard history");

    actions[1]->trigger();
    EXPECT_EQ(pasteboard->string(), QString("first"));
    provider->history().poll();
    EXPECT_EQ(provider->history().entries(), (QStringList{"second line\nhere", "first"}));
    EXPECT_TRUE(taps->posted.isEmpty());
    scheduler().advance(0.05);
    EXPECT_EQ(world.workspace->frontmostApplication()->pid, 4242);
    EXPECT_TRUE(taps->posted.isEmpty());
    scheduler().advance(0.07);
    ASSERT_EQ(taps->posted.size(), 2);
    EXPECT_TRUE(taps->posted[0].isKeyDown());
    EXPECT_FALSE(taps->posted[1].isKeyDown());
    for (const platform::Event& e : taps->posted) {
        EXPECT_EQ(e.keyCode(), platform::KeyCode::V);
        EXPECT_EQ(e.flags(), platform::EventFlags::Command);
        EXPECT_EQ(e.sourceUserData(), 0);
    }
}

// The chords shown beside the first ten entries pick them from the open menu as a click does: the
// menu closes and the entry is pasted; a chord the menu does not show picks nothing. An entry's
// "&" shows as it is: it marks no mnemonic, so its letter picks nothing either.
TEST_F(ClipboardPopupsTest, TheChordsBesideTheEntriesPickThemFromTheOpenMenu) {
    // Newest first: "entry 1", "Tom & Jerry", "R&D", "entry 4" ... "entry 12".
    for (int i = 12; i >= 1; --i)
        copyText(i == 2 ? "Tom & Jerry" : i == 3 ? "R&D" : QString("entry %1").arg(i));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString picked; // empty: the menu stays open and nothing is pasted
    } cases[] = {
        {Qt::Key_1, Qt::ControlModifier, "entry 1"},
        {Qt::Key_2, Qt::ControlModifier, "Tom & Jerry"},
        {Qt::Key_0, Qt::ControlModifier, "entry 10"},
        {Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier, "entry 9"},
        {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, ""},
        {Qt::Key_D, Qt::NoModifier, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        const std::optional<QString> before = pasteboard->string();
        std::unique_ptr<QMenu> menu(provider->menu().build());
        menu->popup(QPoint(100, 100));
        ASSERT_TRUE(menu->windowHandle());
        QTest::keyClick(menu->windowHandle(), c.key, c.modifiers);
        scheduler().advance(0.12);
        if (c.picked.isEmpty()) {
            EXPECT_TRUE(menu->isVisible());
            EXPECT_EQ(pasteboard->string(), before);
            EXPECT_TRUE(taps->posted.isEmpty());
        } else {
            EXPECT_FALSE(menu->isVisible());
            EXPECT_EQ(pasteboard->string(), c.picked);
            EXPECT_EQ(taps->posted.size(), 2) << "the pick is pasted";
        }
        taps->posted.clear();
    }
    std::unique_ptr<QMenu> menu(provider->menu().build());
    EXPECT_EQ(menu->actions()[1]->text().toStdString(), "2.  Tom && Jerry");
    EXPECT_EQ(menu->actions()[2]->text().toStdString(), "3.  R&&D");
    EXPECT_TRUE(QKeySequence::mnemonic(menu->actions()[2]->text()).isEmpty());
}

TEST_F(ClipboardPopupsTest, ClearItemEmptiesBothHistories) {
    copyText("x");
    std::unique_ptr<QMenu> menu(provider->menu().build());
    menu->actions().last()->trigger();
    EXPECT_TRUE(provider->history().entries().isEmpty());
    EXPECT_TRUE(provider->history().richEntries().isEmpty());
}

TEST_F(ClipboardPopupsTest, TrayPopupListsRichEntriesPreviewsAndCopiesBackOnClick) {
    copyText("alpha");
    copyText("https://example.org");
    const QRect anchor(900, 1040, 30, 30);
    provider->toggleClipboardTrayPopup(anchor);
    QWidget* panel = provider->trayPopup().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry().height(), 2 * 26 + 16);
    EXPECT_EQ(panel->geometry().bottom() + 1, anchor.top() - 8);

    provider->trayPopup().showPreview(provider->history().richEntries()[1],
                                      QRect(panel->x() + 8, panel->y() + 34, 324, 26));
    QWidget* preview = provider->trayPopup().previewPanel();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->geometry().right() + 1, panel->geometry().left() - 8);
    EXPECT_TRUE(test::cutToRoundedShape(panel));
    EXPECT_TRUE(test::cutToRoundedShape(preview));
    EXPECT_EQ(preview->findChild<QLabel*>()->text(), "alpha");

    provider->trayPopup().rowClicked(provider->history().richEntries()[1]);
    EXPECT_EQ(provider->trayPopup().panel(), nullptr);
    EXPECT_EQ(provider->trayPopup().previewPanel(), nullptr);
    EXPECT_EQ(pasteboard->string(), QString("alpha"));
    EXPECT_EQ(provider->history().richEntries().first().text, "alpha");
    EXPECT_TRUE(taps->posted.isEmpty()); // a click copies, it does not paste
}

TEST_F(ClipboardPopupsTest, TrayButtonTogglesAndAnEmptyPopupSaysSo) {
    provider->toggleClipboardTrayPopup(QRect(900, 1040, 30, 30));
    QWidget* panel = provider->trayPopup().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->height(), 42);
    ASSERT_NE(panel->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), "Clipboard is empty");
    provider->toggleClipboardTrayPopup(QRect(900, 1040, 30, 30));
    EXPECT_EQ(provider->trayPopup().panel(), nullptr);
}

} // namespace
} // namespace tovrika::test
