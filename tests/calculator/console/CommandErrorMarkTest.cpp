#include "calculator/console/FormulaBlocks.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace tovrika;
namespace fb = tovrika::formulablock;

namespace {

// Columns holding a strongly red pixel (the mark; text and frame are grey).
std::pair<int, int> redColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() > 200 && c.green() < 120 && c.blue() < 120) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(CommandErrorMark, ParseErrorRangeReachesTheFramedCommand) {
    const ConsoleLook look{true};
    struct Case {
        const char* line;
        SourceRange range;
    };
    // A character it cannot take, one past leading spaces, and the empty range at the end.
    for (const Case& c : {Case{"2+*3", {2, 3}}, Case{"  7*)", {4, 5}}, Case{"4+", {2, 2}}}) {
        const QString line = QString::fromLatin1(c.line);
        ScriptEvaluator ev;
        const fb::Block block = fb::makeBlock(line, 1, Qt::AlignLeft, ev, look);
        ASSERT_TRUE(ev.lastErrorRange) << c.line;
        EXPECT_EQ(*ev.lastErrorRange, c.range) << c.line;
        ASSERT_FALSE(block.lines.isEmpty());
        const QImage shown = block.lines[0].image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shown.isNull()) << c.line;
        EXPECT_EQ(shown, fb::framedCommandImage(line, look, c.range).convertToFormat(QImage::Format_ARGB32))
            << c.line;
        EXPECT_NE(shown, fb::framedCommandImage(line, look).convertToFormat(QImage::Format_ARGB32)) << c.line;
        EXPECT_GE(redColumns(shown).first, 0) << c.line;
        // The redrawn look of a stored document keeps the mark.
        EXPECT_NE(block.lines[0].drawingKey, fb::commandDrawing(line).key) << c.line;
    }
}

TEST(CommandErrorMark, UnderlineSitsUnderTheRangeOnly) {
    const ConsoleLook look{false};
    const QString line = QStringLiteral("1+2+3+4+5+)");
    const auto [firstAll, lastAll] = redColumns(fb::framedCommandImage(line, look, SourceRange{0, 11}));
    const auto [first, last] = redColumns(fb::framedCommandImage(line, look, SourceRange{10, 11}));
    ASSERT_GE(firstAll, 0);
    ASSERT_GE(first, 0);
    // The last character's mark starts well after the first character's.
    EXPECT_GT(first, firstAll + (lastAll - firstAll) * 8 / 10);
    EXPECT_LE(last, lastAll + 1);
}

TEST(CommandErrorMark, LinesWithoutParseErrorAreNotMarked) {
    const ConsoleLook look{true};
    for (const char* text : {"2+3", "x = 4", "clear"}) {
        ScriptEvaluator ev;
        const fb::Block block = fb::makeBlock(QString::fromLatin1(text), 1, Qt::AlignLeft, ev, look);
        EXPECT_FALSE(ev.lastErrorRange) << text;
        ASSERT_FALSE(block.lines.isEmpty());
        EXPECT_EQ(redColumns(block.lines[0].image.convertToFormat(QImage::Format_ARGB32)).first, -1) << text;
    }
}
