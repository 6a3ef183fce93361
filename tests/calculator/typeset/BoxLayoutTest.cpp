#include "RecordingCanvas.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::test;
using Box = MathRenderer::Box;
using Style = MathRenderer::Style;

namespace {

// A box of given metrics that draws its name as a marker where it is placed.
Box synthetic(const QString& name, double w, double a, double d) {
    Box b;
    b.width = w;
    b.ascent = a;
    b.descent = d;
    b.draw = [name](MathCanvas& canvas, QPointF at) {
        MathTextRun run;
        run.text = name;
        canvas.drawText(run, at, Qt::black);
    };
    return b;
}

QFontMetricsF metrics(const Style& style, bool italic = false) {
    return QFontMetricsF(style.font(italic), &MathRenderer::metricsDevice());
}

const Style s14{14, Qt::black};

} // namespace

TEST(MathFont, TheMathFamilyIsInstalledAndUsed) {
    const QFontInfo info(s14.font(false));
    EXPECT_EQ(info.family(), MathRenderer::fontFamily()) << "fonts-stix is missing: run scripts/setup.sh";
    EXPECT_NEAR(s14.axis(), metrics(s14).xHeight() / 2, 1e-9);
    EXPECT_GT(s14.axis(), 0);
}

TEST(BoxArithmetic, RowDropsZeroBoxesAndAddsSpacingBetweenTheRest) {
    const Box a = synthetic("a", 10, 5, 2);
    const Box b = synthetic("b", 4, 9, 1);
    const Box c = synthetic("c", 6, 3, 4);
    const Box r = MathRenderer::row({a, MathRenderer::empty(), b, MathRenderer::space(0), c}, 2);
    EXPECT_DOUBLE_EQ(r.width, 10 + 4 + 6 + 2 * 2);
    EXPECT_DOUBLE_EQ(r.ascent, 9);
    EXPECT_DOUBLE_EQ(r.descent, 4);
    const RecordingCanvas rec = record(r);
    ASSERT_EQ(rec.joined(), "abc");
    EXPECT_EQ(rec.texts[0].at, QPointF(0, 0));
    EXPECT_EQ(rec.texts[1].at, QPointF(12, 0));
    EXPECT_EQ(rec.texts[2].at, QPointF(18, 0));

    // A box with height but no width, or width but no height, is kept.
    const Box strut = synthetic("s", 0, 7, 0);
    EXPECT_DOUBLE_EQ(MathRenderer::row({a, strut}, 3).width, 13);
    EXPECT_DOUBLE_EQ(MathRenderer::row({a, MathRenderer::space(5)}, 3).width, 18);

    const Box none = MathRenderer::row({MathRenderer::empty(), MathRenderer::empty()}, 5);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.ascent, 0);
    EXPECT_EQ(none.descent, 0);
    EXPECT_TRUE(record(none).texts.empty());
}

TEST(BoxArithmetic, ShiftedMovesAscentDescentAndTheDrawingPoint) {
    const Box b = MathRenderer::shifted(synthetic("b", 8, 6, 2), -3);
    EXPECT_DOUBLE_EQ(b.width, 8);
    EXPECT_DOUBLE_EQ(b.ascent, 3);
    EXPECT_DOUBLE_EQ(b.descent, 5);
    RecordingCanvas rec;
    b.draw(rec, QPointF(10, 20));
    EXPECT_EQ(rec.texts.at(0).at, QPointF(10, 17));
}

