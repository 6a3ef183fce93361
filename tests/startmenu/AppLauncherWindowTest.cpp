// The launcher window offscreen, over a temporary applications folder and the simulated workspace,
// screens and pointer.
#include "api/AppLauncherControl.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/linux/XdgApplications.h"
#include "startmenu/launcher/AppLauncher.h"
#include "startmenu/launcher/AppLauncherProvider.h"
#include "support/PrivateBus.h"
#include "support/SimFixture.h"
#include "support/WindowShape.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace tovrika::test {
namespace {

using startmenu::AppLauncher;

// The world's services as they stand when the launcher is made.
startmenu::AppLauncherServices launcherServices() {
    auto& r = platform::services();
    return {r.find<platform::Applications>(), r.find<platform::Scheduler>(),
            r.find<platform::Workspace>(),    r.find<platform::Screens>(),
            r.find<platform::Bundle>(),       r.find<platform::GlobalPointer>()};
}

class LauncherWindowTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::Applications>(
            std::make_shared<platform::linux_backend::XdgApplications>());
        for (const char* name : {"Terminal", "My Terminal Tool", "Text Editor", "Calculator", "Termite"})
            addEntry(QString::fromUtf8(name));
        launcher_ = std::make_unique<AppLauncher>(launcherServices());
        launcher().setSourcesProvider([this] {
            startmenu::AppSources s;
            s.desktopFolders = {apps.path()};
            s.locale = "C";
            return s;
        });
    }
    void TearDown() override {
        launcher_.reset();
        if (other) delete other;
        QApplication::processEvents();
        SimFixture::TearDown();
    }
    AppLauncher& launcher() const { return *launcher_; }
    std::unique_ptr<AppLauncher> launcher_;

    QString addEntry(const QString& name) {
        QString id = name;
        id.replace(' ', '-');
        const QString path = apps.filePath(id.toLower() + ".desktop");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\n").toUtf8());
        return path;
    }
    QString entryPath(const QString& id) const { return apps.filePath(id + ".desktop"); }

    void openAndType(const QString& text) {
        launcher().open();
        ASSERT_TRUE(launcher().isOpen());
        QApplication::setActiveWindow(launcher().panel());
        launcher().field()->setText(text);
    }
    // A key press as the window system delivers it to the focused widget of a window.
    static bool press(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    QStringList rowTitles() const {
        QStringList out;
        for (QPushButton* b : launcher().rows())
            out << b->text().trimmed();
        return out;
    }
    int highlighted() const {
        const auto rows = launcher().rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->property("highlighted").toBool()) return i;
        return -1;
    }
    QStringList launched() const {
        QStringList out;
        for (const auto& o : world.workspace->openedApplications)
            out << o.bundlePath;
        return out;
    }

    QTemporaryDir apps;
    QWidget* other = nullptr;
};

