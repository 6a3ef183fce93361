#include "calculator/console/CommandHelp.h"
#include "calculator/console/FormulaBlocks.h"

#include <gtest/gtest.h>

using namespace tovrika;
namespace fb = tovrika::formulablock;

namespace {

// The formula as the console made it from the printed answer alone: the command parsed again as a
// formula, and the number read back from the end of the text.
LatexWriter::NodePtr formulaFromText(const QString& command, const QString& text) {
    const auto source = fb::formulaSource(command);
    if (!source) return nullptr;
    std::optional<QString> value;
    if (!text.startsWith(QChar(0x26A0))) {
        if (const auto v = fb::trailingValue(text)) {
            const QStringList pieces = source->split(u'=', Qt::SkipEmptyParts);
            const QString last = pieces.isEmpty() ? *source : ScriptEvaluator::trimHorizontal(pieces.last());
            if (last != *v) value = v;
        }
    }
    return fb::formulaTree(*source, value);
}

std::string shown(const LatexWriter::NodePtr& tree) {
    return tree ? tree->debugText().toStdString() : "none";
}

// Runs the line in `ev` and in a copy of it: the result's text, failure and formula must be what
// the text alone gave.
void expectSameAsFromText(ScriptEvaluator& ev, const QString& line) {
    ScriptEvaluator twin = ev;
    const QString text = twin.run(line);
    const ScriptResult result = ev.interpret(line);
    EXPECT_EQ(resultText(result), text) << line.toStdString();
    EXPECT_EQ(result.failed(), text.startsWith(QChar(0x26A0))) << line.toStdString();
    EXPECT_EQ(shown(fb::resultFormula(line, result)), shown(formulaFromText(line, text)))
        << line.toStdString() << " -> " << text.toStdString();
}

} // namespace

TEST(ResultFormula, EveryHelpExampleKeepsItsFormula) {
    for (const CommandHelpRow& row : consoleCommandHelp()) {
        ScriptEvaluator ev;
        ev.run(QStringLiteral("x = 0.5"));
        ev.run(QStringLiteral("y = 0.25"));
        expectSameAsFromText(ev, row.example);
    }
}

TEST(ResultFormula, LinesWhereBothReadingsAgreeKeepTheirFormula) {
    // One session: values, names, functions and failures that later lines use.
    const char* lines[] = {
        "2+3",
        "  a = 2+3 ",
        "a",
        "-a",
        "a*2",
        "b = a^2/4",
        "1e21",
        "x = 10^21",
        "x",
        "10^-7",
        "1/0",
        "-1/0",
        "0/0",
        "q = 0/0",
        "sqrt(-1)",
        "z = 3 + 4i",
        "2i",
        "(1+i)^2",
        "1 - i",
        "w = i*i",
        "f(x) = x^2 + 1",
        "g(x) = f(x) * 2",
        "h = x + 1",
        "f(3)",
        "nosuch + 1",
        "1 + * 2",
        "a = 2 +",
        "(1+2",
        "",
        "   ",
        "vars",
        "clear",
        "latex(x^2/2)",
        "latex(5)",
        "tex a+b",
        "latex(",
        "plot(sin(x))",
        "plot()",
        "PLOT(x^2)",
        "det([1, 2; 3, 4])",
        "mean(1, 2, 3)",
        "gcd(12, 18)",
        "roots([1, -3, 2])",
        "integrate(x^2, 0, 1)",
        "solve(x^2 - 2, 0, 2)",
        "eig([2, 0; 0, 3])",
        "int(x)",
        "sum(1,2)",
        "a = sum(1,2)",
        "cross(1, 0, 0, 0, 1, 0)",
        "fib(10)",
        "mod(7, 3)",
        "pi",
        "e",
        "2pi",
        "sin(pi/2)",
        "c = 299792458",
        "c/1000",
        "plot3d(sin(x), -3, 3, -3, 3)",
        "plotnorm(0, 1)",
        "vars2 = 5",
        "cls + 1",
        "help",
        "1,5 + 1",
        "α = 2",
        "α*3",
        "2^3^2",
        "-2^2",
        "_a + 1",
        "max(1, 2)",
    };
    ScriptEvaluator ev;
    for (const char* line : lines)
        expectSameAsFromText(ev, QString::fromUtf8(line));
}

TEST(ResultFormula, TheTypesetFormulaIsTheEvaluatedOne) {
    // Lines the formula reading took otherwise than the interpreter: a name ending in a digit
    // before "(" is a product when it names no function, and the complex evaluator puts a sign
    // below a power.
    struct Case {
        const char* line;
        const char* typeset;
    };
    const Case cases[] = {
        {"x2(3)", "bin(=,bin(*,id(x2),num(3)),num(12))"},
        {"x2(3) + 1", "bin(=,bin(+,bin(*,id(x2),num(3)),num(1)),num(13))"},
        {"-2^2 + i", "bin(+,neg(bin(^,num(2),num(2))),id(i))"},
        {"k = -2^2 + 2i", "bin(=,id(k),bin(+,neg(bin(^,num(2),num(2))),bin(*,num(2),id(i))))"},
    };
    for (const Case& c : cases) {
        ScriptEvaluator ev;
        ev.run(QStringLiteral("x2 = 4"));
        const QString line = QString::fromUtf8(c.line);
        ScriptEvaluator twin = ev;
        const QString text = twin.run(line);
        const ScriptResult result = ev.interpret(line);
        const auto typeset = fb::resultFormula(line, result);
        EXPECT_EQ(shown(typeset), c.typeset) << c.line;
        // The text alone led to another formula than the one the value came from.
        EXPECT_NE(shown(formulaFromText(line, text)), c.typeset) << c.line;
    }
    // A real result's formula holds the very tree that was evaluated.
    ScriptEvaluator ev;
    ev.run(QStringLiteral("x2 = 4"));
    const ScriptResult result = ev.interpret(QStringLiteral("x2(3)"));
    ASSERT_EQ(result.kind, ScriptResult::Kind::Number);
    EXPECT_EQ(result.number, 12);
    const auto typeset = fb::resultFormula(QStringLiteral("x2(3)"), result);
    ASSERT_TRUE(typeset && typeset->op == u'=');
    EXPECT_EQ(typeset->children[0], result.tree.get());
}
