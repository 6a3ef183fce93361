#include "calculator/engine/FunctionCompiler.h"

#include "calculator/engine/QStringPrinter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

TEST(FunctionCompiler, Preprocess) {
    const std::pair<const char*, const char*> cases[] = {
        {"2x", "2*x"},
        {"3.5x", "3.5*x"},
        {"2(x+1)", "2*(x+1)"},
        {"(x+1)(x-1)", "(x+1)*(x-1)"},
        {"(x)2", "(x)*2"},
        {"2sin(x)", "2*sin(x)"},
        {"sin(x)cos(x)", "sin(x)*cos(x)"},
        {"x2", "x2"},
        {"x(2)", "x(2)"},
        {"1e5", "1*e5"},
        {"2_a", "2*_a"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FunctionCompiler::preprocess(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(FunctionCompiler, TextsThatDoNotCompile) {
    for (const char* text :
         {"", "x+", "(x", "y", "t", "x_1", "pi(2)", "x(2)", "1e5", "1.2.3", "½", "2^", "()", "sin x"}) {
        EXPECT_FALSE(FunctionCompiler::compileText(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(FunctionCompiler, Values) {
    struct Case {
        const char* text;
        double x;
        double expected;
    };
    const Case cases[] = {
        {"-x^2", 3, 9},
        {"0-x^2", 3, -9},
        {"2x^2", 3, 18},
        {"e^x", 1, M_E},
        {"x^-1", 4, 0.25},
        {"2^3^2", 0, 512},
        {"8-3-2", 0, 3},
        {"8/4/2", 0, 1},
        {"--x", 2, 2},
        {"1/x", 0, INFINITY},
        {"ln(0)", 0, -INFINITY},
        {"deg(pi)", 0, 180},
        {"round(-2.5)", 0, -3},
        {"round(2.5)", 0, 3},
        {"sign(0)", 0, 0},
        {"sign(-3)", 0, -1},
        {"fact(5)", 0, 120},
        {"cbrt(-8)", 0, -2},
        {"sin(x)cos(x)", 0.5, std::sin(0.5) * std::cos(0.5)},
        {"2 3", 0, 23},
        {"X + PI", 1, 1 + M_PI},
        {"5.", 0, 5},
        {".5x", 4, 2},
        {"x*x*x+x/2-3", 2, 6},
        {"(x+1)^2", 2, 9},
        {"3*sin(x)", 0.5, 3 * std::sin(0.5)},
        {"1-x", 4, -3},
        {"2/x", 4, 0.5},
    };
    for (const Case& c : cases) {
        const auto f = FunctionCompiler::compileText(QString::fromUtf8(c.text));
        ASSERT_TRUE(f.has_value()) << c.text;
        EXPECT_DOUBLE_EQ((*f)(c.x), c.expected) << c.text;
    }
}

TEST(FunctionCompiler, NotANumberResults) {
    for (const char* text : {"sqrt(x)", "foo(x)", "e(x)", "(-8)^(1/3)"}) {
        const auto f = FunctionCompiler::compileText(QString::fromUtf8(text));
        ASSERT_TRUE(f.has_value()) << text;
        EXPECT_TRUE(std::isnan((*f)(-1))) << text;
    }
    EXPECT_NEAR((*FunctionCompiler::compileText(QStringLiteral("fact(0.5)")))(0), 0.886227, 1e-6);
}

TEST(FunctionCompiler, NamedTable) {
    const std::pair<const char*, double> cases[] = {
        {"sin", std::sin(0.3)},
        {"cos", std::cos(0.3)},
        {"tan", std::tan(0.3)},
        {"asin", std::asin(0.3)},
        {"acos", std::acos(0.3)},
        {"atan", std::atan(0.3)},
        {"sinh", std::sinh(0.3)},
        {"cosh", std::cosh(0.3)},
        {"tanh", std::tanh(0.3)},
        {"sqrt", std::sqrt(0.3)},
        {"abs", 0.3},
        {"exp", std::exp(0.3)},
        {"ln", std::log(0.3)},
        {"log", std::log10(0.3)},
        {"floor", 0},
        {"ceil", 1},
        {"round", 0},
        {"asinh", std::asinh(0.3)},
        {"acosh", std::acosh(0.3)},
        {"atanh", std::atanh(0.3)},
        {"log2", std::log2(0.3)},
        {"cbrt", std::cbrt(0.3)},
        {"sign", 1},
        {"trunc", 0},
        {"fact", std::tgamma(1.3)},
        {"gamma", std::tgamma(0.3)},
        {"deg", 0.3 * 180 / M_PI},
        {"rad", 0.3 * M_PI / 180},
        {"sec", 1 / std::cos(0.3)},
        {"csc", 1 / std::sin(0.3)},
        {"cot", 1 / std::tan(0.3)},
    };
    EXPECT_EQ(std::size(cases), 31u);
    for (const auto& [name, value] : cases) {
        const double got = FunctionCompiler::applyNamed(QString::fromLatin1(name), 0.3);
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(got)) << name;
        else
            EXPECT_DOUBLE_EQ(got, value) << name;
    }
    EXPECT_TRUE(std::isnan(FunctionCompiler::applyNamed(u"SIN", 0.3)));
}

TEST(FunctionCompiler, DeepNestingIsRefusedNotCrashed) {
    const QString deep = QString(5000, u'(') + u'x' + QString(5000, u')');
    EXPECT_FALSE(FunctionCompiler::compileText(deep).has_value());
    EXPECT_FALSE(FunctionCompiler::compileText(QString(100000, u'-') + u'x').has_value());
    const QString fine = QString(50, u'(') + u'x' + QString(50, u')');
    EXPECT_EQ((*FunctionCompiler::compileText(fine))(2), 2);
    // Long flat chains need no depth.
    QString chain = QStringLiteral("x");
    for (int k = 0; k < 5000; ++k)
        chain += QStringLiteral("+x");
    EXPECT_EQ((*FunctionCompiler::compileText(chain))(1), 5001);
}

TEST(FunctionCompiler, ConstantsFoldAndTheFunctionOutlivesTheCompiler) {
    std::optional<CompiledFunction> f;
    {
        FunctionCompiler compiler(FunctionCompiler::prepare(QStringLiteral("2*3+x")));
        f = compiler.compile();
    }
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ((*f)(1), 7);
    EXPECT_LE(f->length(), 2);
}

TEST(FunctionCompiler, ParsePowerFromOutside) {
    FunctionCompiler compiler(QStringLiteral("2^x+1"));
    EXPECT_TRUE(compiler.parsePower());
    EXPECT_EQ(compiler.position(), 3);
}
