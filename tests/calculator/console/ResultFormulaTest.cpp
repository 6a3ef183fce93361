#include "calculator/console/CommandHelp.h"
#include "calculator/console/FormulaBlocks.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tovrika;
namespace fb = tovrika::formulablock;

namespace {

std::string shown(const LatexWriter::NodePtr& tree) {
    return tree ? tree->debugText().toStdString() : "none";
}

// A line, the formula the console typesets for it ("none": no formula of its own) and whether it
// failed.
struct Typeset {
    const char* line;
    const char* formula;
    bool failed;
};

// Runs the line in `ev` and in a copy of it: both give the same text, a failure shows as one, and
// the formula is the expected one.
void expectTypeset(ScriptEvaluator& ev, const Typeset& c) {
    const QString line = QString::fromUtf8(c.line);
    ScriptEvaluator twin = ev;
    const QString text = twin.run(line);
    const ScriptResult result = ev.interpret(line);
    EXPECT_EQ(resultText(result), text) << c.line;
    EXPECT_EQ(result.failed(), c.failed) << c.line << " -> " << text.toStdString();
    EXPECT_EQ(result.failed(), text.startsWith(QChar(0x26A0))) << c.line;
    EXPECT_EQ(shown(fb::resultFormula(line, result)), c.formula) << c.line << " -> " << text.toStdString();
}

} // namespace

