#include "app/AppMode.h"
#include "platform/sim/SimServices.h"
#include "support/SimFixture.h"
#include "support/WindowShape.h"
#include "ui/CodeInput.h"
#include "ui/Emblem.h"
#include "ui/HUDOverlay.h"
#include "ui/MainMenu.h"
#include "ui/RoundedShape.h"
#include "ui/ScaledHostView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace tovrika;

namespace {
// Bounding box of the white (text) pixels, in image pixels.
QRect whiteBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            if (c.alpha() > 250 && c.red() > 240 && c.green() > 240 && c.blue() > 240)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}
bool near(QColor a, QColor b, int tol = 3) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}
} // namespace

class EmblemTest : public test::SimFixture {
protected:
    void TearDown() override {
        AppMode::overrideForTesting(std::nullopt);
        SimFixture::TearDown();
    }
};

TEST_F(EmblemTest, AccentSquareWithCentredWhiteLetters) {
    AppMode::overrideForTesting(false);
    const double scale = 4;
    QImage img = Emblem::image(18, 0.28, 0.5, 0, std::nullopt, scale).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.width(), 72);
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0); // rounded corner
    EXPECT_TRUE(near(img.pixelColor(4, 36), Emblem::accentColor()));
    EXPECT_EQ(img.pixelColor(4, 36).alpha(), 255);
    QRect text = whiteBox(img);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.center().x(), 36, 3);
    EXPECT_NEAR(text.center().y(), 36, 4);
    // Letters stay well inside the badge.
    EXPECT_GT(text.left(), 4);
    EXPECT_LT(text.right(), 68);
}

TEST_F(EmblemTest, EditionLettersAndInset) {
    AppMode::overrideForTesting(true);
    EXPECT_EQ(Emblem::editionLetters(), "QN");
    QImage qn = Emblem::image(18, 0.28, 0.5, 0, std::nullopt, 4);
    AppMode::overrideForTesting(false);
    EXPECT_EQ(Emblem::editionLetters(), "TK");
    QImage tk = Emblem::image(18, 0.28, 0.5, 0, std::nullopt, 4);
    EXPECT_NE(qn, tk);
    EXPECT_EQ(Emblem::image(18, 0.28, 0.5, 0, QString("TK"), 4), tk);

    // Side 22, inset 0.13: 2.86 points of transparent margin on every edge.
    QImage inset =
        Emblem::image(22, 0.28, 0.5, 0.13, std::nullopt, 10).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(inset.pixelColor(27, 110).alpha(), 0);   // 2.7 pt from the left edge
    EXPECT_EQ(inset.pixelColor(110, 27).alpha(), 0);   // 2.7 pt from the top
    EXPECT_EQ(inset.pixelColor(31, 110).alpha(), 255); // 3.1 pt
    EXPECT_EQ(inset.pixelColor(192, 110).alpha(), 0);  // 19.2 pt: beyond 22 - 2.86
}

class HUDOverlayTest : public test::SimFixture {};

TEST_F(HUDOverlayTest, NewerMessageReplacesAndOutlivesTheOlder) {
    HUDOverlay hud(platform::service<platform::Scheduler>());
    hud.show("first");
    EXPECT_EQ(hud.window(), nullptr); // always queued, even on the main thread
    scheduler().runPending();
    QPointer<QWidget> first = hud.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(320, 80));
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    auto* label = first->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "first");

    scheduler().advance(0.5);
    hud.show("second");
    scheduler().runPending();
    QPointer<QWidget> second = hud.window();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(second->size(), QSize(320, 80));
    EXPECT_LE(second->findChild<QLabel*>()->width(), 288);

    scheduler().advance(0.9); // the first window's fade-out has run
    EXPECT_EQ(hud.window(), second);
    scheduler().advance(1.0); // and the second's
    EXPECT_EQ(hud.window(), nullptr);
    QApplication::processEvents();
}