TEST(BoxArithmetic, FractionCentresBothPartsAroundTheRuleOnTheAxis) {
    for (double size : {14.0, 36.0}) {
        SCOPED_TRACE(size);
        const Style st{size, Qt::black};
        const double t = std::max(size / 18, 1.0), g = 0.18 * size, p = 0.16 * size, axis = st.axis();
        const Box n = synthetic("n", 20, 7, 3);
        const Box d = synthetic("d", 10, 5, 2);
        const Box f = MathRenderer::fraction(n, d, st);
        EXPECT_DOUBLE_EQ(f.width, 20 + 2 * p);
        EXPECT_DOUBLE_EQ(f.ascent, axis + t + g + 10);
        EXPECT_DOUBLE_EQ(f.descent, 7 + g + t - axis);
        RecordingCanvas rec;
        f.draw(rec, QPointF(100, 50));
        ASSERT_EQ(rec.rects.size(), 1u);
        EXPECT_EQ(rec.rects[0], QRectF(100, 50 + axis, f.width, t));
        EXPECT_EQ(rec.texts.at(0).at, QPointF(100 + p, 50 + axis + t + g + 3));
        EXPECT_EQ(rec.texts.at(1).at, QPointF(100 + (f.width - 10) / 2, 50 + axis - g - 5));
    }
    // The rule's thickness: 14/18 is below the 1-point minimum, 36/18 is 2.
    EXPECT_DOUBLE_EQ(record(MathRenderer::fraction(synthetic("n", 1, 1, 0), synthetic("d", 1, 1, 0), s14))
                         .rects[0]
                         .height(),
                     1);
    EXPECT_DOUBLE_EQ(
        record(MathRenderer::fraction(synthetic("n", 1, 1, 0), synthetic("d", 1, 1, 0), Style{36, Qt::black}))
            .rects[0]
            .height(),
        2);
}

TEST(BoxArithmetic, SuperscriptRaisesTheExponentByTheLargerRule) {
    struct Case {
        double baseAscent, expDescent, size, raise;
    };
    const Case cases[] = {
        {10, 0, 14, 0.4 * 14},             // a short base: 0.4 s
        {20, 0, 14, 0.55 * 20},            // a tall base: 0.55 of its ascent
        {10, 3, 14, 0.4 * 14 + (3 - 0.7)}, // a deep exponent is raised by its extra depth
        {10, 0.5, 14, 0.4 * 14},           // depth within 0.05 s adds nothing
    };
    for (const Case& c : cases) {
        const Box e = synthetic("e", 5, 4, c.expDescent);
        const Box b =
            MathRenderer::superscript(synthetic("b", 9, c.baseAscent, 2), e, Style{c.size, Qt::black});
        EXPECT_DOUBLE_EQ(b.width, 14);
        EXPECT_NEAR(b.ascent, std::max(c.baseAscent, 4 + c.raise), 1e-9);
        const RecordingCanvas rec = record(b);
        EXPECT_NEAR(rec.find("e")->at.y(), c.raise, 1e-9);
        EXPECT_DOUBLE_EQ(rec.find("e")->at.x(), 9);
    }
}

TEST(BoxArithmetic, RadicalSignAndPlacementWithAndWithoutDegree) {
    for (double size : {14.0, 36.0}) {
        SCOPED_TRACE(size);
        const Style st{size, Qt::black};
        const double g = 0.14 * size, w = 0.55 * size, t = std::max(size / 16, 1.0), p = 0.16 * size;
        const Box b = synthetic("b", 30, 10, 4);
        const Box plain = MathRenderer::radical(b, std::nullopt, st);
        EXPECT_DOUBLE_EQ(plain.width, w + 30 + p);
        EXPECT_DOUBLE_EQ(plain.ascent, 10 + g + t);
        EXPECT_DOUBLE_EQ(plain.descent, 4 + 0.4 * g);
        const RecordingCanvas rec = record(plain);
        ASSERT_EQ(rec.strokes.size(), 1u);
        EXPECT_DOUBLE_EQ(rec.strokes[0].second, t);
        const QPolygonF& sign = rec.strokes[0].first;
        ASSERT_EQ(sign.size(), 4);
        EXPECT_NEAR(sign[1].y(), -plain.descent + t, 1e-9);
        EXPECT_NEAR(sign[3].x(), plain.width, 1e-9);
        EXPECT_NEAR(sign[3].y(), 10 + g, 1e-9);
        EXPECT_EQ(rec.find("b")->at, QPointF(w, 0));

        const Box withDegree = MathRenderer::radical(b, synthetic("3", 6, 5, 0), st);
        EXPECT_DOUBLE_EQ(withDegree.width, 0.9 * 6 + w + 30 + p);
        const RecordingCanvas rd = record(withDegree);
        const double m = ((10 + g) - withDegree.descent) / 2;
        EXPECT_NEAR(rd.find("b")->at.x(), 0.9 * 6 + w, 1e-9);
        EXPECT_NEAR(rd.find("3")->at.y(), m + 0.12 * size, 1e-9);
        EXPECT_NEAR(rd.strokes[0].first[0].x(), 0.9 * 6, 1e-9);
    }
    // The stroke: 14/16 is below the 1-point minimum, 36/16 is 2.25.
    EXPECT_DOUBLE_EQ(
        record(MathRenderer::radical(synthetic("b", 1, 1, 0), std::nullopt, Style{36, Qt::black}))
            .strokes[0]
            .second,
        2.25);
}

