#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/engine/NumberText.h"

#include "calculator/engine/QStringPrinter.h"
#include "calculator/expression/LatexWriter.h"
#include "support/TableTranslator.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {
const QString kUnknown = QStringLiteral("⚠︎ unknown variable: ");
const QString kBad = QStringLiteral("⚠︎ error in expression");

QString run(ScriptEvaluator& ev, const char* line) {
    return ev.run(QString::fromUtf8(line));
}
} // namespace

TEST(ScriptNumberText, Fmt) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"},
        {1.0 / 3, "0.3333333333"},
        {1e15, "1e+15"},
        {6.6743e-11, "6.6743e-11"},
        {123456.789, "123456.789"},
        {-0.0, "0"},
        {1e14, "100000000000000"},
        {NAN, "NaN"},
        {INFINITY, "∞"},
        {-INFINITY, "-∞"},
        {-999999999999999.0, "-999999999999999"},
        {1.5e-5, "1.5e-05"},
        {12345678901.5, "1.23456789e+10"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(formatNumber(v), QString::fromUtf8(expected)) << v;
}

TEST(ScriptEvaluator, ListingOfTheConstants) {
    ScriptEvaluator ev;
    const QString expected = QStringLiteral(
        "G = 6.6743e-11\nNA = 6.02214076e+23\nRgas = 8.314462618\nans = 0\nc = 299792458\neV = "
        "1.602176634e-19\n"
        "g = 9.80665\nhP = 6.62607015e-34\nhbar = 1.054571817e-34\nkB = 1.380649e-23\nme = 9.109383702e-31\n"
        "mp = 1.672621924e-27\nphi = 1.618033989\ntau = 6.283185307");
    EXPECT_EQ(run(ev, "vars"), expected);
    EXPECT_EQ(run(ev, "who"), expected);
    run(ev, "a = 5");
    run(ev, "f(x) = 2x + 1");
    EXPECT_EQ(run(ev, "clear"), QStringLiteral("— variables cleared —"));
    EXPECT_EQ(run(ev, "vars"), expected);
    EXPECT_TRUE(ev.functions.isEmpty());
    ev.vars.clear();
    EXPECT_EQ(run(ev, "vars"), QStringLiteral("— no variables —"));
}

