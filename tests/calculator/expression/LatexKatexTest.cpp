// The writer's LaTeX checked by a real LaTeX parser: KaTeX, through Node.js and katex_check.js.
#include "calculator/engine/QStringPrinter.h"
#include "calculator/expression/LatexWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovrika;
using Node = LatexWriter::Node;
using NodePtr = LatexWriter::NodePtr;

namespace {

struct Parsed {
    bool ok = false;
    QString shape;    // compact parse tree (see katex_check.js)
    QString warnings; // KaTeX's strict-mode codes, comma-separated
    QString message;  // why it failed
};

struct KatexRun {
    QString skipReason; // set when node or KaTeX is not installed
    QString error;      // set when the checker itself failed
    std::vector<Parsed> results;
};

KatexRun runKatex(const QStringList& formulas) {
    KatexRun run;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        run.skipReason = QStringLiteral("node is not installed (scripts/setup.sh installs nodejs and katex)");
        return run;
    }
    QTemporaryDir dir;
    QFile input(dir.filePath(QStringLiteral("formulas.txt")));
    if (!dir.isValid() || !input.open(QIODevice::WriteOnly)) {
        run.error = QStringLiteral("cannot write the formulas file");
        return run;
    }
    for (const QString& f : formulas)
        input.write(f.toUtf8() + '\n');
    input.close();

    QProcess p;
    p.start(node, {QStringLiteral(TOVRIKA_KATEX_CHECK_SCRIPT), input.fileName()});
    if (!p.waitForFinished(240000)) {
        p.kill();
        run.error = QStringLiteral("katex_check.js did not finish: ") + p.errorString();
        return run;
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 3) {
        run.skipReason = QStringLiteral("the KaTeX node module is not installed (Debian package katex, from "
                                        "scripts/setup.sh)");
        return run;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        run.error = QStringLiteral("katex_check.js failed: ") + QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        Parsed r;
        r.ok = fields.value(0) == u"ok";
        if (r.ok) {
            r.shape = fields.value(1);
            r.warnings = fields.value(2);
        } else {
            r.message = fields.value(1);
        }
        run.results.push_back(r);
    }
    return run;
}

NodePtr parsed(const QString& text) {
    return LatexWriter::parse(text);
}

NodePtr withArgument(const NodePtr& call, size_t slot, const NodePtr& argument) {
    std::vector<NodePtr> args = call->children;
    args[slot] = argument;
    return Node::call(call->text, std::move(args));
}

