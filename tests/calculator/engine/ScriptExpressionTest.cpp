#include "calculator/engine/ScriptEvaluator.h"

#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/QStringPrinter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace tovrika;

namespace {
QString failureText(const EvalResult<double>& r) {
    if (r.ok()) return QStringLiteral("ok");
    return r.error().kind == EvalFailure::Kind::Undefined ? QStringLiteral("undefined:") + r.error().name
                                                          : QStringLiteral("parse");
}
} // namespace

TEST(ScriptExpression, GrammarValues) {
    ScriptEvaluator ev;
    ev.vars.insert(QStringLiteral("x"), 3);
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"-2^2", 4},        {"-x^2", 9},
        {"2^-2", 0.25},     {"2^3^2", 512},
        {"8-3-2", 3},       {"8/4/2", 1},
        {"2*-3", -6},       {"--2", 2},
        {"+-+2", -2},       {"2x", 6},
        {"3(4+5)", 27},     {"(2)(3)", 6},
        {"(2)3", 6},        {"2pi", 2 * M_PI},
        {"2 3", 23},        {"SIN(0)", 0},
        {"Pi*2", 2 * M_PI}, {"E", M_E},
        {"1/0", INFINITY},  {"-1/0", -INFINITY},
        {".5+5.", 5.5},     {"sin(pi)", 1.2246467991473532e-16},
    };
    for (const Case& c : cases) {
        const auto r = ev.evaluate(QString::fromUtf8(c.text));
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_DOUBLE_EQ(r.value(), c.expected) << c.text;
    }
}

TEST(ScriptExpression, NotANumberIsNoFailure) {
    ScriptEvaluator ev;
    for (const char* text : {"0/0", "(-8)^(1/3)", "foo(2)", "sqrt(-1)"}) {
        const auto r = ev.evaluate(QString::fromUtf8(text));
        ASSERT_TRUE(r.ok()) << text;
        EXPECT_TRUE(std::isnan(r.value())) << text;
    }
    ev.run(QStringLiteral("f(x) = x"));
    EXPECT_TRUE(std::isnan(ev.evaluate(QStringLiteral("f(2)")).value()));
}

TEST(ScriptExpression, Failures) {
    ScriptEvaluator ev;
    ev.vars.insert(QStringLiteral("x2"), 5);
    const std::pair<const char*, const char*> cases[] = {
        {"sin x", "undefined:sinx"},
        {"sin(1,2)", "parse"},
        {"(1+2", "parse"},
        {"1+", "parse"},
        {"1+2)", "parse"},
        {"Q", "undefined:Q"},
        {"1e5", "undefined:e5"},
        {"1.2.3", "parse"},
        {"½", "parse"},
        {"_a", "parse"},
        {"1\t+2", "parse"},
        {"", "parse"},
        {"x2", "ok"},
        {"٣", "parse"},
        // A name ending in a digit multiplies, unless it is a function: atan2 takes two arguments,
        // which no expression does.
        {"x2(1,2)", "parse"},
        {"log10(2)", "undefined:log10"},
        {"1+atan2(1,1)", "parse"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(failureText(ev.evaluate(QString::fromUtf8(text))), QString::fromUtf8(expected)) << text;
}

// A name that ends in a digit calls a function of the table ("log2(8)"); any other name multiplies
// the parentheses after it ("x2(3)"), as "2(3)" does. The preprocessing, the interpreter, the
// function compiler and a plot line read each text the same way.
TEST(ScriptExpression, NamesEndingInADigitReadAlikeInEveryReader) {
    ScriptEvaluator ev;
    ev.vars.insert(QStringLiteral("x"), 2);
    ev.vars.insert(QStringLiteral("x2"), 5);
    const auto atTwo = [](const QString& text) -> std::optional<double> {
        const auto f = FunctionCompiler::compileText(text);
        return f ? std::optional<double>((*f)(2)) : std::nullopt;
    };
    using V = std::optional<double>;
    struct Case {
        const char* text;
        const char* prepared;
        V value;    // the interpreter's, x = 2 and x2 = 5; none for an error
        V compiled; // the compiled function at x = 2; none when it does not compile
        V plotted;  // the same for "plot(text)", whose variables are written out
    };
    const Case cases[] = {
        {"log2(8)", "log2(8)", 3, 3, 3},
        {"log2(x)", "log2(x)", 1, 1, 1},
        {"LOG2(x)", "log2(x)", 1, 1, 1},
        {"2log2(x)+1", "2*log2(x)+1", 3, 3, 3},
        {"log2(x)(3)", "log2(x)*(3)", 3, 3, 3},
        {"sqrt(log2(16))", "sqrt(log2(16))", 2, 2, 2},
        {"x2(3)", "x2*(3)", 15, std::nullopt, 15},
        {"2(3)", "2*(3)", 6, 6, 6},
        {"log10(100)", "log10*(100)", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FunctionCompiler::prepare(text), QString::fromUtf8(c.prepared)) << c.text;
        const auto value = ev.evaluate(text);
        EXPECT_EQ(value.ok() ? V(value.value()) : std::nullopt, c.value) << c.text;
        EXPECT_EQ(atTwo(text), c.compiled) << c.text;
        const ScriptResult plotted = ev.interpret(QStringLiteral("plot(%1)").arg(text));
        ASSERT_TRUE(plotted.plot) << c.text;
        EXPECT_EQ(atTwo(plotted.plot->expression), c.plotted)
            << c.text << " plotted as " << plotted.plot->expression.toStdString();
    }

    // The numeric built-ins compile their function of x the same way, and so does a definition.
    const ScriptResult integral = ev.interpret(QStringLiteral("integrate(log2(x), 1, 2)"));
    ASSERT_TRUE(integral.ansValue());
    EXPECT_NEAR(*integral.ansValue(), 2 - 1 / std::log(2.0), 1e-9);
    ev.run(QStringLiteral("f(x) = log2(x)"));
    EXPECT_EQ(ev.functions.value(QStringLiteral("f")), QStringLiteral("log2(x)"));
    const ScriptResult plot = ev.interpret(QStringLiteral("plot(3f)"));
    ASSERT_TRUE(plot.plot);
    EXPECT_EQ(atTwo(plot.plot->expression), 3);
}

TEST(ScriptExpression, DeepNestingIsAParseFailure) {
    ScriptEvaluator ev;
    EXPECT_EQ(failureText(ev.evaluate(QString(100000, u'(') + u'1' + QString(100000, u')'))),
              QStringLiteral("parse"));
    EXPECT_EQ(failureText(ev.evaluate(QString(100000, u'-') + u'1')), QStringLiteral("parse"));
    EXPECT_EQ(failureText(ev.evaluate(QStringLiteral("2") + QStringLiteral("^2").repeated(50000))),
              QStringLiteral("parse"));
    EXPECT_EQ(ev.evaluate(QString(60, u'(') + u'1' + QString(60, u')')).value(), 1);
}

TEST(ScriptExpression, ValueAtAPointRestoresXAndY) {
    ScriptEvaluator ev;
    EXPECT_EQ(ev.value(QStringLiteral("x*y"), 2, 3), 6);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x")));
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("y")));
    EXPECT_FALSE(ev.value(QStringLiteral("1/x"), 0, 0).has_value());
    EXPECT_FALSE(ev.value(QStringLiteral("z"), 0, 0).has_value());
    ev.run(QStringLiteral("x = 7"));
    ev.run(QStringLiteral("1"));
    EXPECT_EQ(ev.value(QStringLiteral("x+y"), 1, 1), 2);
    EXPECT_EQ(ev.vars.value(QStringLiteral("x")), 7);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("y")));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 1);
}
