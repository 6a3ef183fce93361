// Random trees through the one parser and every reader of the expression language: printing a
// tree and reading it back gives the same tree in each dialect, and the interpreter, the function
// compiler, the complex evaluator and the programmer expressions agree on the value of a tree.
#include "calculator/engine/ComplexEvaluator.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/ProgExpression.h"
#include "calculator/engine/QStringPrinter.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/expression/Expression.h"
#include "calculator/expression/LatexWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tovrika;

namespace {

struct Shape {
    std::vector<QString> names;     // identifiers to draw from
    std::vector<QString> functions; // one-argument calls
    QString binaryOps = QStringLiteral("+-*/^");
    bool smallIntegerExponents = false; // "^" only with 2 or 3 on the right
    bool multiArgCalls = false;
    bool matrices = false;
    int base = 10;
    int maxNumber = 99;
    bool decimals = true;
};

class TreeMaker {
public:
    TreeMaker(unsigned seed, Shape shape) : rng(seed), s(std::move(shape)) {}

    ExprPtr tree(int depth) {
        const int pick = depth <= 0 ? int(roll(3)) : int(roll(10));
        switch (pick) {
        case 0:
            return number();
        case 1:
        case 2:
            if (!s.names.empty()) return ExprNode::ident(s.names[roll(s.names.size())]);
            return number();
        case 3:
            if (s.functions.empty()) return ExprNode::neg(tree(depth - 1));
            return call(depth);
        case 4:
            return ExprNode::neg(tree(depth - 1));
        case 5:
            if (s.matrices) return matrix(depth);
            [[fallthrough]];
        default: {
            const QChar op = s.binaryOps[qsizetype(roll(size_t(s.binaryOps.size())))];
            ExprPtr left = tree(depth - 1);
            if (op == u'^' && s.smallIntegerExponents)
                return ExprNode::binary(op, left,
                                        ExprNode::num(roll(2) ? QStringLiteral("2") : QStringLiteral("3")));
            return ExprNode::binary(op, left, tree(depth - 1));
        }
        }
    }

private:
    size_t roll(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    ExprPtr number() {
        const int v = int(roll(size_t(s.maxNumber) + 1));
        QString text = QString::number(v, s.base).toUpper();
        if (s.decimals && roll(4) == 0) text += QStringLiteral(".5");
        return ExprNode::num(text);
    }

    ExprPtr call(int depth) {
        std::vector<ExprPtr> args{tree(depth - 1)};
        if (s.multiArgCalls) {
            const size_t more = roll(3);
            for (size_t k = 0; k < more; ++k)
                args.push_back(tree(depth - 1));
        }
        return ExprNode::call(s.functions[roll(s.functions.size())], std::move(args));
    }

    ExprPtr matrix(int depth) {
        std::vector<std::vector<ExprPtr>> rows(1 + roll(2));
        for (auto& r : rows) {
            const size_t n = 1 + roll(3);
            for (size_t k = 0; k < n; ++k)
                r.push_back(tree(depth - 2));
        }
        return ExprNode::matrix(std::move(rows));
    }

    std::mt19937 rng;
    Shape s;
};

Shape realShape() {
    Shape s;
    s.names = {QStringLiteral("x"), QStringLiteral("pi"), QStringLiteral("e")};
    s.functions = {QStringLiteral("sin"), QStringLiteral("cos"), QStringLiteral("exp"), QStringLiteral("abs"),
                   QStringLiteral("log2")};
    return s;
}

bool close(double a, double b, double relative) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) <= relative * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

void expectRoundTrip(const ExprNode& tree, const ExprDialect& dialect, const char* name) {
    const QString text = printExpression(tree, dialect);
    const ExprPtr again = ExprParser(text, dialect).parseAll();
    ASSERT_TRUE(again) << name << ": " << text.toStdString();
    EXPECT_TRUE(ExprNode::sameTree(tree, *again))
        << name << ": " << text.toStdString() << "\n  " << tree.debugText().toStdString() << "\n  "
        << again->debugText().toStdString();
    EXPECT_EQ(printExpression(*again, dialect), text) << name;
}

} // namespace