TEST(ResultFormula, EveryHelpExampleTypesetsItsFormula) {
    // Each example in an interpreter that knows only x and y.
    // clang-format off
    const Typeset examples[] = {
        {"a = 2+3", "bin(=,bin(=,id(a),bin(+,num(2),num(3))),num(5))", false},
        {"b = a^2", "bin(=,id(b),bin(^,id(a),num(2)))", true},
        {"f(x) = sin(2x)", "bin(=,call(f;id(x)),call(sin;bin(*,num(2),id(x))))", false},
        {"plot(sin(x))", "bin(=,id(y),call(sin;id(x)))", false},
        {"latex(diff(x^3, 2))", "call(diff;bin(^,id(x),num(3)),num(2))", false},
        {"dot(1,2,3, 4,5,6)", "bin(=,call(dot;num(1),num(2),num(3),num(4),num(5),num(6)),num(32))", false},
        {"cross(1,0,0, 0,1,0)", "call(cross;num(1),num(0),num(0),num(0),num(1),num(0))", false},
        {"norm(3,4)", "bin(=,call(norm;num(3),num(4)),num(5))", false},
        {"vangle(1,0, 0,1)", "call(vangle;num(1),num(0),num(0),num(1))", false},
        {"det(1,2,3,4)", "bin(=,call(det;num(1),num(2),num(3),num(4)),neg(num(2)))", false},
        {"inv(1,2,3,4)", "call(inv;num(1),num(2),num(3),num(4))", false},
        {"linsolve(2,1,5, 1,-1,1)", "call(linsolve;num(2),num(1),num(5),num(1),neg(num(1)),num(1))", false},
        {"ode(x+y, 0, 1, 1)", "bin(=,call(ode;bin(+,id(x),id(y)),num(0),num(1),num(1)),num(3.436563657))", false},
        {"arclen(x^2, 0, 1)", "bin(=,call(arclen;bin(^,id(x),num(2)),num(0),num(1)),num(1.478942839))", false},
        {"seriessum(1/n^2, 1, 1000)", "bin(=,call(seriessum;bin(/,num(1),bin(^,id(n),num(2))),num(1),num(1000)),num(1.643934567))", false},
        {"fib(20)", "bin(=,call(fib;num(20)),num(6765))", false},
        {"harmonic(100)", "bin(=,call(harmonic;num(100)),num(5.187377518))", false},
        {"geomsum(1, 0.5, 10)", "bin(=,call(geomsum;num(1),num(0.5),num(10)),num(1.998046875))", false},
        {"arithsum(1, 2, 10)", "bin(=,call(arithsum;num(1),num(2),num(10)),num(100))", false},
        {"binom(10, 3, 0.5)", "bin(=,call(binom;num(10),num(3),num(0.5)),num(0.1171875))", false},
        {"binomcdf(10, 3, 0.5)", "bin(=,call(binomcdf;num(10),num(3),num(0.5)),num(0.171875))", false},
        {"poisson(2, 3)", "bin(=,call(poisson;num(2),num(3)),num(0.2240418077))", false},
        {"normcdf(1, 0, 1)", "bin(=,call(normcdf;num(1),num(0),num(1)),num(0.8413447461))", false},
        {"normpdf(1, 0, 1)", "bin(=,call(normpdf;num(1),num(0),num(1)),num(0.2419707245))", false},
        {"expon(1, 0.5)", "bin(=,call(expon;num(1),num(0.5)),num(0.3934693403))", false},
        {"bayes(0.1, 0.9, 0.2)", "bin(=,call(bayes;num(0.1),num(0.9),num(0.2)),num(0.3333333333))", false},
        {"covar(1,2,3, 2,4,6)", "bin(=,call(covar;num(1),num(2),num(3),num(2),num(4),num(6)),num(1.333333333))", false},
        {"corr(1,2,3, 2,4,6)", "bin(=,call(corr;num(1),num(2),num(3),num(2),num(4),num(6)),num(1))", false},
        {"plot3d(sin(x)*cos(y), -3, 3, -3, 3)", "none", true},
        {"plotnorm(0, 1)", "call(plotnorm;num(0),num(1))", true},
        {"plotbinom(20, 0.5)", "call(plotbinom;num(20),num(0.5))", true},
        {"plotpoisson(3)", "bin(=,call(plotpoisson;num(3)),id(NaN))", false},
        {"vars", "none", false},
        {"clear", "none", false},
        {"pi", "none", false},
        {"e", "none", false},
        {"sqrt(x)", "bin(=,call(sqrt;id(x)),num(0.7071067812))", false},
        {"abs(x)", "bin(=,call(abs;id(x)),num(0.5))", false},
        {"exp(x)", "bin(=,call(exp;id(x)),num(1.648721271))", false},
        {"ln(x)", "bin(=,call(ln;id(x)),neg(num(0.6931471806)))", false},
        {"log(x)", "bin(=,call(log;id(x)),neg(num(0.3010299957)))", false},
        {"sin(x)", "bin(=,call(sin;id(x)),num(0.4794255386))", false},
        {"cos(x)", "bin(=,call(cos;id(x)),num(0.8775825619))", false},
        {"tan(x)", "bin(=,call(tan;id(x)),num(0.5463024898))", false},
        {"asin(x)", "bin(=,call(asin;id(x)),num(0.5235987756))", false},
        {"acos(x)", "bin(=,call(acos;id(x)),num(1.047197551))", false},
        {"atan(x)", "bin(=,call(atan;id(x)),num(0.463647609))", false},
        {"sinh(x)", "bin(=,call(sinh;id(x)),num(0.5210953055))", false},
        {"cosh(x)", "bin(=,call(cosh;id(x)),num(1.127625965))", false},
        {"tanh(x)", "bin(=,call(tanh;id(x)),num(0.4621171573))", false},
        {"floor(x)", "bin(=,call(floor;id(x)),num(0))", false},
        {"ceil(x)", "bin(=,call(ceil;id(x)),num(1))", false},
        {"round(x)", "bin(=,call(round;id(x)),num(1))", false},
        {"2x", "bin(=,bin(*,num(2),id(x)),num(1))", false},
        {"x^3", "bin(=,bin(^,id(x),num(3)),num(0.125))", false},
        {"integrate(sin(x), 0, pi)", "bin(=,call(integrate;call(sin;id(x)),num(0),id(pi)),num(2))", false},
        {"diff(x^3, 2)", "bin(=,call(diff;bin(^,id(x),num(3)),num(2)),num(12))", false},
        {"solve(x^2-2, 0, 5)", "bin(=,call(solve;bin(-,bin(^,id(x),num(2)),num(2)),num(0),num(5)),num(1.414213562))", false},
        {"sum(1/x^2, 1, 100)", "bin(=,call(sum;bin(/,num(1),bin(^,id(x),num(2))),num(1),num(100)),num(1.6349839))", false},
        {"prod(x, 1, 6)", "bin(=,call(prod;id(x),num(1),num(6)),num(720))", false},
        {"log2(x)", "bin(=,call(log2;id(x)),neg(num(1)))", false},
        {"cbrt(x)", "bin(=,call(cbrt;id(x)),num(0.793700526))", false},
        {"fact(x)", "bin(=,call(fact;id(x)),num(0.8862269255))", false},
        {"gamma(x)", "bin(=,call(gamma;id(x)),num(1.772453851))", false},
        {"sign(x)", "bin(=,call(sign;id(x)),num(1))", false},
        {"trunc(x)", "bin(=,call(trunc;id(x)),num(0))", false},
        {"asinh(x)", "bin(=,call(asinh;id(x)),num(0.4812118251))", false},
        {"acosh(x)", "bin(=,call(acosh;id(x)),id(NaN))", false},
        {"atanh(x)", "bin(=,call(atanh;id(x)),num(0.5493061443))", false},
        {"sec(x)", "bin(=,call(sec;id(x)),num(1.139493927))", false},
        {"csc(x)", "bin(=,call(csc;id(x)),num(2.085829643))", false},
        {"cot(x)", "bin(=,call(cot;id(x)),num(1.830487722))", false},
        {"deg(x)", "bin(=,call(deg;id(x)),num(28.64788976))", false},
        {"rad(x)", "bin(=,call(rad;id(x)),num(0.00872664626))", false},
        {"pow(2, 10)", "bin(=,call(pow;num(2),num(10)),num(1024))", false},
        {"logb(8, 2)", "bin(=,call(logb;num(8),num(2)),num(3))", false},
        {"nroot(27, 3)", "bin(=,call(nroot;num(27),num(3)),num(3))", false},
        {"atan2(1, 1)", "bin(=,call(atan2;num(1),num(1)),num(0.7853981634))", false},
        {"hypot(3, 4)", "bin(=,call(hypot;num(3),num(4)),num(5))", false},
        {"mod(10, 3)", "bin(=,call(mod;num(10),num(3)),num(1))", false},
        {"gcd(12, 18)", "bin(=,call(gcd;num(12),num(18)),num(6))", false},
        {"lcm(4, 6)", "bin(=,call(lcm;num(4),num(6)),num(12))", false},
        {"comb(10, 3)", "bin(=,call(comb;num(10),num(3)),num(120))", false},
        {"perm(10, 3)", "bin(=,call(perm;num(10),num(3)),num(720))", false},
        {"limit(sin(x)/x, 0)", "bin(=,call(limit;bin(/,call(sin;id(x)),id(x)),num(0)),num(1))", false},
        {"npv(0.1, 100, 200)", "bin(=,call(npv;num(0.1),num(100),num(200)),num(256.1983471))", false},
        {"mean(1, 2, 3)", "bin(=,call(mean;num(1),num(2),num(3)),num(2))", false},
        {"median(1, 2, 10)", "bin(=,call(median;num(1),num(2),num(10)),num(2))", false},
        {"std(1, 2, 3)", "bin(=,call(std;num(1),num(2),num(3)),num(1))", false},
        {"variance(1, 2, 3)", "bin(=,call(variance;num(1),num(2),num(3)),num(1))", false},
        {"min(3, 1, 2)", "bin(=,call(min;num(3),num(1),num(2)),num(1))", false},
        {"max(3, 1, 2)", "bin(=,call(max;num(3),num(1),num(2)),num(3))", false},
        {"range(3, 1, 9)", "bin(=,call(range;num(3),num(1),num(9)),num(8))", false},
        {"tau", "none", false},
        {"phi", "none", false},
        {"c", "none", false},
        {"g", "none", false},
        {"hP", "none", false},
        {"hbar", "none", false},
        {"NA", "none", false},
        {"kB", "none", false},
        {"Rgas", "none", false},
        {"eV", "none", false},
        {"me", "none", false},
        {"mp", "none", false},
        {"G", "none", false},
        {"det([1,2;3,4])", "bin(=,call(det;mat([num(1),num(2)][num(3),num(4)])),neg(num(2)))", false},
        {"inv([1,2;3,4])", "call(inv;mat([num(1),num(2)][num(3),num(4)]))", false},
        {"rank([1,2;3,4])", "bin(=,call(rank;mat([num(1),num(2)][num(3),num(4)])),num(2))", false},
        {"trace([1,2;3,4])", "bin(=,call(trace;mat([num(1),num(2)][num(3),num(4)])),num(5))", false},
        {"transpose([1,2;3,4])", "call(transpose;mat([num(1),num(2)][num(3),num(4)]))", false},
        {"matmul([1,2;3,4], [5,6;7,8])", "call(matmul;mat([num(1),num(2)][num(3),num(4)]),mat([num(5),num(6)][num(7),num(8)]))", false},
        {"linsolve([1,1;0,2], [3;4])", "call(linsolve;mat([num(1),num(1)][num(0),num(2)]),mat([num(3)][num(4)]))", false},
        {"zeros(2,3)", "call(zeros;num(2),num(3))", false},
        {"ones(2,3)", "call(ones;num(2),num(3))", false},
        {"eye(3)", "call(eye;num(3))", false},
        {"linspace(0,1,5)", "call(linspace;num(0),num(1),num(5))", false},
        {"eigsym([2,1;1,2])", "call(eigsym;mat([num(2),num(1)][num(1),num(2)]))", false},
        {"eigsymvec([2,1;1,2])", "call(eigsymvec;mat([num(2),num(1)][num(1),num(2)]))", false},
        {"eig([2,1;1,2])", "call(eig;mat([num(2),num(1)][num(1),num(2)]))", false},
        {"eigvec([2,1;1,2])", "call(eigvec;mat([num(2),num(1)][num(1),num(2)]))", false},
        {"(3+4i)*(1-2i)", "bin(*,bin(+,num(3),bin(*,num(4),id(i))),bin(-,num(1),bin(*,num(2),id(i))))", false},
        {"csolve(1,0,1)", "call(csolve;num(1),num(0),num(1))", false},
        {"csqrt(-1,0)", "call(csqrt;neg(num(1)),num(0))", false},
        {"cexp(0,3.14)", "call(cexp;num(0),num(3.14))", false},
        {"clog(-1,0)", "call(clog;neg(num(1)),num(0))", false},
        {"cpow(0,1, 0,1)", "bin(=,call(cpow;num(0),num(1),num(0),num(1)),num(0.2078795764))", false},
        {"nlsolve(x1^2+x2^2-25, x1-x2-1, 3, 2)", "call(nlsolve;bin(-,bin(+,bin(^,id(x1),num(2)),bin(^,id(x2),num(2))),num(25)),bin(-,bin(-,id(x1),id(x2)),num(1)),num(3),num(2))", false},
        {"taylor(sin(x), 0, 4)", "call(taylor;call(sin;id(x)),num(0),num(4))", false},
        {"zscore(70, 60, 5)", "bin(=,call(zscore;num(70),num(60),num(5)),num(2))", false},
        {"uniformcdf(5, 0, 10)", "bin(=,call(uniformcdf;num(5),num(0),num(10)),num(0.5))", false},
        {"chi2cdf(3, 2)", "bin(=,call(chi2cdf;num(3),num(2)),num(0.7768698399))", false},
        {"tcdf(1, 5)", "bin(=,call(tcdf;num(1),num(5)),num(0.8183912662))", false},
        {"norminv(0.5, 0, 1)", "bin(=,call(norminv;num(0.5),num(0),num(1)),num(0))", false},
        {"expect(0,0.5, 1,0.5)", "call(expect;num(0),num(0.5),num(1),num(0.5))", false},
        {"pseriestest(2)", "call(pseriestest;num(2))", false},
        {"ratiotest(2^x, 1)", "call(ratiotest;bin(^,num(2),id(x)),num(1))", false},
        {"polyval([1,2,3], 2)", "bin(=,call(polyval;mat([num(1),num(2),num(3)]),num(2)),num(17))", false},
        {"roots([6,-5,1])", "call(roots;mat([num(6),neg(num(5)),num(1)]))", false},
        {"polyfit(0,1, 1,3, 2,5, 1)", "call(polyfit;num(0),num(1),num(1),num(3),num(2),num(5),num(1))", false},
    };
    // clang-format on
    const auto rows = consoleCommandHelp();
    ASSERT_EQ(size_t(rows.size()), std::size(examples)) << "a help example without its formula here";
    for (const CommandHelpRow& row : rows) {
        const auto c = std::find_if(std::begin(examples), std::end(examples), [&row](const Typeset& t) {
            return QString::fromUtf8(t.line) == row.example;
        });
        ASSERT_NE(c, std::end(examples)) << row.example.toStdString();
        ScriptEvaluator ev;
        ev.run(QStringLiteral("x = 0.5"));
        ev.run(QStringLiteral("y = 0.25"));
        expectTypeset(ev, *c);
    }
}

