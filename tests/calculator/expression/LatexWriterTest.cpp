#include "calculator/expression/LatexWriter.h"
#include "calculator/engine/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {
QString latex(const char* text) {
    const auto n = LatexWriter::parse(QString::fromUtf8(text));
    return n ? LatexWriter::tex(*n).s : QStringLiteral("nothing");
}
void expectAll(std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(latex(text), QString::fromUtf8(expected)) << text;
}
} // namespace

TEST(LatexWriter, ProductSeparators) {
    expectAll({
        {"2*3", "2 \\cdot 3"},
        {"x*2", "x \\cdot 2"},
        {"sin(x)*2", "\\sin\\left(x\\right) \\cdot 2"},
        {"alpha*x", "\\alpha \\cdot x"},
        {"2*ab", "2 \\cdot \\mathrm{ab}"},
        {"2x", "2 x"},
        {"x*y", "x y"},
        {"2*sin(x)", "2 \\sin\\left(x\\right)"},
        {"sin(x)*x", "\\sin\\left(x\\right) x"},
        {"x*(y+1)", "x \\left(y + 1\\right)"},
    });
}

TEST(LatexWriter, Parentheses) {
    expectAll({
        {"(a+b)(c+d)", "\\left(a + b\\right) \\left(c + d\\right)"},
        {"a*(b*c)", "a b c"},
        {"a+(b+c)", "a + b + c"},
        {"a-(b+c)", "a - \\left(b + c\\right)"},
        {"a-(b-c)", "a - \\left(b - c\\right)"},
        {"a-(-b)", "a - \\left(-b\\right)"},
        {"(x+1)^2", "\\left(x + 1\\right)^{2}"},
        {"(-x)^2", "\\left(-x\\right)^{2}"},
        {"x^2", "x^{2}"},
        {"2^x", "2^{x}"},
        {"f(x)^2", "f\\left(x\\right)^{2}"},
        {"(x^2)^3", "\\left(x^{2}\\right)^{3}"},
        {"-x^2", "\\left(-x\\right)^{2}"},
        {"-(x^2)", "-x^{2}"},
        {"-(a+b)", "-\\left(a + b\\right)"},
        {"(a+b)/(c-d)", "\\frac{a + b}{c - d}"},
        {"a=b+1", "a = b + 1"},
    });
}