TEST(ExpressionProperty, PrintThenParseGivesTheSameTreeInEveryDialect) {
    Shape formula = realShape();
    formula.names.push_back(QStringLiteral("x_1"));
    formula.names.push_back(QStringLiteral("_a"));
    formula.functions.push_back(QStringLiteral("f"));
    formula.multiArgCalls = true;
    formula.matrices = true;
    Shape hex;
    hex.names.clear();
    hex.functions.clear();
    hex.binaryOps = QString::fromUtf8("+-*/%|&") + QChar(kXorOp) + QChar(kShiftLeftOp) + QChar(kShiftRightOp);
    hex.base = 16;
    hex.maxNumber = 4095;
    hex.decimals = false;

    const std::pair<const char*, std::pair<Shape, ExprDialect>> cases[] = {
        {"formula", {formula, ExprDialect::formula()}},
        {"script", {realShape(), ExprDialect::script()}},
        {"compiler", {realShape(), ExprDialect::compiler()}},
        {"complex", {realShape(), ExprDialect::complex()}},
        {"programmer", {hex, ExprDialect::programmer(16)}},
    };
    for (const auto& [name, c] : cases) {
        TreeMaker maker(7, c.first);
        for (int k = 0; k < 400; ++k) {
            const ExprPtr tree = maker.tree(6);
            expectRoundTrip(*tree, c.second, name);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ExpressionProperty, EquationsRoundTripThroughTheLatexReader) {
    Shape shape = realShape();
    shape.multiArgCalls = true;
    shape.matrices = true;
    TreeMaker maker(11, shape);
    for (int k = 0; k < 200; ++k) {
        const ExprPtr tree = ExprNode::binary(u'=', maker.tree(4), maker.tree(4));
        const QString text = printExpression(*tree, ExprDialect::formula());
        const auto again = LatexWriter::parse(text);
        ASSERT_TRUE(again) << text.toStdString();
        EXPECT_TRUE(ExprNode::sameTree(*tree, *again)) << text.toStdString();
    }
}

TEST(ExpressionProperty, EveryRealEvaluatorAgreesWithTheInterpreter) {
    const double x = 0.7;
    ScriptEvaluator interpreter;
    interpreter.vars.insert(QStringLiteral("x"), x);
    TreeMaker maker(3, realShape());
    int compiledChecks = 0;
    for (int k = 0; k < 1500; ++k) {
        const ExprPtr tree = maker.tree(5);
        const QString text = printExpression(*tree, ExprDialect::script());
        const auto expected = interpreter.evaluate(text);
        ASSERT_TRUE(expected.ok()) << text.toStdString();
        const auto compiled = FunctionCompiler::compileText(printExpression(*tree, ExprDialect::compiler()));
        ASSERT_TRUE(compiled) << text.toStdString();
        EXPECT_TRUE(close((*compiled)(x), expected.value(), 1e-12))
            << text.toStdString() << ": " << (*compiled)(x) << " vs " << expected.value();
        ++compiledChecks;
    }
    EXPECT_EQ(compiledChecks, 1500);
}

TEST(ExpressionProperty, TheComplexEvaluatorAgreesOnRealTrees) {
    // Integer exponents only: a negative base to a fractional power is NaN on the real line and a
    // complex number in the plane, and both are right. No sine or cosine: the polar power's last
    // bits, scaled by a huge argument, would turn into whole radians.
    Shape shape = realShape();
    shape.smallIntegerExponents = true;
    shape.functions = {QStringLiteral("exp"), QStringLiteral("abs")};
    ScriptEvaluator interpreter;
    interpreter.vars.insert(QStringLiteral("x"), 0.7);
    TreeMaker maker(5, shape);
    int compared = 0;
    for (int k = 0; k < 1500; ++k) {
        const ExprPtr tree = maker.tree(4);
        const auto expected = interpreter.evaluate(printExpression(*tree, ExprDialect::script()));
        ASSERT_TRUE(expected.ok());
        const QString text = printExpression(*tree, ExprDialect::complex());
        const auto z = ComplexEvaluator(interpreter.vars).evaluate(text);
        ASSERT_TRUE(z.ok()) << text.toStdString();
        if (!std::isfinite(expected.value()) || !std::isfinite(z.value().re)) continue;
        ++compared;
        EXPECT_TRUE(close(z.value().re, expected.value(), 1e-9))
            << text.toStdString() << ": " << z.value().re << " vs " << expected.value();
        EXPECT_LE(std::fabs(z.value().im), 1e-9 * std::max(1.0, std::fabs(expected.value())))
            << text.toStdString();
    }
    EXPECT_GT(compared, 1000);
}

TEST(ExpressionProperty, ProgrammerExpressionsAgreeWithTheInterpreterOnIntegers) {
    Shape shape;
    shape.names.clear();
    shape.functions.clear();
    shape.binaryOps = QStringLiteral("+-*");
    shape.maxNumber = 9;
    shape.decimals = false;
    ScriptEvaluator interpreter;
    TreeMaker maker(9, shape);
    for (int k = 0; k < 1500; ++k) {
        const ExprPtr tree = maker.tree(4);
        const auto expected = interpreter.evaluate(printExpression(*tree, ExprDialect::script()));
        ASSERT_TRUE(expected.ok());
        const QString text = printExpression(*tree, ExprDialect::programmer(10));
        const auto value = ProgExpression::eval(text, 10);
        ASSERT_TRUE(value) << text.toStdString();
        EXPECT_EQ(double(*value), expected.value()) << text.toStdString();
        EXPECT_EQ(ProgExpression::value(*tree, 10), value) << text.toStdString();
    }
}

TEST(ExpressionRanges, NodesAndFailuresPointIntoTheText) {
    const auto tree = LatexWriter::parse(QStringLiteral("  a + b * c = sin(x)"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->range, (SourceRange{2, 20}));
    const ExprNode& sum = *tree->children[0];
    EXPECT_EQ(sum.range, (SourceRange{2, 11}));
    EXPECT_EQ(sum.children[1]->range, (SourceRange{6, 11}));
    EXPECT_EQ(tree->children[1]->range, (SourceRange{14, 20}));

    struct Case {
        const char* text;
        EvalFailure::Kind kind;
        SourceRange range;
    };
    const Case cases[] = {
        {"2 + foo", EvalFailure::Kind::Undefined, {4, 7}},
        {"foo + (1", EvalFailure::Kind::Undefined, {0, 3}}, // met before the missing ")"
        {"1 + (2", EvalFailure::Kind::Parse, {6, 6}},
        {"3 * (4 + ) ", EvalFailure::Kind::Parse, {9, 10}},
        {"1.2.3 + 1", EvalFailure::Kind::Parse, {0, 5}},
        {"2 $ 3", EvalFailure::Kind::Parse, {2, 3}},
    };
    ScriptEvaluator ev;
    for (const Case& c : cases) {
        const auto result = ev.evaluate(QString::fromUtf8(c.text));
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error().kind, c.kind) << c.text;
        EXPECT_EQ(result.error().range, c.range)
            << c.text << ": " << result.error().range.begin << "," << result.error().range.end;
    }
}

TEST(ExpressionRanges, TheInterpreterMarksTheFailingPlaceOfItsLine) {
    const std::pair<const char*, SourceRange> cases[] = {
        {"  1 + foo", {6, 9}},
        {"y = 2 * (3", {10, 10}},
        {"\ty = 4 $ 1", {7, 8}},
        {"z = 1 + i + q", {8, 9}}, // the real reading's failure is the one shown
    };
    ScriptEvaluator ev;
    for (const auto& [line, range] : cases) {
        const ScriptResult r = ev.interpret(QString::fromUtf8(line));
        ASSERT_TRUE(r.errorRange) << line;
        EXPECT_EQ(*r.errorRange, range) << line << ": " << r.errorRange->begin << "," << r.errorRange->end;
    }
    EXPECT_FALSE(ev.interpret(QStringLiteral("1 + 2")).errorRange);
}