TEST(BoxArithmetic, TextBoxesTakeTheFontsOwnMetrics) {
    const Box x = MathRenderer::upright("x+1", s14);
    const QFontMetricsF m = metrics(s14);
    EXPECT_NEAR(x.width, m.horizontalAdvance("x+1"), 0.01);
    // The height is the face's typographic ascent and descent, read here from its OS/2 table.
    QFont unit = s14.font(false);
    unit.setPixelSize(1000);
    const QRawFont raw = QRawFont::fromFont(unit);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    ASSERT_GE(os2.size(), 72);
    const double em = qFromBigEndian<quint16>(head.constData() + 18);
    EXPECT_NEAR(x.ascent, 14 * qFromBigEndian<qint16>(os2.constData() + 68) / em, 1e-9);
    EXPECT_NEAR(x.descent, -14 * qFromBigEndian<qint16>(os2.constData() + 70) / em, 1e-9);
    EXPECT_GT(x.ascent, m.tightBoundingRect("x").height()) << "the box holds the glyph's ink";
    const RecordingCanvas rec = record(x);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0].family, MathRenderer::fontFamily());
    EXPECT_FALSE(rec.texts[0].italic);
}

TEST(BoxArithmetic, DelimitersGrowOnlyAroundTallContent) {
    const Box natural = MathRenderer::upright("(", s14);
    const double axis = s14.axis();
    // Lower than the glyph: size s, centred on the axis.
    const Box small = MathRenderer::delimiter("(", natural.height() / 2, s14);
    RecordingCanvas rec = record(small);
    EXPECT_DOUBLE_EQ(rec.texts.at(0).size, 14);
    EXPECT_NEAR((small.ascent - small.descent) / 2, axis, 1e-9);
    // Twice as tall: the font size doubles.
    const Box tall = MathRenderer::delimiter("(", natural.height() * 2, s14);
    rec = record(tall);
    EXPECT_NEAR(rec.texts.at(0).size, 28, 1e-9);
    EXPECT_NEAR((tall.ascent - tall.descent) / 2, axis, 1e-9);
    EXPECT_NEAR(tall.height(), 2 * natural.height(), 1e-9);
}

namespace {

struct Shown {
    const char* input;
    const char* glyphs;
};

} // namespace

TEST(Parenthesisation, ParentsParenthesiseByPrecedence) {
    const Shown cases[] = {
        {"a-(b-c)", "a−(b−c)"}, {"a-(b+c)", "a−(b+c)"},     {"(a-b)-c", "a−b−c"}, {"a+(b+c)", "a+b+c"},
        {"-(a+b)", "−(a+b)"},   {"-(a*b)", "−ab"},          {"2*(-x)", "2(−x)"},  {"(a^b)^c", "(ab)c"},
        {"a^(b^c)", "abc"},     {"(a/b)^2", "(ab)2"},       {"(a/b)/c", "abc"},   {"a=b+c", "a=b+c"},
        {"(a+b)*c", "(a+b)c"},  {"a*(b/c)", "abc"},         {"x*2", "x·2"},       {"2*alpha", "2·α"},
        {"2*x", "2x"},          {"-(-a)", "−(−a)"},         {"a-(-b)", "a−(−b)"}, {"(-a)^2", "(−a)2"},
        {"f(x)^2", "f(x)2"},    {"[1,2;3,4]^2", "(1234)2"},
    };
    for (const Shown& c : cases) {
        const auto laid = laidOut(c.input);
        ASSERT_GE(laid.prec, 0) << c.input << " did not parse";
        EXPECT_EQ(record(laid.box).joined(), QString::fromUtf8(c.glyphs)) << c.input;
    }
}

