#include "calculator/engine/QStringPrinter.h"
#include "calculator/expression/LatexWriter.h"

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
}  // namespace

TEST(LatexWriter, ProductSeparators) {
    expectAll({
        {"2*3", "2 \\cdot 3"},        {"x*2", "x \\cdot 2"},   {"sin(x)*2", "\\sin\\left(x\\right) \\cdot 2"},
        {"alpha*x", "\\alpha \\cdot x"}, {"2*ab", "2 \\cdot \\mathrm{ab}"},
        {"2x", "2 x"},                {"x*y", "x y"},          {"2*sin(x)", "2 \\sin\\left(x\\right)"},
        {"sin(x)*x", "\\sin\\left(x\\right) x"}, {"x*(y+1)", "x \\left(y + 1\\right)"},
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
        {"-x^2", "-x^{2}"},
        {"-(a+b)", "-\\left(a + b\\right)"},
        {"(a+b)/(c-d)", "\\frac{a + b}{c - d}"},
        {"a=b+1", "a = b + 1"},
    });
}

TEST(LatexWriter, Symbols) {
    const std::pair<const char*, const char*> cases[] = {
        {"x_1", "\\mathrm{x\\_}_{1}"}, {"Alpha", "\\alpha"},  {"ALPHA", "\\alpha"}, {"Inf", "\\infty"},
        {"infinity", "\\infty"},       {"X", "X"},            {"x1", "x_{1}"},      {"theta0", "\\theta_{0}"},
        {"pi2", "\\pi_{2}"},           {"PI", "\\pi"},        {"mu", "\\mu"},       {"omicron", "\\mathrm{omicron}"},
        {"ab_c", "\\mathrm{ab\\_c}"},  {"é", "é"},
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
        {"1", 10}, {"x", 10}, {"f(x)", 10}, {"[1]", 10}, {"a/b", 5}, {"a^b", 5},
        {"a*b", 2}, {"a+b", 1}, {"a-b", 1}, {"-a", 1}, {"a=b", 1},
    };
    for (const auto& [text, prec] : cases)
        EXPECT_EQ(LatexWriter::tex(*LatexWriter::parse(QString::fromUtf8(text))).prec, prec) << text;
}