TEST(LatexWriter, Symbols) {
    const std::pair<const char*, const char*> cases[] = {
        {"x_1", "\\mathrm{x\\_}_{1}"},
        {"Alpha", "\\alpha"},
        {"ALPHA", "\\alpha"},
        {"Inf", "\\infty"},
        {"infinity", "\\infty"},
        {"X", "X"},
        {"x1", "x_{1}"},
        {"theta0", "\\theta_{0}"},
        {"pi2", "\\pi_{2}"},
        {"PI", "\\pi"},
        {"mu", "\\mu"},
        {"omicron", "\\mathrm{omicron}"},
        {"ab_c", "\\mathrm{ab\\_c}"},
        {"é", "é"},
        {"_", "\\_"},
        {"_1", "\\__{1}"},
        {"__1", "\\mathrm{\\_\\_}_{1}"},
        {"x²", "\\text{x²}"},
        {"x²1", "\\text{x²}_{1}"},
        {"xᵃ", "\\text{xᵃ}"},
        {"x₂", "\\text{x₂}"},
        {"x_²", "\\text{x\\_²}"},
        {"x½", "\\mathrm{x½}"},
        {"ж1", "ж_{1}"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LatexWriter::symbol(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    EXPECT_EQ(LatexWriter::greek().size(), 22);
}

TEST(LatexWriter, BuiltInForms) {
    expectAll({
        {"integrate(f)", "\\int f \\, dx"},
        {"integrate(f, a)", "\\int f \\, dx"},
        {"int(x^2, 0, 1)", "\\int_{0}^{1} x^{2} \\, dx"},
        {"diff(x^3)", "\\frac{d}{dx}\\left(x^{3}\\right)"},
        {"diff(x^3, 2)", "\\left.\\frac{d}{dx}\\left(x^{3}\\right)\\right|_{x = 2}"},
        {"seriessum(1/n^2, 1, 10)", "\\sum_{n = 1}^{10} \\frac{1}{n^{2}}"},
        {"partial(a)", "\\sum a"},
        {"fib(10)", "F_{10}"},
        {"harmonic(n)", "H_{n}"},
        {"geomsum(1, 2, 10)", "S_{10}"},
        {"geomsum(1, 2)", "\\operatorname{geomsum}\\left(1,\\; 2\\right)"},
        {"binom(n, k, p)", "\\binom{n}{k} p^{k} (1 - p)^{n - k}"},
        {"poisson(k, l)", "\\frac{l^{k} e^{-l}}{k!}"},
        {"normpdf(x, 0, 1)", "\\varphi\\left(x;\\; \\mu = 0,\\; \\sigma = 1\\right)"},
        {"normcdf(x, 0, 1)", "\\Phi\\left(x;\\; \\mu = 0,\\; \\sigma = 1\\right)"},
        {"linsolve(1, 1, 3, 1, -1, 1)", "\\begin{cases}1 x + 1 y = 3 \\\\ 1 x + -1 y = 1\\end{cases}"},
        {"linsolve(1, 2, 3, 4, 5)", "\\operatorname{linsolve}\\left(1,\\; 2,\\; 3,\\; 4,\\; 5\\right)"},
        {"dot(1, 2, 3, 4)", "\\left(1,\\; 2\\right) \\cdot \\left(3,\\; 4\\right)"},
        {"cross(a, b)", "\\left(a\\right) \\times \\left(b\\right)"},
        {"vangle(a, b)", "\\left(a\\right) \\angle \\left(b\\right)"},
        {"dot(1, 2, 3)", "\\operatorname{dot}\\left(1,\\; 2,\\; 3\\right)"},
        {"norm(3, 4)", "\\left\\|3,\\; 4\\right\\|"},
        {"det([1,2;3,4])", "\\det\\left(\\begin{pmatrix}1 & 2 \\\\ 3 & 4\\end{pmatrix}\\right)"},
        {"inv(A)", "\\left(A\\right)^{-1}"},
        {"ode(x+y, 0, 1, 1)", "y' = x + y"},
        {"sum(x, 1, 100)", "\\sum_{x = 1}^{100} x"},
        {"prod(x)", "\\prod x"},
        {"limit(sin(x)/x)", "\\lim_{x \\to 0} \\frac{\\sin\\left(x\\right)}{x}"},
        {"limit(f, 2)", "\\lim_{x \\to 2} f"},
        {"sqrt(x)", "\\sqrt{x}"},
        {"cbrt(x)", "\\sqrt[3]{x}"},
        {"nroot(x, 5)", "\\sqrt[5]{x}"},
        {"abs(x)", "\\left|x\\right|"},
        {"floor(x)", "\\left\\lfloor x \\right\\rfloor"},
        {"ceil(x)", "\\left\\lceil x \\right\\rceil"},
        {"fact(n)", "n!"},
        {"fact(n+1)", "\\left(n + 1\\right)!"},
        {"exp(x)", "e^{x}"},
        {"pow(x+1, 2)", "\\left(x + 1\\right)^{2}"},
        {"log(x)", "\\log_{10}\\left(x\\right)"},
        {"log2(x)", "\\log_{2}\\left(x\\right)"},
        {"logb(8, 2)", "\\log_{2}\\left(8\\right)"},
        {"gamma(x)", "\\Gamma\\left(x\\right)"},
        {"gamma", "\\gamma"},
        {"mod(a, b+1)", "a \\bmod \\left(b + 1\\right)"},
        {"mod(a, b*c)", "a \\bmod b c"},
        {"hypot(a, b)", "\\sqrt{a^{2} + b^{2}}"},
        {"pi()", "\\operatorname{pi}"},
        {"f()", "f"},
        {"sin()", "\\sin"},
        {"foo()", "\\operatorname{foo}"},
        {"my_f(x)", "\\operatorname{my\\_f}\\left(x\\right)"},
        {"sign(x)", "\\operatorname{sgn}\\left(x\\right)"},
        {"asin(x)", "\\arcsin\\left(x\\right)"},
        {"max(a, b)", "\\max\\left(a,\\; b\\right)"},
        {"SIN(x)", "\\operatorname{SIN}\\left(x\\right)"},
    });
}

TEST(LatexWriter, Matrices) {
    expectAll({
        {"[1,2;3,4]", "\\begin{pmatrix}1 & 2 \\\\ 3 & 4\\end{pmatrix}"},
        {"[1,2;]", "\\begin{pmatrix}1 & 2 \\\\ \\end{pmatrix}"},
        {"[a+b]", "\\begin{pmatrix}a + b\\end{pmatrix}"},
        {"[]", "\\begin{pmatrix}\\end{pmatrix}"},
    });
}

TEST(LatexWriter, Precedence) {
    const std::pair<const char*, int> cases[] = {
        {"1", 10},
        {"x", 10},
        {"f(x)", 10},
        {"[1]", 10},
        {"a/b", 5},
        {"a^b", 5},
        {"a*b", 2},
        {"a+b", 1},
        {"a-b", 1},
        {"-a", 1},
        {"a=b", 1},
        // Forms bind like what they write: a power, a factorial, a product, a "mod", an equation.
        {"pow(x, 2)", 5},
        {"exp(x)", 5},
        {"inv(A)", 5},
        {"fact(n)", 5},
        {"poisson(k, l)", 5},
        {"binom(n, k, p)", 2},
        {"dot(a, b)", 2},
        {"cross(a, b)", 2},
        {"mod(a, b)", 1},
        {"ode(x)", 0},
        {"sum(k)", 10},
        {"sqrt(x)", 10},
        {"pow(x)", 10},
    };
    for (const auto& [text, prec] : cases)
        EXPECT_EQ(LatexWriter::tex(*LatexWriter::parse(QString::fromUtf8(text))).prec, prec) << text;
}

// Forms that once read as another formula, or did not parse at all: each keeps its grouping as
// an operand, a base or an argument.
TEST(LatexWriter, GroupedForms) {
    expectAll({
        // A form that ends in a superscript, raised to a power.
        {"pow(x, 2)^3", "\\left(x^{2}\\right)^{3}"},
        {"exp(x)^2", "\\left(e^{x}\\right)^{2}"},
        {"inv(A)^2", "\\left(\\left(A\\right)^{-1}\\right)^{2}"},
        {"binom(n, k, p)^2", "\\left(\\binom{n}{k} p^{k} (1 - p)^{n - k}\\right)^{2}"},
        {"pow(pow(x, 2), 3)", "\\left(x^{2}\\right)^{3}"},
        // Compound arguments.
        {"poisson(k, a+b)", "\\frac{\\left(a + b\\right)^{k} e^{-\\left(a + b\\right)}}{k!}"},
        {"poisson(k+1, l)", "\\frac{l^{k + 1} e^{-l}}{\\left(k + 1\\right)!}"},
        {"binom(n, k-1, a+b)", "\\binom{n}{k - 1} \\left(a + b\\right)^{k - 1} "
                               "(1 - \\left(a + b\\right))^{n - \\left(k - 1\\right)}"},
        {"hypot(a+b, c)", "\\sqrt{\\left(a + b\\right)^{2} + c^{2}}"},
        {"hypot(x^2, -y)", "\\sqrt{\\left(x^{2}\\right)^{2} + \\left(-y\\right)^{2}}"},
        {"mod(a+b, c)", "\\left(a + b\\right) \\bmod c"},
        {"mod(mod(a, b), c)", "\\left(a \\bmod b\\right) \\bmod c"},
        {"mod(a, mod(b, c))", "a \\bmod \\left(b \\bmod c\\right)"},
        {"2*mod(a, b)", "2 \\left(a \\bmod b\\right)"},
        {"mod(a, b)^2", "\\left(a \\bmod b\\right)^{2}"},
        {"linsolve(a+b, 1, 3, 1, -1, 1)",
         "\\begin{cases}\\left(a + b\\right) x + 1 y = 3 \\\\ 1 x + -1 y = 1\\end{cases}"},
        {"nroot(x, nroot(y, 3))", "\\sqrt[{\\sqrt[3]{y}}]{x}"},
        // Big operators: the operand stays inside, and nothing after the form joins it.
        {"integrate(x, 0, 1)^2", "\\left(\\int_{0}^{1} x \\, dx\\right)^{2}"},
        {"integrate(x)*y", "\\left(\\int x \\, dx\\right) y"},
        {"integrate(x)+1", "\\int x \\, dx + 1"},
        {"sum(k, 1, n)^2", "\\left(\\sum_{x = 1}^{n} k\\right)^{2}"},
        {"sum(a+b, 1, n)", "\\sum_{x = 1}^{n} \\left(a + b\\right)"},
        {"sum(k, 1, n)+1", "\\left(\\sum_{x = 1}^{n} k\\right) + 1"},
        {"1+sum(k, 1, n)", "1 + \\sum_{x = 1}^{n} k"},
        {"(a+sum(k))-b", "\\left(a + \\sum k\\right) - b"},
        {"2*sum(k)*y", "\\left(2 \\sum k\\right) y"},
        {"limit(x+1, 2)", "\\lim_{x \\to 2} \\left(x + 1\\right)"},
        {"diff(x^3)^2", "\\left(\\frac{d}{dx}\\left(x^{3}\\right)\\right)^{2}"},
        {"fact(diff(x, 2))", "\\left(\\left.\\frac{d}{dx}\\left(x\\right)\\right|_{x = 2}\\right)!"},
        {"ode(x)^2", "\\left(y' = x\\right)^{2}"},
        {"ode(x)+1", "\\left(y' = x\\right) + 1"},
        // Factorials.
        {"fact(fact(3))", "\\left(3!\\right)!"},
        {"fact(n)^2", "\\left(n!\\right)^{2}"},
        {"-fact(n)", "-n!"},
        // Signs: the interpreter takes -2^2 as (-2)^2.
        {"-2^2", "\\left(-2\\right)^{2}"},
        {"2^-2^2", "2^{\\left(-2\\right)^{2}}"},
        {"a*-b^2", "a \\left(-b\\right)^{2}"},
        // Digits that would run together, a number before a fraction.
        {"2*3^2", "2 \\cdot 3^{2}"},
        {"2*fact(3)", "2 \\cdot 3!"},
        {"2*(3/4)", "2 \\cdot \\frac{3}{4}"},
        {"x*(3/4)", "x \\frac{3}{4}"},
        // Names and numbers with raised characters or underscores.
        {"x²", "\\text{x²}"},
        {"x²+1", "\\text{x²} + 1"},
        {"2²", "\\text{2²}"},
        {"f²(x)", "\\text{f²}\\left(x\\right)"},
        {"_(x)", "\\_\\left(x\\right)"},
        {"_1^2", "\\__{1}^{2}"},
    });
}