TEST(Parenthesisation, PrecedenceOfEachConstruct) {
    const std::pair<const char*, int> cases[] = {{"2", 10},  {"x", 10},  {"sin(x)", 10}, {"[1,2]", 10},
                                                 {"a/b", 5}, {"a^b", 5}, {"a*b", 2},     {"a+b", 1},
                                                 {"a-b", 1}, {"-a", 1},  {"a=b", 1}};
    for (const auto& [input, prec] : cases)
        EXPECT_EQ(laidOut(input).prec, prec) << input;
}

TEST(Parenthesisation, ProductJointsAndScriptSizes) {
    // 2 x: juxtaposed with a gap of 0.08 s; x·2 with spacing 0.12 s; 2·α with 0.18 s.
    const Box two = MathRenderer::upright("2", s14);
    const Box x = MathRenderer::identifier("x", s14);
    const Box dot = MathRenderer::upright("·", s14);
    EXPECT_NEAR(laidOut("2*x").box.width, two.width + 0.08 * 14 + x.width, 1e-6);
    EXPECT_NEAR(laidOut("x*2").box.width, x.width + dot.width + two.width + 2 * 0.12 * 14, 1e-6);
    EXPECT_NEAR(laidOut("2*alpha").box.width,
                two.width + dot.width + MathRenderer::identifier("alpha", s14).width + 2 * 0.18 * 14, 1e-6);

    // Nested exponents shrink by 0.72 per level, never below 9 points.
    const RecordingCanvas rec = record(laidOut("a^(b^c)", 20).box);
    EXPECT_DOUBLE_EQ(rec.find("a")->size, 20);
    EXPECT_DOUBLE_EQ(rec.find("b")->size, 14.4);
    EXPECT_DOUBLE_EQ(rec.find("c")->size, 10.368);
    EXPECT_DOUBLE_EQ(record(laidOut("a^(b^c)", 14).box).find("c")->size, 9);
}

TEST(Identifiers, GreekInfinitySubscriptsAndItalics) {
    struct Case {
        const char* name;
        const char* glyphs;
        std::vector<bool> italic;
    };
    const Case cases[] = {
        {"Pi", "π", {true}},
        {"PI", "π", {true}},
        {"mu", "μ", {true}},
        {"inf", "∞", {false}},
        {"Infinity", "∞", {false}},
        {"x", "x", {true}},
        {"xy", "xy", {false}},
        {"sin", "sin", {false}},
        {"x10", "x10", {true, false}},
        {"alpha2", "α2", {true, false}},
        {"x_1", "x_1", {false, false}},
        {"omicron", "omicron", {false}},
    };
    for (const Case& c : cases) {
        const RecordingCanvas rec = record(MathRenderer::identifier(c.name, s14));
        EXPECT_EQ(rec.joined(), QString::fromUtf8(c.glyphs)) << c.name;
        ASSERT_EQ(rec.texts.size(), c.italic.size()) << c.name;
        for (size_t i = 0; i < c.italic.size(); ++i)
            EXPECT_EQ(rec.texts[i].italic, c.italic[i]) << c.name << " run " << i;
    }
    // The subscript: script size, lowered by 0.18 s, right after the letter.
    const RecordingCanvas rec = record(MathRenderer::identifier("x10", s14));
    EXPECT_DOUBLE_EQ(rec.texts[1].size, 10.08);
    EXPECT_NEAR(rec.texts[1].at.y(), -0.18 * 14, 1e-9);
    EXPECT_NEAR(rec.texts[1].at.x(), MathRenderer::identifier("x", s14).width, 1e-9);
    EXPECT_EQ(MathRenderer::greek().size(), 23u);
    // Numbers are upright, exactly as written.
    const RecordingCanvas num = record(laidOut("0.50").box);
    EXPECT_EQ(num.joined(), "0.50");
    EXPECT_FALSE(num.texts[0].italic);
}

