// The function graph window and the calculator's graph mode, driven through their widgets.
#include "app/Settings.h"
#include "calculator/graph/GraphMode.h"
#include "calculator/graph/GraphWindowController.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/ApplicationHost.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "ui/CodeInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <optional>

using namespace tovrika;

namespace {

class GraphWindowTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        registerGraphModes(modes);
    }
    // Made with the windows, once the world they open on is installed.
    GraphWindowOpener* graphOpener() override {
        graphWindows.emplace(settings, platform::service<platform::Screens>(),
                             platform::service<platform::ApplicationHost>());
        return &*graphWindows;
    }
    void TearDown() override {
        for (GraphWindowController* g : std::vector<GraphWindowController*>(graphWindows->open()))
            g->window()->close();
        for (CalculatorWindowController* c : std::vector(calculatorWindows().controllers()))
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }

    std::optional<GraphWindows> graphWindows;

    static void enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static double valueAt(GraphPlotView* v, double x) { return v->fn ? v->fn(x) : NAN; }
    // The colour at a point of the view as painted.
    static QColor pixel(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }
};

TEST_F(GraphWindowTest, OpensCentredAndPlotsTheInitialFormula) {
    GraphWindowController* g = graphWindows->openNew("sin(x)");
    ASSERT_EQ(graphWindows->open().size(), 1u);
    QWidget* w = g->window();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Function graph");
    EXPECT_EQ(w->size(), QSize(580, 480));
    EXPECT_EQ(w->minimumSize(), QSize(380, 320));
    const auto& screens = platform::service<platform::Screens>();
    const QRectF visible = screens.primary()->visibleFrame;
    EXPECT_LE((QPointF(w->frameGeometry().center()) - visible.center()).manhattanLength(), 4)
        << "centred up to rounding";
    EXPECT_EQ(g->statusLabel()->text(), "");
    EXPECT_EQ(g->plotView()->xmin, -10);
    EXPECT_EQ(g->plotView()->xmax, 10);
    EXPECT_NEAR(valueAt(g->plotView(), 1), std::sin(1.0), 1e-12);
}

// The formula fields are the suite's own code fields: the layout switcher leaves them alone.
TEST_F(GraphWindowTest, FormulaFieldsAreCodeFields) {
    GraphWindowController* g = graphWindows->openNew("sin(x)");
    EXPECT_TRUE(CodeInput::isMarked(g->exprField()));
    EXPECT_FALSE(CodeInput::isMarked(g->xminField()));
    CalculatorWindowController* c = calculatorWindows().openNew();
    c->showMode(CalcMode::graph);
    auto* body = c->body()->findChild<GraphModeBody*>("graphBody");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(CodeInput::isMarked(body->graphExpr));
}

TEST_F(GraphWindowTest, ReplotsFromEveryFieldAndTheButton) {
    GraphWindowController* g = graphWindows->openNew("sin(x)");
    g->xminField()->setText("1,5");
    enter(g->xmaxField(), "4");
    EXPECT_EQ(g->plotView()->xmin, 1.5);
    EXPECT_EQ(g->plotView()->xmax, 4);
    enter(g->exprField(), "Sin (X)*2x");
    EXPECT_NEAR(valueAt(g->plotView(), 2), std::sin(2.0) * 4, 1e-12);
    g->xminField()->setText("abc");
    g->xmaxField()->setText("");
    g->exprField()->setText("x^2");
    QTest::mouseClick(g->plotButton(), Qt::LeftButton);
    EXPECT_EQ(g->plotView()->xmin, -10);
    EXPECT_EQ(g->plotView()->xmax, 10);
    EXPECT_EQ(valueAt(g->plotView(), 3), 9);
    enter(g->xminField(), "-2");
    EXPECT_EQ(g->plotView()->xmin, -2);
}

TEST_F(GraphWindowTest, ReportsErrorsInTheStatusLine) {
    GraphWindowController* g = graphWindows->openNew("x^2");
    for (auto [lo, hi] :
         {std::pair{"5", "5"}, {"3", "-3"}, {"nan", "1"}, {"-inf", "inf"}, {"-1e308", "1e308"}}) {
        g->xminField()->setText(lo);
        enter(g->xmaxField(), hi);
        EXPECT_EQ(g->statusLabel()->text(), "X range is invalid") << lo << " " << hi;
        EXPECT_EQ(g->plotView()->xmin, -10) << "the previous plot stays";
        EXPECT_EQ(valueAt(g->plotView(), 3), 9);
    }
    g->xminField()->setText("-10");
    g->xmaxField()->setText("10");
    enter(g->exprField(), "sin(");
    EXPECT_EQ(g->statusLabel()->text(), "Cannot parse the function");
    EXPECT_FALSE(g->plotView()->fn);
    // Only the background is painted.
    g->plotView()->resize(300, 200);
    const QImage img = g->plotView()->grab().toImage();
    const QColor bg = img.pixelColor(0, 0);
    bool uniform = true;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            uniform = uniform && img.pixelColor(x, y) == bg;
    EXPECT_TRUE(uniform);
    enter(g->exprField(), "x");
    EXPECT_EQ(g->statusLabel()->text(), "");
}

TEST_F(GraphWindowTest, FollowsTheCalculatorTheme) {
    settings.setCalculatorTheme(CalcTheme::light);
    GraphWindowController* g = graphWindows->openNew("sin(x)");
    g->plotView()->resize(300, 200);
    EXPECT_EQ(CalcSkin::effectiveAppearance(g->window()), CalcAppearance::aqua);
    EXPECT_EQ(pixel(g->plotView(), {1, 1}).rgb(), CalcSkin::chartBackground().light.rgb());
    settings.setCalculatorTheme(CalcTheme::dark);
    EXPECT_EQ(CalcSkin::effectiveAppearance(g->window()), CalcAppearance::darkAqua);
    EXPECT_EQ(pixel(g->plotView(), {1, 1}).rgb(), CalcSkin::chartBackground().dark.rgb());
}