bool isAscii(const QString& s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

// Every form the writer knows, with simple arguments, and the general forms.
const char* const kForms[] = {
    "integrate(x)",
    "integrate(x, 0, 1)",
    "int(x, a, b)",
    "area(x, 0, 1)",
    "diff(x)",
    "diff(x, 2)",
    "seriessum(n, 1, 10)",
    "partial(n)",
    "fib(n)",
    "harmonic(n)",
    "geomsum(a, r, n)",
    "arithsum(a, d, n)",
    "binom(n, k, p)",
    "poisson(k, l)",
    "normpdf(x, m, s)",
    "normcdf(x, m, s)",
    "linsolve(a, b, c, d, e, f)",
    "linsolve(a, b, c, d, e, f, g, h, i, j, k, l)",
    "dot(a, b, c, d)",
    "cross(a, b)",
    "vangle(a, b)",
    "norm(a, b)",
    "det(A)",
    "inv(A)",
    "ode(x)",
    "sum(k, 1, n)",
    "prod(k, 1, n)",
    "sum(k)",
    "limit(x, 0)",
    "limit(x)",
    "sqrt(x)",
    "cbrt(x)",
    "nroot(x, n)",
    "abs(x)",
    "floor(x)",
    "ceil(x)",
    "fact(n)",
    "exp(x)",
    "pow(x, n)",
    "log(x)",
    "log2(x)",
    "logb(x, b)",
    "gamma(x)",
    "mod(a, b)",
    "hypot(a, b)",
    "sin(x)",
    "asin(x)",
    "sign(x)",
    "max(a, b)",
    "f(x)",
    "foo(x, y)",
    "my_f(x)",
    "SIN(x)",
    "f()",
    "sin()",
    "foo()",
    "geomsum(a, r)",
    "dot(a, b, c)",
};

// Operands: atoms, compound expressions and the names and numbers that need care.
const char* const kOperands[] = {
    "x",   "2",   "2.5", "ab",  "alpha", "theta0", "x1",        "pi",     "Inf", "a+b", "a-b", "-a",
    "a*b", "2*3", "a/b", "a^b", "-2^2",  "(-2)^2", "x_1",       "_",      "_1",  "__1", "_a",  "x²",
    "x²1", "2²",  "xᵃ",  "é",   "ж",     "αβ",     "[1,2;3,4]", "[1,2;]", "[]",  "a=b",
};

QStringList tableOfExpressions(std::vector<QString>* sources) {
    std::vector<std::pair<QString, NodePtr>> items;
    for (const char* f : kForms)
        items.push_back({QString::fromUtf8(f), parsed(QString::fromUtf8(f))});
    for (const char* o : kOperands)
        items.push_back({QString::fromUtf8(o), parsed(QString::fromUtf8(o))});

    std::vector<std::pair<QString, NodePtr>> table = items;
    // Each form with a compound operand (and each other form) in each argument.
    // (An equation is no argument: the parser splits at "=" before anything else.)
    std::vector<std::pair<QString, NodePtr>> inserts;
    for (const auto& [text, node] : items) {
        if (node && !(node->kind == Node::Kind::Binary && node->op == u'=')) inserts.push_back({text, node});
    }
    for (const char* f : kForms) {
        const NodePtr call = parsed(QString::fromUtf8(f));
        if (!call) continue; // reported below with the forms themselves
        for (size_t slot = 0; slot < call->children.size(); ++slot) {
            for (const auto& [text, node] : inserts) {
                table.push_back({QStringLiteral("%1 with argument %2 := %3")
                                     .arg(QString::fromUtf8(f))
                                     .arg(slot)
                                     .arg(text),
                                 withArgument(call, slot, node)});
            }
        }
    }
    // Each form and operand in the places an operand can stand.
    const NodePtr two = Node::num(QStringLiteral("2"));
    const NodePtr y = Node::ident(QStringLiteral("y"));
    for (const auto& [text, n] : items) {
        if (!n || (n->kind == Node::Kind::Binary && n->op == u'=')) continue;
        const std::pair<const char*, NodePtr> contexts[] = {
            {"(%1)^2", Node::binary(u'^', n, two)},
            {"2^(%1)", Node::binary(u'^', two, n)},
            {"-(%1)", Node::neg(n)},
            {"(%1)*y", Node::binary(u'*', n, y)},
            {"y*(%1)", Node::binary(u'*', y, n)},
            {"2*(%1)", Node::binary(u'*', two, n)},
            {"(%1)*2", Node::binary(u'*', n, two)},
            {"(%1)+y", Node::binary(u'+', n, y)},
            {"y+(%1)", Node::binary(u'+', y, n)},
            {"(%1)-y", Node::binary(u'-', n, y)},
            {"y-(%1)", Node::binary(u'-', y, n)},
            {"(%1)/2", Node::binary(u'/', n, two)},
            {"(%1)=y", Node::binary(u'=', n, y)},
            {"fact(%1)", Node::call(QStringLiteral("fact"), {n})},
            {"pow(%1, 2)", Node::call(QStringLiteral("pow"), {n, two})},
            {"[%1, 2; y, %1]", Node::matrix({{n, two}, {y, n}})},
        };
        for (const auto& [pattern, node] : contexts)
            table.push_back({QString::fromUtf8(pattern).arg(text), node});
    }

    QStringList formulas;
    for (const auto& [text, node] : table) {
        if (!node) {
            ADD_FAILURE() << "does not parse: " << text.toStdString();
            continue;
        }
        sources->push_back(text);
        formulas << LatexWriter::tex(*node).s;
    }
    return formulas;
}

} // namespace