// One Greek table for both readers: a name is the LaTeX command of the letter the renderer sets,
// in any letter case.
TEST(Identifiers, GreekNamesReadAlikeInLatexAndTypeset) {
    for (const GreekLetter& g : greekLetters()) {
        const QString name = g.name.toString();
        for (const QString& spelled : {name, name.toUpper(), name.left(1).toUpper() + name.mid(1)}) {
            EXPECT_EQ(LatexWriter::symbol(spelled), u'\\' + name) << spelled.toStdString();
            const RecordingCanvas rec = record(MathRenderer::identifier(spelled, s14));
            EXPECT_EQ(rec.joined(), g.letter.toString()) << spelled.toStdString();
            ASSERT_EQ(rec.texts.size(), 1u) << spelled.toStdString();
            EXPECT_TRUE(rec.texts[0].italic) << spelled.toStdString();
        }
    }
    // A name outside the table is no letter for either.
    for (const char* other : {"omicron", "varphi", "alph", "mus"}) {
        EXPECT_EQ(LatexWriter::symbol(other), QStringLiteral("\\mathrm{%1}").arg(other)) << other;
        EXPECT_EQ(record(MathRenderer::identifier(other, s14)).joined(), QString::fromLatin1(other)) << other;
    }
}

TEST(Matrices, ColumnsRowsAndEmptyMatrix) {
    const auto rows = [](std::vector<int> lengths) {
        std::vector<std::vector<LatexWriter::NodePtr>> r;
        int k = 1;
        for (int n : lengths) {
            r.emplace_back();
            for (int i = 0; i < n; ++i)
                r.back().push_back(LatexWriter::Node::num(QString::number(k++)));
        }
        return LatexWriter::Node::matrix(r);
    };
    const auto empty = MathRenderer::layout(*rows({}), s14);
    const Box paren = MathRenderer::delimiter("(", 0.12 * 14, s14);
    EXPECT_NEAR(empty.box.width, 2 * paren.width, 1e-6) << "a zero body between normal-size parentheses";
    EXPECT_EQ(record(empty.box).texts.at(0).size, 14);

    const auto ragged = MathRenderer::layout(*rows({3, 1}), s14);
    const RecordingCanvas rec = record(ragged.box);
    EXPECT_EQ(rec.joined(), "(1234)");
    // "4" sits in the first column, centred like "1" above it.
    EXPECT_NEAR(rec.find("4")->at.x(), rec.find("1")->at.x(), 1e-9);
    EXPECT_LT(rec.find("4")->at.y(), rec.find("1")->at.y());
    const double digit = MathRenderer::upright("1", s14).width;
    const double body = 3 * digit + 2 * 0.5 * 14;
    const Box open = MathRenderer::delimiter("(", ragged.box.height(), s14);
    EXPECT_GT(ragged.box.width, body);
    EXPECT_NEAR(rec.find("3")->at.x() - rec.find("1")->at.x(), 2 * (digit + 0.5 * 14), 1e-9);
    (void)open;
}

TEST(Output, RenderDrawsInkInsideTheMarginAndSkipsEmptyBoxes) {
    const Box f = laidOut("(x+1)/sqrt(y)").box;
    const QImage image = MathRenderer::render(f, 2, 10, Qt::white);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), int(std::ceil((std::ceil(f.width) + 20) * 2)));
    EXPECT_EQ(image.height(), int(std::ceil((std::ceil(f.height()) + 20) * 2)));
    int ink = 0;
    bool inkInMargin = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink;
                if (x < 16 || y < 16 || x >= image.width() - 16 || y >= image.height() - 16)
                    inkInMargin = true;
            }
    EXPECT_GT(ink, 100);
    EXPECT_FALSE(inkInMargin);
    EXPECT_TRUE(MathRenderer::render(MathRenderer::empty(), 2).isNull());
}
