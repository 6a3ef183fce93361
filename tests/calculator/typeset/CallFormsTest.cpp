// Every formula form of a built-in call, through what it draws: the glyphs in drawing order, and
// for the forms whose placement matters, where they go.
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::test;
using Box = MathRenderer::Box;
using Style = MathRenderer::Style;

namespace {

const Style s14{14, Qt::black};

QString glyphs(const char* input) {
    const auto laid = laidOut(input);
    EXPECT_EQ(laid.prec, 10) << input;
    return record(laid.box).joined();
}

} // namespace

TEST(CallForms, EachFormDrawsItsGlyphsInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"integrate(x^2, 0, 1)", "∫10x2dx"},
        {"int(f)", "∫fdx"},
        {"area(x, 0, 2)", "∫20xdx"},
        {"diff(x^2)", "ddx(x2)"},
        {"diff(x^2, 3)", "ddx(x2)|x=3"},
        {"seriessum(1/n^2, 1, 10)", "∑10n=11n2"},
        {"partial(k)", "∑k"},
        {"fib(10)", "F10"},
        {"harmonic(n)", "Hn"},
        {"geomsum(a, r, n)", "Sn"},
        {"arithsum(1, 2, 3)", "S3"},
        {"binom(10, 3, 0.5)", "(103)0.53(1−0.5)10−3"},
        {"binom(n, k)", "binom(n,k)"},
        {"poisson(k, lambda)", "λke−λk!"},
        {"normpdf(x, 0, 1)", "φ(x;μ=0,σ=1)"},
        {"normcdf(x, m, s)", "Φ(x;μ=m,σ=s)"},
        {"linsolve(1, 2, 3, 4, 5, 6)", "{1x+2y=34x+5y=6"},
        {"linsolve(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", "{1x+2y+3z=45x+6y+7z=89x+10y+11z=12"},
        {"linsolve(1, 2, 3, 4, 5, 6, 7, 8, 9)", "linsolve(1,2,3,4,5,6,7,8,9)"},
        {"dot(1, 2, 3, 4, 5, 6)", "(1,2,3)·(4,5,6)"},
        {"cross(1, 2, 3, 4, 5, 6)", "(1,2,3)×(4,5,6)"},
        {"vangle(1, 0, 0, 1)", "(1,0)∠(0,1)"},
        {"dot(1, 2, 3)", "dot(1,2,3)"},
        {"norm(3, 4)", "‖34‖"},
        {"ode(x*y)", "y′=xy"},
        {"sum(k^2, 1, 10)", "∑10x=1k2"},
        {"prod(k, 1, 5)", "∏5x=1k"},
        {"sum(k)", "∑k"},
        {"limit(sin(x)/x)", "limx→0sin(x)x"},
        {"limit(f, 2)", "limx→2f"},
        {"sqrt(x)", "x"},
        {"cbrt(x)", "x3"},
        {"nroot(x, 5)", "x5"},
        {"nroot(x)", "nroot(x)"},
        {"abs(x)", "|x|"},
        {"floor(x)", "⌊x⌋"},
        {"ceil(x)", "⌈x⌉"},
        {"fact(n+1)", "(n+1)!"},
        {"fact(n)", "n!"},
        {"exp(x)", "ex"},
        {"pow(x+1, 2)", "(x+1)2"},
        {"pow(x, 2)", "x2"},
        {"log(x)", "log10(x)"},
        {"log2(x)", "log2(x)"},
        {"logb(x, 3)", "log3(x)"},
        {"logb(x)", "logb(x)"},
        {"gamma(x)", "Γ(x)"},
        {"mod(a, b+1)", "amod(b+1)"},
        {"mod(a+1, b)", "a+1modb"},
        {"hypot(a, b)", "a2+b2"},
        {"f(x)", "f(x)"},
        {"sinh(x)", "sinh(x)"},
        {"Sqrt(x)", "Sqrt(x)"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(glyphs(input), QString::fromUtf8(expected)) << input;
}

