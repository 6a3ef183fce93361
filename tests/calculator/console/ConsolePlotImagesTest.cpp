#include "calculator/console/ConsolePlotImages.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/graph/GraphPlotView.h"
#include "calculator/window/CalculatorTheme.h"
#include "support/SimFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace tovrika;

namespace {

class ConsolePlotImagesTest : public test::SimFixture {};

int countNear(const QImage& image, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

QList<QTextImageFormat> images(const QTextDocument& doc) {
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) out << it.fragment().charFormat().toImageFormat();
    return out;
}

} // namespace

TEST_F(ConsolePlotImagesTest, ColoursFollowTheSkinAndTheGraphTheme) {
    world.defaults->set(QStringLiteral("calcGraphTheme"), qlonglong(3));
    for (const bool light : {true, false}) {
        const consoleplots::PlotColors c = consolePlotColors(world.defaults.get(), light);
        EXPECT_EQ(c.background, CalcSkin::chartBackground().resolved(light));
        EXPECT_EQ(c.axis, CalcSkin::chartAxis().resolved(light));
        EXPECT_EQ(c.label, CalcSkin::chartLabel().resolved(light));
        EXPECT_EQ(c.curve, GraphPlotView::curveColorAt(3, light));
    }
}

TEST_F(ConsolePlotImagesTest, FunctionPlotIsDrawnByTheGraphViewInTheAppearance) {
    for (const bool light : {true, false}) {
        const auto image = plotImage(world.defaults.get(), QStringLiteral("sin(X) + 1"), light);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(460, 240));
        EXPECT_EQ(image->pixelColor(2, 2).rgb(), CalcSkin::chartBackground().resolved(light).rgb());
        EXPECT_GT(countNear(*image, GraphPlotView::curveColor(world.defaults.get(), light), 10), 200);
    }
    const auto sharp = plotImage(world.defaults.get(), QStringLiteral("x"), true, 2);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->size(), QSize(920, 480));
    EXPECT_FALSE(plotImage(world.defaults.get(), QStringLiteral("sin("), true));
    EXPECT_FALSE(plotImage(world.defaults.get(), QString(), true));
}

TEST_F(ConsolePlotImagesTest, SpecialPlotsUseTheDarkChartColours) {
    ScriptEvaluator ev;
    const auto plot = specialPlotImage(world.defaults.get(), QStringLiteral("plotbinom(10, 0.5)"), ev, false);
    ASSERT_TRUE(plot.image);
    EXPECT_EQ(plot.image->pixelColor(2, 2).rgb(), CalcSkin::chartBackground().dark.rgb());
    EXPECT_GT(countNear(*plot.image, GraphPlotView::curveColor(world.defaults.get(), false), 0), 1000);
}

TEST_F(ConsolePlotImagesTest, LogPlotParagraphIsLinkedAndPlaced) {
    const QString link = QStringLiteral("ostplot://plot?e=sin%28x%29%20%2B%201");
    struct Case {
        const char* name;
        std::optional<int> at;
        QString text;
        int imageBlock;
    };
    const QChar obj(QChar::ObjectReplacementCharacter);
    const Case cases[] = {
        {"appended", std::nullopt, QStringLiteral("ab\ncd\n") + obj + u'\n', 2},
        {"after the paragraph of the index", 1, QStringLiteral("ab\n") + obj + QStringLiteral("\ncd\n"), 1},
        {"index on a line feed", 2, QStringLiteral("ab\n") + obj + QStringLiteral("\ncd\n"), 1},
        {"index in the last line", 4, QStringLiteral("ab\ncd\n") + obj + u'\n', 2},
        {"index past the end", 99, QStringLiteral("ab\ncd\n") + obj + u'\n', 2},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("ab\ncd\n"));
        QTextCursor cd(doc.findBlockByNumber(1));
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        cd.setBlockFormat(right);

        ASSERT_TRUE(appendConsolePlotImage(world.defaults.get(), &doc, QStringLiteral("sin(x) + 1"), c.at,
                                           Qt::AlignHCenter, true))
            << c.name;
        EXPECT_EQ(doc.toPlainText(), c.text) << c.name;
        const QTextBlock imageBlock = doc.findBlockByNumber(c.imageBlock);
        EXPECT_EQ(imageBlock.text(), QString(obj)) << c.name;
        EXPECT_EQ(imageBlock.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
            << c.name;
        // The paragraph that was there keeps its own alignment.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.text() == u"cd") {
                EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << c.name;
            }
        const auto formats = images(doc);
        ASSERT_EQ(formats.size(), 1) << c.name;
        EXPECT_TRUE(formats[0].isAnchor());
        EXPECT_EQ(formats[0].anchorHref(), link);
        EXPECT_EQ(formats[0].width(), 460);
        EXPECT_EQ(formats[0].height(), 240);
        const QVariant stored = doc.resource(QTextDocument::ImageResource, QUrl(formats[0].name()));
        EXPECT_EQ(stored.value<QImage>().size(), QSize(460, 240));
    }
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("ab\n"));
    EXPECT_FALSE(appendConsolePlotImage(world.defaults.get(), &doc, QStringLiteral("1/"), std::nullopt,
                                        Qt::AlignLeft, true));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab\n"));
    EXPECT_FALSE(appendConsolePlotImage(world.defaults.get(), nullptr, QStringLiteral("x"), std::nullopt,
                                        Qt::AlignLeft, true));
}