TEST(ResultFormula, ASessionTypesetsEachLinesFormula) {
    // One session: values, names, functions and failures that later lines use.
    // clang-format off
    const Typeset lines[] = {
        {"2+3", "bin(=,bin(+,num(2),num(3)),num(5))", false},
        {"  a = 2+3 ", "bin(=,bin(=,id(a),bin(+,num(2),num(3))),num(5))", false},
        {"a", "none", false},
        {"-a", "bin(=,neg(id(a)),neg(num(5)))", false},
        {"a*2", "bin(=,bin(*,id(a),num(2)),num(10))", false},
        {"b = a^2/4", "bin(=,bin(=,id(b),bin(/,bin(^,id(a),num(2)),num(4))),num(6.25))", false},
        {"1e21", "bin(*,num(1),id(e21))", true},
        {"x = 10^21", "bin(=,bin(=,id(x),bin(^,num(10),num(21))),bin(^,num(10),num(21)))", false},
        {"x", "none", false},
        {"10^-7", "bin(=,bin(^,num(10),neg(num(7))),bin(^,num(10),neg(num(7))))", false},
        {"1/0", "bin(/,num(1),num(0))", false},
        {"-1/0", "bin(/,neg(num(1)),num(0))", false},
        {"0/0", "bin(=,bin(/,num(0),num(0)),id(NaN))", false},
        {"q = 0/0", "bin(=,bin(=,id(q),bin(/,num(0),num(0))),id(NaN))", false},
        {"sqrt(-1)", "bin(=,call(sqrt;neg(num(1))),id(NaN))", false},
        {"z = 3 + 4i", "bin(=,id(z),bin(+,num(3),bin(*,num(4),id(i))))", false},
        {"2i", "bin(*,num(2),id(i))", false},
        {"(1+i)^2", "bin(^,bin(+,num(1),id(i)),num(2))", false},
        {"1 - i", "bin(-,num(1),id(i))", false},
        {"w = i*i", "bin(=,bin(=,id(w),bin(*,id(i),id(i))),neg(num(1)))", false},
        {"f(x) = x^2 + 1", "bin(=,call(f;id(x)),bin(+,bin(^,id(x),num(2)),num(1)))", false},
        {"g(x) = f(x) * 2", "bin(=,call(g;id(x)),bin(*,call(f;id(x)),num(2)))", false},
        {"h = x + 1", "bin(=,bin(=,id(h),bin(+,id(x),num(1))),bin(^,num(10),num(21)))", false},
        {"f(3)", "bin(=,call(f;num(3)),id(NaN))", false},
        {"nosuch + 1", "bin(+,id(nosuch),num(1))", true},
        {"1 + * 2", "none", true},
        {"a = 2 +", "none", true},
        {"(1+2", "none", true},
        {"", "none", false},
        {"   ", "none", false},
        {"vars", "none", false},
        {"clear", "none", false},
        {"latex(x^2/2)", "bin(/,bin(^,id(x),num(2)),num(2))", false},
        {"latex(5)", "none", false},
        {"tex a+b", "bin(+,id(a),id(b))", false},
        {"latex(", "none", true},
        {"plot(sin(x))", "bin(=,id(y),call(sin;id(x)))", false},
        {"plot()", "none", true},
        {"PLOT(x^2)", "bin(=,id(y),bin(^,id(x),num(2)))", false},
        {"det([1, 2; 3, 4])", "bin(=,call(det;mat([num(1),num(2)][num(3),num(4)])),neg(num(2)))", false},
        {"mean(1, 2, 3)", "bin(=,call(mean;num(1),num(2),num(3)),num(2))", false},
        {"gcd(12, 18)", "bin(=,call(gcd;num(12),num(18)),num(6))", false},
        {"roots([1, -3, 2])", "call(roots;mat([num(1),neg(num(3)),num(2)]))", false},
        {"integrate(x^2, 0, 1)", "bin(=,call(integrate;bin(^,id(x),num(2)),num(0),num(1)),num(0.3333333333))", false},
        {"solve(x^2 - 2, 0, 2)", "bin(=,call(solve;bin(-,bin(^,id(x),num(2)),num(2)),num(0),num(2)),num(1.414213562))", false},
        {"eig([2, 0; 0, 3])", "call(eig;mat([num(2),num(0)][num(0),num(3)]))", false},
        {"int(x)", "call(int;id(x))", true},
        {"sum(1,2)", "call(sum;num(1),num(2))", true},
        {"a = sum(1,2)", "bin(=,id(a),call(sum;num(1),num(2)))", true},
        {"cross(1, 0, 0, 0, 1, 0)", "call(cross;num(1),num(0),num(0),num(0),num(1),num(0))", false},
        {"fib(10)", "bin(=,call(fib;num(10)),num(55))", false},
        {"mod(7, 3)", "bin(=,call(mod;num(7),num(3)),num(1))", false},
        {"pi", "none", false},
        {"e", "none", false},
        {"2pi", "bin(=,bin(*,num(2),id(pi)),num(6.283185307))", false},
        {"sin(pi/2)", "bin(=,call(sin;bin(/,id(pi),num(2))),num(1))", false},
        {"c = 299792458", "bin(=,id(c),num(299792458))", false},
        {"c/1000", "bin(=,bin(/,id(c),num(1000)),num(299792.458))", false},
        {"plot3d(sin(x), -3, 3, -3, 3)", "none", true},
        {"plotnorm(0, 1)", "call(plotnorm;num(0),num(1))", true},
        {"vars2 = 5", "none", false},
        {"cls + 1", "none", true},
        {"help", "none", true},
        {"1,5 + 1", "none", true},
        {"α = 2", "bin(=,id(α),num(2))", false},
        {"α*3", "bin(=,bin(*,id(α),num(3)),num(6))", false},
        {"2^3^2", "bin(=,bin(^,num(2),bin(^,num(3),num(2))),num(512))", false},
        {"-2^2", "bin(=,bin(^,neg(num(2)),num(2)),num(4))", false},
        {"_a + 1", "bin(+,id(_a),num(1))", true},
        {"max(1, 2)", "bin(=,call(max;num(1),num(2)),num(2))", false},
    };
    // clang-format on
    ScriptEvaluator ev;
    for (const Typeset& line : lines)
        expectTypeset(ev, line);
}

TEST(ResultFormula, TheTypesetFormulaIsTheEvaluatedOne) {
    // Lines a formula read from the text takes otherwise than the interpreter: a name ending in a
    // digit before "(" is a product when it names no function, and the complex evaluator puts a
    // sign below a power.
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
        const ScriptResult result = ev.interpret(line);
        const auto typeset = fb::resultFormula(line, result);
        EXPECT_EQ(shown(typeset), c.typeset) << c.line;
        // The text read again as a formula is another tree than the one the value came from.
        const auto reread = LatexWriter::parse(line);
        ASSERT_TRUE(reread && result.tree) << c.line;
        EXPECT_FALSE(ExprNode::sameTree(*reread, *result.tree)) << c.line << ": " << shown(reread);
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