// The interpreter's own texts follow the interface language: English without a table, Russian
// under the Russian one.
TEST(ScriptEvaluator, OwnTextsFollowTheInterfaceLanguage) {
    struct Case {
        const char* line;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {"1 + q", "⚠︎ unknown variable: q", "⚠︎ неизвестная переменная: q"},
        {"2 +* 3", "⚠︎ error in expression", "⚠︎ ошибка в выражении"},
        {"clear", "— variables cleared —", "— переменные очищены —"},
    };
    tovrika::test::TableTranslator russian(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts");
    ASSERT_TRUE(russian.loaded());
    for (const Case& c : cases) {
        ScriptEvaluator ev;
        EXPECT_EQ(run(ev, c.line), QString::fromUtf8(c.english)) << c.line;
        tovrika::test::InstalledTranslator installed(russian);
        EXPECT_EQ(run(ev, c.line), QString::fromUtf8(c.russian)) << c.line;
    }
    ScriptEvaluator empty;
    empty.vars.clear();
    EXPECT_EQ(run(empty, "vars"), QStringLiteral("— no variables —"));
    tovrika::test::InstalledTranslator installed(russian);
    EXPECT_EQ(run(empty, "vars"), QStringLiteral("— нет переменных —"));
}

TEST(ScriptEvaluator, ResultFieldsDescribeOnlyTheLastLine) {
    ScriptEvaluator ev;
    const ScriptResult plot = ev.interpret(QStringLiteral("plot(sin(x))"));
    ASSERT_TRUE(plot.plot);
    EXPECT_EQ(plot.plot->expression, QStringLiteral("sin(x)"));
    const ScriptResult blank = ev.interpret(QStringLiteral("   \t "));
    EXPECT_EQ(resultText(blank), QString());
    EXPECT_EQ(blank.kind, ScriptResult::Kind::Nothing);
    EXPECT_FALSE(blank.plot || blank.ansValue() || blank.tree);
}

TEST(ScriptEvaluator, Lines) {
    struct Case {
        const char* line;
        const char* result;
    };
    // One fresh interpreter per line.
    const Case cases[] = {
        {"Clear", "⚠︎ unknown variable: Clear"},
        {"1/0", "∞"},
        {"0/0", "NaN"},
        {"2+3i", "2 + 3i"},
        {"3+4i", "3 + 4i"},
        {"i^2", "-1"},
        // Comparisons are no assignments: they are read as expressions (which know no comparison).
        {"a == 3", "⚠︎ unknown variable: a"},
        {"a <= 3", "⚠︎ unknown variable: a"},
        {"a != 3", "⚠︎ unknown variable: a"},
        {"2 == 3", "⚠︎ error in expression"},
        {"plot( )", "⚠︎ error in expression"},
        {"latex()", "⚠︎ error in expression"},
        {"LaTeX(x^2)", "x^{2}"},
        {"tex x^2", "x^{2}"},
        {"latex(1+)", "⚠︎ cannot be converted to LaTeX"},
        {"  2 + 2  ", "4"},
        {"sin(pi)", "1.224646799e-16"},
        {"x = 2 3", "x = 23"},
        {"1e5", "⚠︎ unknown variable: e5"},
        {"f(x) = 2x + 1", "f(x) = 2x + 1"},
        {"F(X) = x", "F(x) = x"},
        {"y = x^2", "y(x) = x^2"},
        {"f = x + y", "f(x) = x + y"},
        {"f = y + x", "⚠︎ unknown variable: y"},
        {"z = 3+4i", "z = 3 + 4i"},
        {"z = i*i", "z = -1"},
        {"z = q + i", "⚠︎ unknown variable: q"},
        {"z = i + q", "⚠︎ unknown variable: i"},
        {"=5", "⚠︎ error in expression"},
        {"1a = 5", "⚠︎ unknown variable: a"},
        {"2i+", "⚠︎ unknown variable: i"},
    };
    for (const Case& c : cases) {
        ScriptEvaluator ev;
        EXPECT_EQ(run(ev, c.line), QString::fromUtf8(c.result)) << c.line;
    }
}

TEST(ScriptEvaluator, RealResultsRecordAnsAndLastValue) {
    ScriptEvaluator ev;
    const ScriptResult infinite = ev.interpret(QStringLiteral("1/0"));
    EXPECT_EQ(resultText(infinite), QStringLiteral("∞"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), INFINITY);
    EXPECT_EQ(infinite.ansValue(), INFINITY);
    EXPECT_EQ(run(ev, "a = 2"), QStringLiteral("a = 2"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    const ScriptResult six = ev.interpret(QStringLiteral("ans * 3"));
    EXPECT_EQ(resultText(six), QStringLiteral("6"));
    EXPECT_EQ(six.ansValue(), 6);
    // A warning leaves everything as it was and has no value.
    const ScriptResult warning = ev.interpret(QStringLiteral("q"));
    EXPECT_EQ(resultText(warning), kUnknown + u'q');
    EXPECT_FALSE(warning.ansValue().has_value());
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 6);
}

TEST(ScriptEvaluator, DefinitionsAndAssignmentsReplaceEachOther) {
    ScriptEvaluator ev;
    const ScriptResult defined = ev.interpret(QStringLiteral("f(x) = 2x + 1"));
    EXPECT_EQ(resultText(defined), QStringLiteral("f(x) = 2x + 1"));
    EXPECT_EQ(ev.functions.value(QStringLiteral("f")), QStringLiteral("2*x+1"));
    EXPECT_EQ(defined.kind, ScriptResult::Kind::Function);
    EXPECT_EQ(defined.name, QStringLiteral("f"));
    EXPECT_TRUE(run(ev, "vars").endsWith(QStringLiteral("\nf(x) = 2*x+1")));

    EXPECT_EQ(run(ev, "y = x^2"), QStringLiteral("y(x) = x^2"));
    EXPECT_TRUE(ev.functions.contains(QStringLiteral("y")));
    run(ev, "x = 3");
    const ScriptResult nine = ev.interpret(QStringLiteral("y = x^2"));
    EXPECT_EQ(resultText(nine), QStringLiteral("y = 9"));
    EXPECT_FALSE(ev.functions.contains(QStringLiteral("y")));
    EXPECT_EQ(nine.ansValue(), 9);

    run(ev, "a(x) = x");
    run(ev, "a = 5");
    EXPECT_FALSE(ev.functions.contains(QStringLiteral("a")));
    EXPECT_EQ(ev.vars.value(QStringLiteral("a")), 5);
    run(ev, "a(x) = x");
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("a")));
    EXPECT_TRUE(ev.functions.contains(QStringLiteral("a")));
}