TEST(LatexKatex, EveryFormulaParses) {
    std::vector<QString> sources;
    const QStringList formulas = tableOfExpressions(&sources);
    ASSERT_GT(formulas.size(), 5000);
    for (qsizetype k = 0; k < formulas.size(); ++k)
        ASSERT_FALSE(formulas[k].contains(u'\n')) << sources[size_t(k)].toStdString();

    const KatexRun run = runKatex(formulas);
    if (!run.skipReason.isEmpty()) GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    ASSERT_EQ(run.results.size(), size_t(formulas.size()));

    int failed = 0;
    for (size_t k = 0; k < run.results.size(); ++k) {
        const Parsed& r = run.results[k];
        const QString& tex = formulas[qsizetype(k)];
        if (!r.ok) {
            ++failed;
            ADD_FAILURE() << sources[k].toStdString() << "\n  LaTeX: " << tex.toStdString()
                          << "\n  KaTeX: " << r.message.toStdString();
        } else if (!r.warnings.isEmpty() && isAscii(tex)) {
            // Plain ASCII input must be plain LaTeX: KaTeX's strict mode has nothing to say about it.
            ++failed;
            ADD_FAILURE() << sources[k].toStdString() << "\n  LaTeX: " << tex.toStdString()
                          << "\n  KaTeX warns: " << r.warnings.toStdString();
        }
    }
    EXPECT_EQ(failed, 0) << "of " << formulas.size() << " formulas";
}

// How KaTeX reads the forms that once meant another formula: a superscript's base is the whole
// group, an operand stays inside its operator.
TEST(LatexKatex, FormulasReadAsEvaluated) {
    const std::pair<const char*, const char*> cases[] = {
        {"pow(x, 2)^3", "^([( ^(x,{2}) )],{3})"},
        {"exp(x)^2", "^([( ^(e,{x}) )],{2})"},
        {"inv(A)^2", "^([( ^([( A )],{- 1}) )],{2})"},
        {"integrate(x, 0, 1)^2", "^([( _^(\\int,{0},{1}) x d x )],{2})"},
        {"sum(k, 1, n)^2", "^([( _^(\\sum,{x = 1},{n}) k )],{2})"},
        {"sum(a+b, 1, n)", "_^(\\sum,{x = 1},{n}) [( a + b )]"},
        {"-2^2", "^([( - 2 )],{2})"},
        {"fact(fact(3))", "[( 3 ! )] !"},
        {"fact(n)^2", "^([( n ! )],{2})"},
        {"hypot(a+b, c)", "sqrt({^([( a + b )],{2}) + ^(c,{2})})"},
        {"poisson(k, a+b)", "frac({^([( a + b )],{k}) ^(e,{- [( a + b )]})},{k !})"},
        {"x²", "text(x ²)"},
        {"_1", "_(\\_,{1})"},
        {"2*3^2", "2 \\cdot ^(3,{2})"},
    };
    QStringList formulas;
    for (const auto& [text, shape] : cases) {
        const auto tree = LatexWriter::parse(QString::fromUtf8(text));
        ASSERT_TRUE(tree) << text;
        formulas << LatexWriter::tex(*tree).s;
    }
    const KatexRun run = runKatex(formulas);
    if (!run.skipReason.isEmpty()) GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    ASSERT_EQ(run.results.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Parsed& r = run.results[k];
        EXPECT_TRUE(r.ok) << cases[k].first << ": " << r.message.toStdString();
        EXPECT_EQ(r.shape, QString::fromUtf8(cases[k].second))
            << cases[k].first << "\n  LaTeX: " << formulas[qsizetype(k)].toStdString();
    }
}