TEST_F(LauncherWindowTest, OpensCentredAboveTheMiddleAndGrowsDownwards) {
    launcher().open();
    ASSERT_TRUE(launcher().isOpen());
    // The simulated 1920x1080 screen keeps 40 pixels at the bottom: the visible middle is 520 from
    // the top, the panel's lower edge 12% of 1040 above it, its top 56 above that.
    EXPECT_EQ(launcher().panel()->geometry(), QRect(640, 339, 640, 56));
    EXPECT_TRUE(launcher().field()->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(launcher().field()->placeholderText(), "Search apps…");

    launcher().field()->setText("term");
    EXPECT_EQ(rowTitles(), (QStringList{"Terminal", "Termite", "My Terminal Tool"}))
        << "names that begin with the text first, whatever the alphabet says";
    EXPECT_EQ(launcher().panel()->geometry(), QRect(640, 339, 640, 3 * 46 + 68));
    launcher().field()->setText("calc");
    EXPECT_EQ(launcher().panel()->geometry(), QRect(640, 339, 640, 114));
    launcher().field()->setText("");
    EXPECT_TRUE(rowTitles().isEmpty());
    EXPECT_EQ(launcher().panel()->geometry(), QRect(640, 339, 640, 56));
}

// A primary screen right of and lower than a second one: the panel stands on the primary, and
// presses are judged where they land on the desktop.
TEST_F(LauncherWindowTest, OpensOnAPrimaryAwayFromTheOrigin) {
    world.windowSystem.screens->setScreens(
        {platform::Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         platform::Screen{"second", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    openAndType("");
    EXPECT_EQ(launcher().panel()->geometry(), QRect(1280 + 640, 200 + 339, 640, 56));
    scheduler().advance(0.5);
    auto& pointer = *world.windowSystem.pointer;
    const QPointF inside = QRectF(launcher().panel()->geometry()).center();
    pointer.press(0, inside);
    pointer.release(0, inside);
    EXPECT_TRUE(launcher().isOpen());
    pointer.press(0, QPointF(640, 560));
    EXPECT_FALSE(launcher().isOpen()) << "a press on the second screen";
}

TEST_F(LauncherWindowTest, TheRoundedPanelIsCutToItsShapeAsItGrows) {
    launcher().open();
    ASSERT_TRUE(launcher().isOpen());
    EXPECT_TRUE(test::cutToRoundedShape(launcher().panel()));
    launcher().field()->setText("term");
    ASSERT_EQ(launcher().panel()->height(), 3 * 46 + 68);
    EXPECT_TRUE(test::cutToRoundedShape(launcher().panel())) << "the shape follows the grown panel";
}

TEST_F(LauncherWindowTest, ManyMatchesShowEightRows) {
    for (int i = 0; i < 10; ++i)
        addEntry(QString("Tool %1").arg(i));
    openAndType("  TOOL ");
    EXPECT_EQ(rowTitles().size(), 8);
    EXPECT_EQ(launcher().panel()->height(), 436);
}

TEST_F(LauncherWindowTest, KeyMachine) {
    openAndType("term");
    QWidget* field = launcher().field();
    ASSERT_EQ(highlighted(), 0);
    struct Step {
        int key;
        int expectedHighlight;
    };
    // Down wraps from the last row to the first, Up from the first to the last.
    const Step steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 0}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}};
    for (const Step& s : steps) {
        EXPECT_TRUE(press(field, s.key));
        EXPECT_EQ(launcher().model().selected(), s.expectedHighlight);
        EXPECT_EQ(highlighted(), s.expectedHighlight);
    }
    // Typing goes to the field and resets the highlight.
    press(field, Qt::Key_I, "i");
    EXPECT_EQ(launcher().field()->text(), "termi");
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(launched().isEmpty());

    press(field, Qt::Key_Down);
    press(field, Qt::Key_Return);
    EXPECT_EQ(launched(), QStringList{entryPath("termite")});
    EXPECT_FALSE(launcher().isOpen()) << "launching closes the launcher";
}

TEST_F(LauncherWindowTest, KeypadEnterLaunchesAndEscapeCloses) {
    openAndType("text");
    press(launcher().field(), Qt::Key_Enter);
    EXPECT_EQ(launched(), QStringList{entryPath("text-editor")});

    openAndType("text");
    press(launcher().field(), Qt::Key_Escape);
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_EQ(launched().size(), 1);
}

TEST_F(LauncherWindowTest, ReturnWithoutResultsKeepsItOpen) {
    openAndType("zzz");
    press(launcher().field(), Qt::Key_Return);
    EXPECT_TRUE(launcher().isOpen());
    EXPECT_TRUE(launched().isEmpty());
    openAndType("");
    press(launcher().field(), Qt::Key_Down);
    EXPECT_EQ(launcher().model().selected(), 0);
}

TEST_F(LauncherWindowTest, FailedLaunchStillClosesQuietly) {
    world.workspace->launchSucceeds = false;
    openAndType("calc");
    press(launcher().field(), Qt::Key_Return);
    EXPECT_FALSE(launcher().isOpen());
}

// Keys typed into another of the program's windows belong to that window, not to the launcher.
TEST_F(LauncherWindowTest, KeysOfOtherWindowsPassThrough) {
    openAndType("term");
    press(launcher().field(), Qt::Key_Down);
    ASSERT_EQ(launcher().model().selected(), 1);

    other = new QWidget;
    other->setWindowTitle("Calculator");
    auto* display = new QLineEdit(other);
    new QVBoxLayout(other);
    other->layout()->addWidget(display);
    other->show();
    QApplication::setActiveWindow(other);
    display->setFocus();
    int returns = 0;
    QObject::connect(display, &QLineEdit::returnPressed, [&] { ++returns; });

    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        press(display, key);
    EXPECT_TRUE(launcher().isOpen());
    EXPECT_EQ(launcher().model().selected(), 1);
    EXPECT_TRUE(launched().isEmpty());
    EXPECT_EQ(returns, 2) << "the calculator's own field got Return and Enter";

    // Once the launcher is the key window again, the same keys act on it.
    QApplication::setActiveWindow(launcher().panel());
    press(launcher().field(), Qt::Key_Return);
    EXPECT_EQ(launched(), QStringList{entryPath("termite")});
}

TEST_F(LauncherWindowTest, FieldCommandsMirrorTheKeys) {
    openAndType("term");
    auto* field = launcher().field();
    ASSERT_TRUE(field->onCommand);
    EXPECT_TRUE(field->onCommand("moveDown:"));
    EXPECT_TRUE(field->onCommand("moveDown:"));
    EXPECT_TRUE(field->onCommand("moveUp:"));
    EXPECT_EQ(launcher().model().selected(), 1);
    EXPECT_FALSE(field->onCommand("deleteBackward:"));
    EXPECT_TRUE(field->onCommand("cancelOperation:"));
    EXPECT_FALSE(launcher().isOpen());
}

TEST_F(LauncherWindowTest, ClickingARowLaunchesIt) {
    openAndType("term");
    ASSERT_EQ(launcher().rows().size(), 3);
    launcher().rows()[2]->click();
    EXPECT_EQ(launched(), QStringList{entryPath("my-terminal-tool")});
    EXPECT_FALSE(launcher().isOpen());
}

TEST_F(LauncherWindowTest, ClicksElsewhereCloseIt) {
    openAndType("term");
    auto& pointer = *world.windowSystem.pointer;
    // A press that reaches the monitor just after the opening is the one that opened it.
    pointer.press(1, QPointF(50, 50));
    EXPECT_TRUE(launcher().isOpen());
    scheduler().advance(0.5);
    // A click inside the launcher leaves it open.
    pointer.press(0, QPointF(700, 360));
    pointer.release(0, QPointF(700, 360));
    EXPECT_TRUE(launcher().isOpen());
    // The middle button does nothing; a right click in another program closes it.
    pointer.press(2, QPointF(50, 50));
    EXPECT_TRUE(launcher().isOpen());
    pointer.press(1, QPointF(50, 50));
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_TRUE(launched().isEmpty());
}

TEST_F(LauncherWindowTest, ReopeningShowsAnEntryAddedMeanwhileAndStartsEmpty) {
    openAndType("term");
    const int scans = launcher().catalog()->scans();
    addEntry("Terminus");
    // The folder's change is noticed, settles, and is scanned off the main thread.
    ASSERT_TRUE(waitFor([&] { return scheduler().pendingTimers() > 0; }, 30000));
    scheduler().advance(0.5);
    ASSERT_TRUE(waitFor([&] { return launcher().catalog()->scans() > scans; }, 30000));
    launcher().open();
    // The first panel goes away only now; the second one keeps working.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launcher().field()->text(), "");
    EXPECT_TRUE(launcher().rows().isEmpty());
    launcher().field()->setText("termin");
    EXPECT_EQ(rowTitles(), (QStringList{"Terminal", "Terminus", "My Terminal Tool"}));
    QApplication::setActiveWindow(launcher().panel());
    press(launcher().field(), Qt::Key_Down);
    EXPECT_EQ(launcher().model().selected(), 1) << "the key monitor is still in place";
    launcher().close();
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_TRUE(launcher().model().matches().isEmpty());
}

TEST_F(LauncherWindowTest, TheProviderOpensAndClosesIt) {
    auto provider = std::make_shared<AppLauncherProvider>(launcherServices());
    AppLauncherControl& control = *provider;
    control.openAppLauncher();
    EXPECT_TRUE(provider->launcher().isOpen());
    provider->closeAppLauncher();
    EXPECT_FALSE(provider->launcher().isOpen());
}

} // namespace
} // namespace tovrika::test