TEST(ScriptEvaluator, ComplexPaths) {
    ScriptEvaluator ev;
    const ScriptResult z = ev.interpret(QStringLiteral("z = 3+4i"));
    EXPECT_EQ(resultText(z), QStringLiteral("z = 3 + 4i"));
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("z")));
    EXPECT_FALSE(z.ansValue().has_value());
    const ScriptResult w = ev.interpret(QStringLiteral("w = i*i + 1"));
    EXPECT_EQ(resultText(w), QStringLiteral("w = 0"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("w")), 0);
    EXPECT_EQ(w.ansValue(), 0);
    EXPECT_EQ(run(ev, "(2+i)*(2-i)"), QStringLiteral("5"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 5);
    // Only an exactly real result is recorded; "i^2" shows -1 with a rest below the display's ε.
    EXPECT_EQ(run(ev, "i^2"), QStringLiteral("-1"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 5);
    run(ev, "i = 2");
    EXPECT_EQ(run(ev, "3+4i"), QStringLiteral("11"));
    // A complex reading that fails falls back to the real one and its message.
    ScriptEvaluator fresh;
    EXPECT_EQ(run(fresh, "tan(i)"), kUnknown + u'i');
}

TEST(ScriptEvaluator, PlotAndLatexCommands) {
    ScriptEvaluator ev;
    const ScriptResult plot = ev.interpret(QStringLiteral("plot(sin(x))"));
    EXPECT_EQ(resultText(plot), QString());
    ASSERT_TRUE(plot.plot);
    EXPECT_EQ(plot.plot->expression, QStringLiteral("sin(x)"));
    const ScriptResult tex = ev.interpret(QStringLiteral("LaTeX(x^2)"));
    EXPECT_EQ(resultText(tex), QStringLiteral("x^{2}"));
    ASSERT_TRUE(tex.tree);
    EXPECT_EQ(LatexWriter::tex(*tex.tree).s, QStringLiteral("x^{2}"));
    const ScriptResult refused = ev.interpret(QStringLiteral("latex(1+)"));
    EXPECT_EQ(resultText(refused), QStringLiteral("⚠︎ cannot be converted to LaTeX"));
    EXPECT_TRUE(refused.failed());
}

TEST(ScriptResult, AFailureIsTypedAndPlacedInTheLine) {
    struct Case {
        const char* line;
        EvalFailure::Kind kind;
        const char* name;
        SourceRange range;
    };
    const Case cases[] = {
        {"  1 + foo", EvalFailure::Kind::Undefined, "foo", {6, 9}},
        {"a = 1 + q * 2", EvalFailure::Kind::Undefined, "q", {8, 9}},
        {"y = 2 * (3", EvalFailure::Kind::Parse, "", {10, 10}},
        {"\t4 $ 1", EvalFailure::Kind::Parse, "", {3, 4}},
    };
    ScriptEvaluator ev;
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const ScriptResult r = ev.interpret(line);
        ASSERT_TRUE(r.failed()) << c.line;
        ASSERT_TRUE(r.failure) << c.line;
        EXPECT_EQ(r.failure->kind, c.kind) << c.line;
        EXPECT_EQ(r.failure->name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(r.failure->range, c.range)
            << c.line << ": " << r.failure->range.begin << "," << r.failure->range.end;
        EXPECT_EQ(r.errorRange, c.range) << c.line;
        EXPECT_EQ(resultText(r), failureText(*r.failure));
        if (c.kind == EvalFailure::Kind::Undefined) {
            EXPECT_EQ(line.mid(c.range.begin, c.range.end - c.range.begin), r.failure->name) << c.line;
        }
    }
    // A built-in's usage and a line "latex" cannot write fail with their own text and no place.
    for (const char* line : {"int(x)", "latex(1+)"}) {
        const ScriptResult r = ev.interpret(QString::fromUtf8(line));
        EXPECT_TRUE(r.failed()) << line;
        EXPECT_FALSE(r.failure || r.errorRange) << line;
        EXPECT_TRUE(resultText(r).startsWith(QChar(0x26A0))) << line;
    }
}

TEST(ScriptResult, ValuesComeWithoutText) {
    ScriptEvaluator ev;
    ScriptResult r = ev.interpret(QStringLiteral("a = 2+3"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Number);
    EXPECT_EQ(r.name, QStringLiteral("a"));
    EXPECT_EQ(r.number, 5);
    EXPECT_EQ(shownValue(r), QStringLiteral("5"));
    ASSERT_TRUE(r.tree);
    EXPECT_EQ(r.tree->debugText(), QStringLiteral("bin(=,id(a),bin(+,num(2),num(3)))"));

    r = ev.interpret(QStringLiteral("1/0"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Number);
    EXPECT_TRUE(std::isinf(r.number));
    EXPECT_FALSE(shownValue(r)) << "an infinity is no number to typeset";

    r = ev.interpret(QStringLiteral("3 + 4i"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Complex);
    EXPECT_EQ(r.complex.re, 3);
    EXPECT_EQ(r.complex.im, 4);
    EXPECT_FALSE(shownValue(r));
    EXPECT_EQ(shownValue(ev.interpret(QStringLiteral("i*i"))), QStringLiteral("-1"));

    // A built-in's value shows when its answer ends in it.
    r = ev.interpret(QStringLiteral("det([1, 2; 3, 4])"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Text);
    EXPECT_EQ(shownValue(r), QStringLiteral("-2"));
    r = ev.interpret(QStringLiteral("roots([1, -3, 2])"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Text);
    EXPECT_FALSE(shownValue(r)) << resultText(r).toStdString();

    r = ev.interpret(QStringLiteral("plot(a*x^2)"));
    EXPECT_EQ(r.kind, ScriptResult::Kind::Nothing);
    ASSERT_TRUE(r.plot && r.plot->function);
    EXPECT_EQ(r.plot->expression, QStringLiteral("5*x^2"));
    EXPECT_EQ((*r.plot->function)(2), 20);
    EXPECT_TRUE(resultText(r).isEmpty());
}

// Whatever the line, the interpreter answers with a text at once.
TEST(ScriptEvaluator, PathologicalLinesEndWithAnAnswer) {
    const std::pair<QString, QString> cases[] = {
        {QString(20000, u'(') + u'1' + QString(20000, u')'), kBad},
        {QString(20000, u'-') + u'1', kBad},
        {QStringLiteral("2^").repeated(20000) + u'2', kBad},
        {QString(400, u'9'), QStringLiteral("∞")},
        {QStringLiteral("0.") + QString(400, u'0') + u'1', QStringLiteral("0")},
        {QStringLiteral("latex ") + QString(20000, u'['),
         QStringLiteral("⚠︎ cannot be converted to LaTeX")},
        {QStringLiteral("tex ") + QStringLiteral("x+").repeated(20000) + u'x',
         QStringLiteral("⚠︎ cannot be converted to LaTeX")},
        {QStringLiteral("1+").repeated(20000) + u'1', QStringLiteral("20001")},
        {QStringLiteral("z = ") + QString(20000, u'(') + u'i', kBad},
    };
    for (const auto& [line, expected] : cases) {
        ScriptEvaluator ev;
        EXPECT_EQ(ev.run(line), expected) << line.left(40).toStdString();
    }
}

TEST(ScriptEvaluator, LatexArg) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"LaTeX(x^2)", QStringLiteral("x^2")},
        {"tex x^2", QStringLiteral("x^2")},
        {"latex()", std::nullopt},
        {"latex   ", std::nullopt},
        {"tex( A+B )", QStringLiteral("A+B")},
        {"latexx", std::nullopt},
        {"texture(1)", std::nullopt},
        {"latex a=b", QStringLiteral("a=b")},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(ScriptEvaluator::latexArg(QString::fromUtf8(line)), expected) << line;
}

TEST(ScriptEvaluator, CallArgs) {
    const auto c = ScriptEvaluator::callArgs(QStringLiteral(" INTEGRATE (x^2, max(1,2) , [1,2;3,4])"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->name, QStringLiteral("integrate"));
    EXPECT_EQ(c->args,
              (QStringList{QStringLiteral("x^2"), QStringLiteral("max(1,2)"), QStringLiteral("[1,2;3,4]")}));
    EXPECT_EQ(ScriptEvaluator::callArgs(QStringLiteral("mean()"))->args, QStringList{QString()});
    for (const char* line : {"mean", "mean(1", "a_b(1)", "(1)", "1a(2)", "x = f(1)"})
        EXPECT_FALSE(ScriptEvaluator::callArgs(QString::fromUtf8(line)).has_value()) << line;
}

TEST(ScriptEvaluator, RestoreMerges) {
    ScriptEvaluator ev;
    ev.restoreVars({{QStringLiteral("a"), 1}, {QStringLiteral("pi"), 3}});
    ev.restoreFuncs({{QStringLiteral("f"), QStringLiteral("x*x")}});
    EXPECT_EQ(ev.vars.value(QStringLiteral("a")), 1);
    EXPECT_EQ(ev.vars.value(QStringLiteral("pi")), 3);
    EXPECT_EQ(ev.vars.value(QStringLiteral("tau")), 6.283185307179586);
    const ScriptResult plot = ev.interpret(QStringLiteral("plot(f)"));
    EXPECT_EQ(resultText(plot), QString());
    ASSERT_TRUE(plot.plot);
    EXPECT_EQ(plot.plot->expression, QStringLiteral("(x*x)"));
}

TEST(PlotExpansion, InlinesFunctionsAndVariables) {
    ScriptEvaluator ev;
    run(ev, "f(x) = x^2");
    run(ev, "a = 2");
    run(ev, "b = -1.5");
    const std::pair<const char*, const char*> cases[] = {
        {"2f", "2(x^2)"},     {"f(x)", "f(x)"}, {"a*x", "2*x"},
        {"X+PI+E", "X+PI+E"}, {"2a", "2(2)"},   {"a2", "a2"},
        {"x^b", "x^(-1.5)"},  {"q+1", "q+1"},   {"hP*x", "0.000000000000000000000000000000000662607015*x"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ev.expandForPlot(QString::fromUtf8(text), 0), QString::fromUtf8(expected)) << text;
}

TEST(PlotExpansion, SelfReferenceNestsThirteenCopies) {
    ScriptEvaluator ev;
    run(ev, "f(x) = f + 1");
    QString expected = QStringLiteral("f");
    for (int k = 0; k < 13; ++k)
        expected = u'(' + expected + QStringLiteral("+1)");
    EXPECT_EQ(ev.expandForPlot(QStringLiteral("f"), 0), expected);
}

TEST(PlotExpansion, PlotLinesExpandBeforeCompiling) {
    ScriptEvaluator ev;
    run(ev, "f(x) = x^2");
    for (const auto& [line, expanded] :
         {std::pair{"plot(2f)", "2(x^2)"}, std::pair{"PLOT( f(x) )", "f(x)"}}) {
        const ScriptResult plot = ev.interpret(QString::fromUtf8(line));
        EXPECT_EQ(resultText(plot), QString()) << line;
        ASSERT_TRUE(plot.plot) << line;
        EXPECT_EQ(plot.plot->expression, QString::fromUtf8(expanded)) << line;
    }
}

TEST(PlotExpansion, MutualReferenceStaysBounded) {
    ScriptEvaluator ev;
    run(ev, "f(x) = g + g + g");
    run(ev, "g(x) = f * f * f");
    const QString out = ev.expandForPlot(QStringLiteral("f + g"), 0);
    EXPECT_LT(out.size(), 2 * ScriptEvaluator::kMaxExpansion);
}

TEST(PlotExpansion, BranchingSelfReferenceStaysBounded) {
    ScriptEvaluator ev;
    run(ev, "f(x) = f + f + f + f + f + f");
    const QString out = ev.expandForPlot(QStringLiteral("f"), 0);
    EXPECT_LT(out.size(), 2 * ScriptEvaluator::kMaxExpansion);
    const ScriptResult plot = ev.interpret(QStringLiteral("plot(f)"));
    EXPECT_EQ(resultText(plot), QString());
    EXPECT_TRUE(plot.plot.has_value());
}
