#include "calculator/engine/ComplexEvaluator.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/expression/FunctionTable.h"

#include "calculator/engine/QStringPrinter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {
QString eval(const char* text, ScriptVars vars = {}) {
    const auto r = ComplexEvaluator(std::move(vars)).evaluate(QString::fromUtf8(text));
    if (!r.ok())
        return r.error().kind == EvalFailure::Kind::Undefined ? QStringLiteral("undefined:") + r.error().name
                                                              : QStringLiteral("parse");
    return r.value().fmt();
}
} // namespace

TEST(ComplexEvaluator, Values) {
    const std::pair<const char*, const char*> cases[] = {
        {"2+3i", "2 + 3i"},
        {"(1+2i)*(3-i)", "5 + 5i"},
        {"i^2", "-1"},
        {"1/i", "-i"},
        {"2 i", "2i"},
        {"3 4", "34"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"0^0", "0"},
        {"e", "2.718281828"},
        {"pi", "3.141592654"},
        {"3-4j", "3 - 4i"},
        {"abs(3+4i)", "5"},
        {"arg(i)", "1.570796327"},
        {"re(2+3i)", "2"},
        {"im(2+3i)", "3"},
        {"conj(2+3i)", "2 - 3i"},
        {"exp(i*pi)", "-1"},
        {"ln(-1)", "3.141592654i"},
        {"log(e)", "1"},
        {"sin(i)", "1.175201194i"},
        {"cos(i)", "1.543080635"},
        {"(1+i)/0", "NaN + NaNi"},
        // The principal root: a negated real keeps the argument +π (the mended −0 case).
        {"sqrt(-4)", "2i"},
        {"sqrt(0-4)", "2i"},
        {"(-1)^0.5", "i"},
        {"arg(-1)", "3.141592654"},
        {"sqrt(conj(-4))", "2i"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(text), QString::fromUtf8(expected)) << text;
}

TEST(ComplexEvaluator, Names) {
    EXPECT_EQ(eval("i+1", {{QStringLiteral("i"), 5}}), QStringLiteral("6"));
    EXPECT_EQ(eval("j", {{QStringLiteral("i"), 5}}), QStringLiteral("i"));
    EXPECT_EQ(eval("pi", {{QStringLiteral("pi"), 3}}), QStringLiteral("3.141592654"));
    EXPECT_EQ(eval("a*i", {{QStringLiteral("a"), 2}}), QStringLiteral("2i"));
}

TEST(ComplexEvaluator, Failures) {
    const std::pair<const char*, const char*> cases[] = {
        {"foo+1", "undefined:foo"}, {"tan(1)", "parse"},    {"1e5", "parse"}, {"(1+i", "parse"},
        {"e(1)", "parse"},          {"", "parse"},          {"2pi", "parse"}, {"1.2.3", "parse"},
        {"1\t+i", "parse"},         {"x_1", "undefined:x"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(text), QString::fromUtf8(expected)) << text;
    EXPECT_EQ(eval(QString(100000, u'(').toUtf8().constData()), QStringLiteral("parse"));
}

// The evaluator's functions are the complex column of the function table, matched exactly.
TEST(ComplexEvaluator, TakesTheTablesComplexFunctionsOnly) {
    QStringList taken;
    for (const FunctionEntry& e : allFunctions()) {
        const QString name = e.name.toString();
        const bool ok = ComplexEvaluator({}).evaluate(name + QStringLiteral("(0.5+0.25i)")).ok();
        EXPECT_EQ(ok, e.complex != ComplexFunction::None) << name.toStdString();
        if (ok) taken << name;
        EXPECT_EQ(ComplexEvaluator::apply(name, {0.5, 0.25}).has_value(), ok) << name.toStdString();
    }
    taken.sort();
    EXPECT_EQ(taken,
              QStringList({"abs", "arg", "conj", "cos", "exp", "im", "ln", "log", "re", "sin", "sqrt"}));
    for (const char* text : {"SIN(i)", "Abs(i)", "sqrt(1, 2)", "sqrt()"})
        EXPECT_EQ(eval(text), QStringLiteral("parse")) << text;
}

TEST(ComplexText, Format) {
    const std::tuple<double, double, const char*> cases[] = {
        {1e-12, 1, "i"}, {2, 1e-12, "2"}, {3, -1, "3 - i"}, {0.5, 2.25, "0.5 + 2.25i"}, {0, -2, "-2i"},
        {0, -1, "-i"},   {1, 1, "1 + i"}, {0, 0, "0"},      {-0.0, -0.0, "0"},
    };
    for (const auto& [re, im, expected] : cases)
        EXPECT_EQ(Complex::fmt(re, im), QString::fromUtf8(expected)) << re << " " << im;
}

TEST(ComplexText, Power) {
    const Complex zero = Complex::pow({0, 0}, {-1, 3});
    EXPECT_EQ(zero.re, 0);
    EXPECT_EQ(zero.im, 0);
    const Complex sq = Complex::pow({0, 2}, {2, 0});
    EXPECT_NEAR(sq.re, -4, 1e-12);
    EXPECT_NEAR(sq.im, 0, 1e-12);
}