// The renderer has no form of its own for determinants and inverses: name and arguments, upright.
TEST(CallForms, DeterminantsAndInversesAreTheirNameAndArguments) {
    const std::pair<const char*, const char*> cases[] = {
        {"det(A)", "det(A)"},
        {"inv(A, B)", "inv(A,B)"},
        {"det()", "det"},
    };
    for (const auto& [input, expected] : cases) {
        const RecordingCanvas rec = record(laidOut(input).box);
        EXPECT_EQ(rec.joined(), QString::fromUtf8(expected)) << input;
        EXPECT_FALSE(rec.texts.at(0).italic) << input;
    }
}

// The probability terms group their operands like the plain operators would.
TEST(CallForms, ProbabilityTermsGroupCompoundOperands) {
    const std::pair<const char*, const char*> cases[] = {
        {"binom(n, k, 1-p)", "(nk)(1−p)k(1−(1−p))n−k"},
        {"binom(n, k+1, p)", "(nk+1)pk+1(1−p)n−(k+1)"},
        {"poisson(n+1, a+b)", "(a+b)n+1e−(a+b)(n+1)!"},
        {"poisson(k, 2*m)", "(2m)ke−2mk!"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(glyphs(input), QString::fromUtf8(expected)) << input;
}

TEST(CallForms, RootsDrawOneSignAndTheirDegreeAtScriptSize) {
    for (const char* input : {"sqrt(x)", "cbrt(x)", "nroot(x, 5)", "hypot(a, b)"}) {
        const RecordingCanvas rec = record(laidOut(input).box);
        EXPECT_EQ(rec.strokes.size(), 1u) << input;
    }
    EXPECT_DOUBLE_EQ(record(laidOut("cbrt(x)").box).find("3")->size, 10.08);
    EXPECT_FALSE(record(laidOut("cbrt(x)").box).find("3")->italic);
}

TEST(CallForms, NamesAreItalicOnlyForOneLetterFunctions) {
    EXPECT_TRUE(record(laidOut("f(x)").box).texts.at(0).italic);
    EXPECT_FALSE(record(laidOut("sinh(x)").box).texts.at(0).italic);
    // sinh(x): the name, 0.04 s, then the parenthesised list.
    const Box name = MathRenderer::upright("sinh", s14);
    const RecordingCanvas rec = record(laidOut("sinh(x)").box);
    EXPECT_NEAR(rec.find("(")->at.x(), name.width + 0.04 * 14, 1e-9);
    // A call without arguments is the bare name.
    const Box bare = MathRenderer::call("pi2", {}, s14);
    EXPECT_EQ(record(bare).joined(), "pi2");
    EXPECT_NEAR(bare.width, MathRenderer::upright("pi2", s14).width, 1e-9);
}

TEST(CallForms, IntegralLimitsSitAtTheSignsTopAndBottom) {
    const Box box = laidOut("integrate(x^2, 0, 1)").box;
    const RecordingCanvas rec = record(box);
    const DrawnText* sign = rec.find("∫");
    const DrawnText* upper = rec.find("1");
    const DrawnText* lower = rec.find("0");
    ASSERT_TRUE(sign && upper && lower);
    EXPECT_DOUBLE_EQ(sign->size, 28);
    EXPECT_DOUBLE_EQ(upper->size, 10.08);
    const Box signBox = MathRenderer::bigOperator("∫", std::nullopt, std::nullopt, true, s14);
    const Box one = MathRenderer::upright("1", Style{10.08, Qt::black});
    const Box zero = MathRenderer::upright("0", Style{10.08, Qt::black});
    EXPECT_NEAR(upper->at.y() + one.ascent, signBox.ascent, 1e-9);
    EXPECT_NEAR(lower->at.y() - zero.descent, -signBox.descent, 1e-9);
    EXPECT_NEAR(upper->at.x(), signBox.width + 0.06 * 14, 1e-9);
    EXPECT_NEAR((signBox.ascent - signBox.descent) / 2, s14.axis(), 1e-9);
}

TEST(CallForms, SumLimitsStackCentredAboveAndBelow) {
    const Box box = laidOut("sum(k, 1, 10)").box;
    const RecordingCanvas rec = record(box);
    const Box sign = MathRenderer::bigOperator("∑", std::nullopt, std::nullopt, false, s14);
    const Style t{10.08, Qt::black};
    const Box ten = MathRenderer::upright("10", t);
    const Box lower = MathRenderer::row(
        {MathRenderer::identifier("x", t), MathRenderer::upright("=", t), MathRenderer::upright("1", t)},
        0.14 * 10.08);
    const double g = 0.12 * 14;
    EXPECT_NEAR(box.ascent, sign.ascent + g + ten.height(), 1e-9);
    EXPECT_NEAR(box.descent,
                std::max(sign.descent + g + lower.height(), MathRenderer::identifier("k", s14).descent),
                1e-9);
    EXPECT_NEAR(rec.find("10")->at.y(), sign.ascent + g + ten.descent, 1e-9);
    EXPECT_NEAR(rec.find("x")->at.y(), -(sign.descent + g + lower.ascent), 1e-9);
    const double W = std::max({sign.width, ten.width, lower.width});
    EXPECT_NEAR(rec.find("10")->at.x(), (W - ten.width) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(rec.find("∑")->size, 24.5);
}

TEST(CallForms, DerivativeAtAPointIsLoweredToTheDerivativesBottom) {
    const Box d = laidOut("diff(x^2)").box;
    const RecordingCanvas rec = record(laidOut("diff(x^2, 3)").box);
    const DrawnText* bar = rec.find("|");
    const DrawnText* three = rec.find("3");
    ASSERT_TRUE(bar && three);
    EXPECT_NEAR(three->at.y(), -d.descent, 1e-9);
    EXPECT_DOUBLE_EQ(three->size, 10.08);
    EXPECT_GT(bar->size, 14) << "the bar grows to the derivative's height";
}

TEST(CallForms, LimitPutsTheApproachRowUnderLim) {
    const RecordingCanvas rec = record(laidOut("limit(f, 2)").box);
    const Box lim = MathRenderer::upright("lim", s14);
    const Style t{10.08, Qt::black};
    const Box approach = MathRenderer::row({MathRenderer::identifier("x", t),
                                            MathRenderer::space(0.12 * 10.08), MathRenderer::upright("→", t),
                                            MathRenderer::space(0.12 * 10.08), MathRenderer::upright("2", t)},
                                           0);
    EXPECT_NEAR(rec.find("x")->at.y(), -(lim.descent + 0.1 * 14 + approach.ascent), 1e-9);
    const double W = std::max(lim.width, approach.width);
    EXPECT_NEAR(rec.find("lim")->at.x(), (W - lim.width) / 2, 1e-9);
    EXPECT_NEAR(rec.find("x")->at.x(), (W - approach.width) / 2, 1e-9);
}

TEST(CallForms, LinearSystemStacksEquationsLeftAlignedOnTheAxis) {
    const Box box = laidOut("linsolve(1, 2, 3, 4, 5, 6)").box;
    const RecordingCanvas rec = record(box);
    const DrawnText* first = rec.find("1");
    const DrawnText* second = rec.find("4");
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->at.x(), second->at.x());
    EXPECT_GT(first->at.y(), second->at.y());
    EXPECT_GT(rec.find("{")->size, 14);
    EXPECT_TRUE(rec.find("x")->italic);
}

TEST(CallForms, BinomialCoefficientStacksTopOverBottom) {
    const RecordingCanvas rec = record(laidOut("binom(10, 3, 0.5)").box);
    const Box three = MathRenderer::upright("3", s14);
    const Box ten = MathRenderer::upright("10", s14);
    EXPECT_NEAR(rec.find("3")->at.y(), -three.ascent, 1e-9);
    EXPECT_NEAR(rec.find("10")->at.y(), 0.2 * 14 + ten.descent, 1e-9);
}