TEST_F(GraphWindowTest, ClosingOneWindowLeavesTheOtherWorking) {
    GraphWindowController* a = graphWindows->openNew("x");
    GraphWindowController* b = graphWindows->openNew("x^2");
    QPointer<GraphWindowController> gone(a);
    a->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(graphWindows->open().size(), 1u);
    EXPECT_EQ(graphWindows->open()[0], b);
    enter(b->exprField(), "x^3");
    EXPECT_EQ(valueAt(b->plotView(), 2), 8);
}

TEST_F(GraphWindowTest, PointerOverThePlotShowsTheReadOutUntilItLeaves) {
    GraphWindowController* g = graphWindows->openNew("x^2");
    GraphPlotView* v = g->plotView();
    v->resize(400, 300);
    const QImage before = v->grab().toImage();
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 150), v->mapToGlobal(QPointF(300, 150)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    ASSERT_TRUE(v->hoverX());
    EXPECT_EQ(*v->hoverX(), 300);
    const QImage during = v->grab().toImage();
    EXPECT_NE(during.pixelColor(20, 14), before.pixelColor(20, 14))
        << "the read-out box in the top-left corner";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v, &leave);
    EXPECT_FALSE(v->hoverX());
    EXPECT_EQ(v->grab().toImage(), before);
}

TEST_F(GraphWindowTest, PlotViewCurveColourFollowsTheStoredTheme) {
    auto& d = platform::service<platform::Defaults>();
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 4}, {7, 4}, {-3, 0}};
    for (const auto& [stored, index] : cases) {
        d.setValue(d.applicationDomain(), "calcGraphTheme", stored);
        EXPECT_EQ(GraphPlotView::curveColor(world.defaults.get(), true),
                  GraphPlotView::curveColorAt(index, true))
            << stored;
    }
    d.remove(d.applicationDomain(), "calcGraphTheme");
    EXPECT_EQ(GraphPlotView::curveColor(world.defaults.get(), false), GraphPlotView::curveColorAt(0, false));
}

class GraphModeTest : public GraphWindowTest {
protected:
    CalculatorWindowController* openInGraphMode() {
        CalculatorWindowController* c = openWindow();
        switchTo(c, CalcMode::graph);
        return c;
    }
    static void switchTo(CalculatorWindowController* c, CalcMode mode) {
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
    }
    static GraphModeBody* body(CalculatorWindowController* c) {
        return c->body()->findChild<GraphModeBody*>("graphBody");
    }
};

TEST_F(GraphModeTest, PlotsSineInANewWindowAndRemembersTheFormula) {
    CalculatorWindowController* c = openInGraphMode();
    GraphModeBody* g = body(c);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->graphExpr->text(), "sin(x)");
    EXPECT_NEAR(valueAt(g->graphPlot, 1), std::sin(1.0), 1e-12);
    EXPECT_FALSE(g->plotButton->isDefault());
    EXPECT_FALSE(g->plotButton->autoDefault());

    g->graphXmin->setText("0");
    enter(g->graphExpr, "x^2");
    EXPECT_EQ(valueAt(g->graphPlot, 3), 9);
    EXPECT_EQ(g->graphPlot->xmin, 0);
    EXPECT_EQ(partsOf(c).graphLastExpr, "x^2");

    switchTo(c, CalcMode::simple);
    EXPECT_EQ(body(c), nullptr);
    switchTo(c, CalcMode::graph);
    g = body(c);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->graphExpr->text(), "x^2");
    EXPECT_EQ(g->graphXmin->text(), "-10");
    EXPECT_EQ(g->graphPlot->xmin, -10);
    EXPECT_EQ(valueAt(g->graphPlot, 3), 9);
}

TEST_F(GraphModeTest, ErrorsAreShownAndAFailedFormulaIsRemembered) {
    CalculatorWindowController* c = openInGraphMode();
    GraphModeBody* g = body(c);
    for (auto [lo, hi] : {std::pair{"2", "2"}, {"inf", "inf"}, {"0", "nan"}, {"-1e308", "1e308"}}) {
        g->graphXmin->setText(lo);
        g->graphXmax->setText(hi);
        QTest::mouseClick(g->plotButton, Qt::LeftButton);
        EXPECT_EQ(g->graphStatus->text(), "X range is invalid") << lo << " " << hi;
        EXPECT_NEAR(valueAt(g->graphPlot, 1), std::sin(1.0), 1e-12) << "the plot stays";
    }
    g->graphXmin->setText("-10");
    g->graphXmax->setText("10");
    enter(g->graphExpr, "sin(");
    EXPECT_EQ(g->graphStatus->text(), "Cannot parse the function");
    EXPECT_FALSE(g->graphPlot->fn);
    switchTo(c, CalcMode::simple);
    switchTo(c, CalcMode::graph);
    g = body(c);
    EXPECT_EQ(g->graphExpr->text(), "sin(");
    EXPECT_EQ(g->graphStatus->text(), "Cannot parse the function");
}

TEST_F(GraphModeTest, TheKeypadsGraphKeyOpensAGraphWindow) {
    CalculatorWindowController* c = openWindow();
    partsOf(c).keypad.onGraphKey();
    ASSERT_EQ(graphWindows->open().size(), 1u);
    EXPECT_EQ(graphWindows->open()[0]->exprField()->text(), "sin(x)");
}

} // namespace
