#include "calculator/engine/BuiltinContext.h"
#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/ScriptEvaluator.h"

#include "calculator/engine/QStringPrinter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

TEST(BuiltinDispatch, NinetyDistinctNames) {
    EXPECT_EQ(ScriptEvaluator::numericNameList().size(), 90);
    EXPECT_EQ(ScriptEvaluator::numericNames().size(), 90);
}

// The four tables hold each of the 90 names once, and every entry has a handler and a usage text.
TEST(BuiltinDispatch, TablesHoldEachNameOnce) {
    QStringList tableNames;
    for (const Builtin* builtin : allBuiltins()) {
        tableNames << builtin->name;
        SCOPED_TRACE(builtin->name.toStdString());
        EXPECT_NE(builtin->handler, nullptr);
        EXPECT_TRUE(builtin->usageText().startsWith(QStringLiteral("⚠ ")));
        EXPECT_EQ(findBuiltin(builtin->name), builtin);
    }
    EXPECT_EQ(tableNames.size(), 90);
    EXPECT_EQ(QSet<QString>(tableNames.cbegin(), tableNames.cend()), ScriptEvaluator::numericNames());
    EXPECT_EQ(findBuiltin(QStringLiteral("sin")), nullptr);
    EXPECT_EQ(findBuiltin(QStringLiteral("MEAN")), nullptr);
    // The texts a palette or completion would show: the name filled in, synonyms keeping theirs.
    EXPECT_EQ(findBuiltin(QStringLiteral("avg"))->usageText(), QStringLiteral("⚠ avg(number, number, …)"));
    EXPECT_EQ(findBuiltin(QStringLiteral("fsolve"))->usageText(),
              QStringLiteral("⚠ solve(expression, from, to)"));
}

// Every name reaches a family and answers: with no usable arguments, its usage text.
TEST(BuiltinDispatch, EveryNameAnswersItsUsageWithoutArguments) {
    for (const QString& name : ScriptEvaluator::numericNameList()) {
        ScriptEvaluator ev;
        ev.vars.insert(QStringLiteral("ans"), 7);
        const ScriptResult r = ev.interpret(name + QStringLiteral("()"));
        const QString out = resultText(r);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(out.startsWith(QStringLiteral("⚠ "))) << out.toStdString();
        EXPECT_FALSE(r.ansValue().has_value());
        EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 7);
    }
}

TEST(BuiltinDispatch, NamesAreLoweredAndSynonymsShowTheirFixedUsage) {
    ScriptEvaluator ev;
    EXPECT_EQ(ev.run(QStringLiteral("int(x)")), QStringLiteral("⚠ integrate(expression, from, to)"));
    EXPECT_EQ(ev.run(QStringLiteral("ROOT()")), QStringLiteral("⚠ solve(expression, from, to)"));
    EXPECT_EQ(ev.run(QStringLiteral("avg()")), QStringLiteral("⚠ avg(number, number, …)"));
    EXPECT_EQ(ev.run(QStringLiteral("mean()")), QStringLiteral("⚠ mean(number, number, …)"));
    // An assignment whose expression is a built-in call is no built-in call.
    EXPECT_EQ(ev.run(QStringLiteral("a = sum(1,2)")), QStringLiteral("⚠︎ error in expression"));
}

class BuiltinReaders : public ::testing::Test {
protected:
    ScriptEvaluator ev;
    BuiltinContext ctx{ev};
};

TEST_F(BuiltinReaders, ScalarArguments) {
    EXPECT_EQ(ctx.scalar(QStringLiteral("2^3")), 8);
    EXPECT_EQ(ctx.scalar(QStringLiteral("SIN(0) + 1")), 1);
    EXPECT_FALSE(ctx.scalar(QStringLiteral("1/0")).has_value());
    EXPECT_FALSE(ctx.scalar(QStringLiteral("")).has_value());
    EXPECT_FALSE(ctx.scalar(QStringLiteral("y")).has_value());
    // x is 0 while the user has none ...
    EXPECT_EQ(ctx.scalar(QStringLiteral("x + 1")), 1);
    // ... and the user's x once there is one.
    ev.run(QStringLiteral("x = 4"));
    EXPECT_EQ(ctx.scalar(QStringLiteral("x + 1")), 5);
}