// A reason too long for one line is shown whole: it wraps inside the panel, which grows from the
// same centre, and it stays for its reading time instead of the second a short message gets.
TEST_F(HUDOverlayTest, LongMessagesWrapWholeAndStayToBeRead) {
    const struct {
        QString message;
        bool wraps;
    } cases[] = {
        {"Auto-switch ON", false},
        {"No microphone is connected, so nothing can be recorded. Connect one and try again.", true},
        {"This desktop has no accessibility settings the suite knows how to open.", true},
        {"could not open /home/someone/.local/share/a-rather-long-folder-name/and-its-file.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        HUDOverlay hud(platform::service<platform::Scheduler>());
        hud.show(c.message);
        scheduler().runPending();
        QPointer<QWidget> panel = hud.window();
        ASSERT_TRUE(panel);
        auto* label = panel->findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().remove(QChar(0x200B)), c.message) << "nothing is cut from the text";
        EXPECT_EQ(panel->width(), HUDOverlay::width);
        EXPECT_EQ(label->wordWrap(), c.wraps);
        if (c.wraps) {
            EXPECT_GT(panel->height(), HUDOverlay::height);
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line shows";
        } else {
            EXPECT_EQ(panel->height(), HUDOverlay::height);
        }
        EXPECT_LE(label->geometry().right(), panel->width() - HUDOverlay::margin);
        EXPECT_GE(label->geometry().bottom(), 0);
        EXPECT_LE(label->geometry().bottom(), panel->height());
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(panel->frameGeometry().center().y(), visible.center().y(), 2);

        const double hold = c.wraps ? HUDOverlay::holdSeconds(c.message.size()) : 1.0;
        EXPECT_GE(hold, c.wraps ? 3.0 : 1.0);
        scheduler().advance(hold - 0.05);
        EXPECT_EQ(hud.window(), panel) << "still up just before its time";
        EXPECT_TRUE(panel->isVisible());
        scheduler().advance(0.05 + 0.35);
        EXPECT_EQ(hud.window(), nullptr);
        QApplication::processEvents();
    }
    EXPECT_EQ(HUDOverlay::holdSeconds(10), 3.0);
    EXPECT_EQ(HUDOverlay::holdSeconds(84), 7.0);
    EXPECT_EQ(HUDOverlay::holdSeconds(1000), 12.0);
}

// The overlay is its owner's: a message or a fade-out still queued when it goes does nothing.
TEST_F(HUDOverlayTest, QueuedWorkOutlivingTheOverlayDoesNothing) {
    auto hudPanels = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->size() == QSize(HUDOverlay::width, HUDOverlay::height)) ++n;
        return n;
    };
    const int before = hudPanels();
    QPointer<QWidget> shown;
    {
        HUDOverlay hud(platform::service<platform::Scheduler>());
        hud.show("shown");
        scheduler().runPending();
        shown = hud.window();
        ASSERT_TRUE(shown);
        hud.show("queued");
    }
    scheduler().runPending();
    EXPECT_EQ(hudPanels(), before + 1) << "only the message shown before the overlay went";
    scheduler().advance(2.0); // the fade-out of the shown window closes it all the same
    QApplication::processEvents();
    EXPECT_FALSE(shown && shown->isVisible());
}

TEST(ScaledHostViewTest, ScalesToFillBetweenOneAndThree) {
    auto* child = new QPushButton("Pick a date");
    child->setFixedSize(100, 40);
    ScaledHostView host(child);
    EXPECT_EQ(host.sizeHint(), QSize(100, 40));

    host.applySize(QSize(330, 120)); // three times or more
    EXPECT_DOUBLE_EQ(host.scale(), 3.0);
    EXPECT_EQ(host.childFrame(), QRectF(5, 0, 100, 40));

    host.applySize(QSize(60, 30)); // smaller than fitting: scale 1, centred, overhanging
    EXPECT_DOUBLE_EQ(host.scale(), 1.0);
    EXPECT_EQ(host.childFrame(), QRectF(-20, -5, 100, 40));

    host.applySize(QSize(150, 100));
    EXPECT_DOUBLE_EQ(host.scale(), 1.5);

    ScaledHostView fixed(new QLabel("x"), 2.0);
    QSize fit = fixed.child()->sizeHint();
    EXPECT_EQ(fixed.sizeHint(), QSize(fit.width() * 2, fit.height() * 2));
    fixed.applySize(QSize(1000, 1000));
    EXPECT_DOUBLE_EQ(fixed.scale(), 2.0);
}

