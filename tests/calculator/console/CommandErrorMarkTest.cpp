#include "calculator/console/FormulaBlocks.h"

#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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

// The characters of the document underlined in the colour.
QString underlinedIn(const QTextDocument& doc, const QColor& colour) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.underlineStyle() == QTextCharFormat::SingleUnderline && f.underlineColor() == colour)
                out += it.fragment().text();
        }
    return out;
}

// A command too wide for its frame image: 800 characters of a sum before the tail.
QString wide(const char* tail) {
    return QStringLiteral("1+").repeated(400) + QString::fromUtf8(tail);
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
        const auto range = ScriptEvaluator().interpret(line).errorRange;
        ASSERT_TRUE(range) << c.line;
        EXPECT_EQ(*range, c.range) << c.line;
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
        EXPECT_FALSE(ScriptEvaluator().interpret(QString::fromLatin1(text)).errorRange) << text;
        ASSERT_FALSE(block.lines.isEmpty());
        EXPECT_EQ(redColumns(block.lines[0].image.convertToFormat(QImage::Format_ARGB32)).first, -1) << text;
    }
}

TEST(CommandErrorMark, AWideCommandShownAsTextUnderlinesItsRange) {
    struct Case {
        QString line;
        qsizetype begin, end; // the error range, from the end of the wide head
        const char* marked;
    };
    const qsizetype head = wide("").size();
    // A character it cannot take, a missing operand at the end (the last character is marked) and
    // a line that has no error.
    const Case cases[] = {{wide("2+*3"), 2, 3, "*"}, {wide("4+"), 2, 2, "+"}, {wide("5"), -1, -1, ""}};
    for (const bool light : {true, false}) {
        const ConsoleLook look{light};
        for (const Case& c : cases) {
            ScriptEvaluator ev;
            const fb::Block block = fb::makeBlock(c.line, 1, Qt::AlignLeft, ev, look);
            ASSERT_FALSE(block.lines.isEmpty());
            const fb::Line& line = block.lines[0];
            ASSERT_TRUE(line.image.isNull()) << "too wide for an image";
            EXPECT_EQ(line.text, c.line);
            const auto range = ScriptEvaluator().interpret(c.line).errorRange;
            if (c.begin >= 0) {
                ASSERT_TRUE(range);
                EXPECT_EQ(*range, (SourceRange{head + c.begin, head + c.end}));
            } else {
                EXPECT_FALSE(range);
            }
            QTextDocument doc;
            QTextCursor cursor(&doc);
            fb::writeBlock(cursor, block);
            EXPECT_TRUE(doc.toPlainText().startsWith(c.line + u'\n')) << "the text stays whole";
            EXPECT_EQ(underlinedIn(doc, look.red()), QString::fromLatin1(c.marked));
        }
    }
}

TEST(CommandErrorMark, TextPiecesCoverTheCommandOnceAndMarkWhereTheImageDoes) {
    const QString math = QStringLiteral("a+\U0001D465"); // a+𝑥: the last character is two code units
    struct Case {
        QString text;
        std::optional<SourceRange> mark;
        QString marked; // empty: nothing marked
    };
    const Case cases[] = {
        {QStringLiteral("1+2+)"), SourceRange{4, 5}, QStringLiteral(")")},
        {QStringLiteral("1+2+)"), SourceRange{0, 3}, QStringLiteral("1+2")},
        {QStringLiteral("1+2+)"), SourceRange{1, 1}, QStringLiteral("+")},
        {QStringLiteral("1+"), SourceRange{2, 2}, QStringLiteral("+")},
        {math, SourceRange{2, 2}, QStringLiteral("\U0001D465")},
        {math, SourceRange{4, 4}, QStringLiteral("\U0001D465")},
        {QStringLiteral("1+2"), SourceRange{2, 9}, {}},
        {QStringLiteral("1+2"), SourceRange{2, 1}, {}},
        {QStringLiteral("1+2"), std::nullopt, {}},
        {QString(), SourceRange{0, 0}, {}},
    };
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Bold);
    const QColor red(255, 59, 48);
    for (const Case& c : cases) {
        QString whole, marked;
        for (const fb::TextPiece& p : fb::markedCommandText(c.text, plain, c.mark, red)) {
            whole += p.text;
            EXPECT_EQ(p.format.fontWeight(), QFont::Bold) << c.text.toStdString();
            if (p.format.underlineStyle() == QTextCharFormat::SingleUnderline) {
                EXPECT_EQ(p.format.underlineColor(), red);
                marked += p.text;
            }
        }
        EXPECT_EQ(whole, c.text);
        EXPECT_EQ(marked, c.marked) << c.text.toStdString();
    }
}