TEST_F(BuiltinReaders, VariablesReadBackAtFullPrecision) {
    // Values with exponent form or more than ten digits survive the trip through the compiler.
    EXPECT_EQ(ctx.scalar(QStringLiteral("hP")), 6.62607015e-34);
    EXPECT_EQ(ctx.scalar(QStringLiteral("NA")), 6.02214076e23);
    ev.run(QStringLiteral("a = 1/3"));
    EXPECT_EQ(ctx.scalar(QStringLiteral("a")), 1.0 / 3);
    ev.run(QStringLiteral("b = -2"));
    EXPECT_EQ(ctx.scalar(QStringLiteral("3b")), -6);
    EXPECT_EQ(ctx.scalar(QStringLiteral("2^b")), 0.25);
    ev.run(QStringLiteral("k = 3"));
    EXPECT_EQ(ctx.scalar(QStringLiteral("2k")), 6);
}

TEST_F(BuiltinReaders, FunctionArguments) {
    ev.run(QStringLiteral("f(x) = x^2"));
    const auto f = ctx.compileArg(QStringLiteral("2f + 1"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ((*f)(3), 19);
    EXPECT_FALSE(ctx.compileArg(QStringLiteral("1/n")).has_value());
}

TEST_F(BuiltinReaders, NumberLists) {
    EXPECT_EQ(ctx.numbers({QStringLiteral("1"), QStringLiteral("2+3")}), (QList<double>{1, 5}));
    EXPECT_FALSE(ctx.numbers({QStringLiteral("1"), QString()}).has_value());
    EXPECT_FALSE(ctx.numbers({QString()}).has_value());
}

TEST_F(BuiltinReaders, MatrixLiterals) {
    struct Case {
        const char* text;
        std::optional<Matrix> expected;
    };
    ev.run(QStringLiteral("a = 2"));
    const Case cases[] = {
        {"[1, 2; 3, 4]", Matrix{{1, 2}, {3, 4}}},
        {" [1; 2; 3]\t", Matrix{{1}, {2}, {3}}},
        {"[1 2; 3 4]", Matrix{{12}, {34}}},
        {"[a, 1; 1, a]", Matrix{{2, 1}, {1, 2}}},
        {"[sqrt(4), (1+1)]", Matrix{{2, 2}}},
        {"[]", std::nullopt},
        {"[1, , 2]", std::nullopt},
        {"[1, 2; 3]", std::nullopt},
        {"1, 2", std::nullopt},
        {"[q]", std::nullopt},
        {"[1, 2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ctx.parseMatrixLiteral(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(BuiltinReaders, MatrixText) {
    EXPECT_EQ(BuiltinContext::matrixLiteralText({{1, 2}, {3, 4}}), QStringLiteral("[1, 2; 3, 4]"));
    EXPECT_EQ(BuiltinContext::matrixLiteralText({{0.5, 2}}), QStringLiteral("[0.5, 2]"));
    EXPECT_EQ(BuiltinContext::matrixLiteralText({{1}, {2}, {3}}), QStringLiteral("[1; 2; 3]"));
    EXPECT_EQ(BuiltinContext::matrixLiteralText({{}}), QStringLiteral("[]"));
    EXPECT_EQ(BuiltinContext::matrixLiteralText({{-0.0, NAN, INFINITY, -INFINITY, 1e20}}),
              QStringLiteral("[0, NaN, ∞, -∞, 1e+20]"));
}

TEST_F(BuiltinReaders, AnswerRecords) {
    const BuiltinAnswer answer = ctx.answer(QStringLiteral("det = -2"), -2);
    EXPECT_FALSE(answer.failed);
    EXPECT_EQ(answer.text, QStringLiteral("det = -2"));
    EXPECT_EQ(answer.value, -2);
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), -2);
}

TEST_F(BuiltinReaders, ScopedVariablesPutBackWhatWasThere) {
    ev.run(QStringLiteral("y = 5"));
    {
        BuiltinContext::ScopedVariables scope(ctx);
        scope.set(QStringLiteral("x"), 1);
        scope.set(QStringLiteral("y"), 2);
        scope.set(QStringLiteral("y"), 3);
        EXPECT_EQ(ctx.evaluate(QStringLiteral("x + y")), 4);
    }
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x")));
    EXPECT_EQ(ev.vars.value(QStringLiteral("y")), 5);
    EXPECT_FALSE(ctx.evaluate(QStringLiteral("x")).has_value());
}

TEST(BuiltinNumerics, Simpson) {
    const auto sq = [](double x) { return x * x; };
    EXPECT_NEAR(BuiltinContext::simpson(sq, 0, 1, 2000), 1.0 / 3, 1e-12);
    EXPECT_EQ(BuiltinContext::simpson(sq, 1, 1, 2000), 0);
    EXPECT_LT(BuiltinContext::simpson(sq, 1, 0, 2000), 0);
    int calls = 0;
    BuiltinContext::simpson(
        [&](double) {
            ++calls;
            return 1.0;
        },
        0, 1, 3); // odd n becomes 4
    EXPECT_EQ(calls, 5);
}

TEST(BuiltinNumerics, Derivative) {
    EXPECT_NEAR(BuiltinContext::derivative([](double x) { return x * x * x; }, 2), 12, 1e-6);
    EXPECT_NEAR(BuiltinContext::derivative([](double x) { return std::sin(x); }, 0), 1, 1e-9);
}

TEST(BuiltinNumerics, Bisect) {
    EXPECT_NEAR(*BuiltinContext::bisect([](double x) { return x * x - 2; }, 0, 2), std::sqrt(2.0), 1e-12);
    EXPECT_FALSE(BuiltinContext::bisect([](double x) { return x * x + 1; }, -5, 5).has_value());
    // No sign change between the bounds: the scan finds one of the roots.
    const auto r = BuiltinContext::bisect([](double x) { return x * x - 1; }, -2, 2);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(std::fabs(*r), 1, 1e-12);
    EXPECT_EQ(BuiltinContext::bisect([](double x) { return x - 3; }, 3, 7), 3);
}

TEST(BuiltinDispatch, MatrixAnswersCarryTheirMatrix) {
    struct Case {
        const char* line;
        const char* text;
        Matrix matrix;
    };
    const Case cases[] = {
        {"transpose([1, 2; 3, 4])", "A^T = [1, 3; 2, 4]", {{1, 3}, {2, 4}}},
        {"matmul([1, 2], [3; 4])", "A*B = [11]", {{11}}},
        {"eye(2)", "[1, 0; 0, 1]", {{1, 0}, {0, 1}}},
        {"cross(1, 0, 0, 0, 1, 0)", "cross = [0; 0; 1]", {{0}, {0}, {1}}},
        {"inv(1, 2, 3, 4)", "A^(-1) = [-2, 1; 1.5, -0.5]", {{-2, 1}, {1.5, -0.5}}},
    };
    for (const Case& c : cases) {
        ScriptEvaluator ev;
        const ScriptResult r = ev.interpret(QString::fromUtf8(c.line));
        EXPECT_EQ(resultText(r), QString::fromUtf8(c.text)) << c.line;
        EXPECT_EQ(r.matrix, std::optional<Matrix>(c.matrix)) << c.line;
        EXPECT_FALSE(r.failed()) << c.line;
    }
    // A failure is a failure by its kind, and carries no value.
    ScriptEvaluator ev;
    const ScriptResult singular = ev.interpret(QStringLiteral("inv([1, 2; 2, 4])"));
    EXPECT_TRUE(singular.failed());
    EXPECT_FALSE(singular.matrix || singular.ansValue());
}