TEST(RoundedShapeTest, TheWindowKeepsItsShapeThroughResizesAndRadiusChanges) {
    // A 16-point corner leaves the pixel 3 in from each edge at a corner outside the shape.
    EXPECT_FALSE(roundedRegion(QSize(100, 60), 16).contains(QPoint(3, 3)));
    EXPECT_TRUE(roundedRegion(QSize(100, 60), 4).contains(QPoint(3, 3)));
    EXPECT_TRUE(roundedRegion(QSize(100, 60), 16).contains(QPoint(16, 1)));

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setGeometry(200, 200, 100, 60);
    keepRoundedShape(&window, 16);
    window.show();
    EXPECT_TRUE(test::cutToRoundedShape(&window));
    window.resize(300, 200);
    EXPECT_TRUE(test::cutToRoundedShape(&window)) << "cut again at the new size";
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 300, 200));
    // A second call changes the radius of the shape the window keeps.
    keepRoundedShape(&window, 4);
    EXPECT_TRUE(window.mask().contains(QPoint(3, 3)));
    window.resize(120, 80);
    EXPECT_TRUE(window.mask().contains(QPoint(3, 3)));
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 120, 80));
}

class MainMenuTest : public test::SimFixture {};

// Quit ends the application the menus were made for, not whichever one the world has installed.
TEST_F(MainMenuTest, QuitEndsTheApplicationTheMenusWereMadeFor) {
    platform::sim::SimApplicationHost own;
    MainMenu mainMenu;
    const MainMenu::Menus menus = mainMenu.standardMenus("Tovrika", own);
    const MainMenu::Item* quit = nullptr;
    for (const MainMenu::Menu& menu : menus)
        for (const MainMenu::Item& item : menu.items)
            if (item.name == "terminate") quit = &item;
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->title, "Quit Tovrika");
    quit->command(nullptr);
    EXPECT_TRUE(own.terminated);
    EXPECT_FALSE(world.application->terminated);
}

// Two menus share nothing: each fills only the windows attached to it, and only the one whose
// Hide ran brings the windows back.
TEST_F(MainMenuTest, EachMenuKeepsItsOwnWindowsAndWhatItsHideHid) {
    MainMenu one, other;
    QWidget first, second;
    one.attach(&first);
    other.attach(&second);
    one.install(one.standardMenus("Tovrika", *world.application));
    auto barOf = [](QWidget& w) { return w.findChild<QMenuBar*>("mainMenuBar"); };
    ASSERT_NE(barOf(first), nullptr);
    EXPECT_EQ(barOf(second), nullptr) << "installed in another menu";
    EXPECT_TRUE(other.installed().isEmpty());

    first.show();
    second.show();
    QAction* hide = barOf(first)->findChild<QAction*>("hide");
    ASSERT_NE(hide, nullptr);
    hide->trigger();
    EXPECT_FALSE(first.isVisible() || second.isVisible()) << "Hide hides every window of the application";
    other.showAll();
    EXPECT_FALSE(first.isVisible() || second.isVisible()) << "the other menu hid nothing";
    one.showAll();
    EXPECT_TRUE(first.isVisible() && second.isVisible());
}

class CodeFocusTest : public test::SimFixture {};

// Each window says whether its own focus is in a code field as the focus moves, and keeps saying
// it while another window is in front: the switcher asks only about the window in front, and a
// window brought back must answer before the first key.
TEST_F(CodeFocusTest, EachWindowSaysWhereItsOwnFocusIs) {
    auto& fields = *world.windowSystem.codeFields;
    CodeInput::FocusAnnouncer announcer(fields);
    QWidget calculator, editor;
    auto* formula = new QLineEdit(&calculator);
    auto* label = new QLineEdit(&calculator);
    auto* notes = new QLineEdit(&editor);
    CodeInput::mark(formula);
    calculator.show();
    editor.show();
    const quint64 c = calculator.winId();
    struct Step {
        const char* name;
        QWidget* window;
        QLineEdit* focus;
        QSet<quint64> said;
    };
    const Step steps[] = {
        {"the formula", &calculator, formula, {c}},
        {"another field of its window", &calculator, label, {}},
        {"the formula again", &calculator, formula, {c}},
        {"another window in front", &editor, notes, {c}},
        {"back to the calculator", &calculator, formula, {c}},
        {"its other field, then away", &calculator, label, {}},
        {"the editor in front", &editor, notes, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.window));
        s.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), s.focus);
        EXPECT_EQ(fields.said, s.said);
    }
}
