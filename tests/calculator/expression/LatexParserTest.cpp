#include "calculator/engine/QStringPrinter.h"
#include "calculator/expression/LatexWriter.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {
QString tree(const char* text) {
    const auto n = LatexWriter::parse(QString::fromUtf8(text));
    return n ? n->debugText() : QStringLiteral("nothing");
}
} // namespace

TEST(LatexParser, Trees) {
    const std::pair<const char*, const char*> cases[] = {
        {"2x", "bin(*,num(2),id(x))"},
        {"2(x+1)", "bin(*,num(2),bin(+,id(x),num(1)))"},
        {"(a)(b)", "bin(*,id(a),id(b))"},
        {"x2", "id(x2)"},
        {"-x^2", "bin(^,neg(id(x)),num(2))"},
        {"-2^2", "bin(^,neg(num(2)),num(2))"},
        {"--x^2", "bin(^,neg(neg(id(x))),num(2))"},
        {"-(x^2)", "neg(bin(^,id(x),num(2)))"},
        {"2^-1", "bin(^,num(2),neg(num(1)))"},
        {"2^-2^2", "bin(^,num(2),bin(^,neg(num(2)),num(2)))"},
        {"a*-b^2", "bin(*,id(a),bin(^,neg(id(b)),num(2)))"},
        {"a-b^2", "bin(-,id(a),bin(^,id(b),num(2)))"},
        {"+x", "id(x)"},
        {"--x", "neg(neg(id(x)))"},
        {"2^3^2", "bin(^,num(2),bin(^,num(3),num(2)))"},
        {"a-b-c", "bin(-,bin(-,id(a),id(b)),id(c))"},
        {"a/b/c", "bin(/,bin(/,id(a),id(b)),id(c))"},
        {"a/2c", "bin(*,bin(/,id(a),num(2)),id(c))"},
        {"a/bc", "bin(/,id(a),id(bc))"},
        {"2x/3", "bin(/,bin(*,num(2),id(x)),num(3))"},
        {"2x^2", "bin(*,num(2),bin(^,id(x),num(2)))"},
        {"ab^2", "bin(^,id(ab),num(2))"},
        {"a*-b", "bin(*,id(a),neg(id(b)))"},
        {"a--b", "bin(-,id(a),neg(id(b)))"},
        {"(x)", "id(x)"},
        {"f()", "call(f;)"},
        {"f(x,y)", "call(f;id(x),id(y))"},
        {"x(y+1)", "call(x;bin(+,id(y),num(1)))"},
        {"[1,2;3,4]", "mat([num(1),num(2)][num(3),num(4)])"},
        {"[]", "mat([])"},
        {"[1,2;]", "mat([num(1),num(2)][])"},
        {"[1,]", "mat([num(1)])"},
        {"[1;2,3]", "mat([num(1)][num(2),num(3)])"},
        {"1e5", "bin(*,num(1),id(e5))"},
        {"1.5e-3", "bin(-,bin(*,num(1.5),id(e)),num(3))"},
        {".", "num(.)"},
        {"1.2.3", "num(1.2.3)"},
        {"007", "num(007)"},
        {"x_1", "id(x_1)"},
        {"_a", "id(_a)"},
        {"a=b", "bin(=,id(a),id(b))"},
        {"a=b=c", "bin(=,bin(=,id(a),id(b)),id(c))"},
        {" \t x + 1 \t", "bin(+,id(x),num(1))"},
        {"x y", "id(xy)"},
        {"2 3", "num(23)"},
        {"sin x", "id(sinx)"},
        {"αβ+é", "bin(+,id(αβ),id(é))"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tree(text), QString::fromUtf8(expected)) << text;
}

TEST(LatexParser, Failures) {
    for (const char* text :
         {"",    " \t ", "x=",  "=1",  "a==b", "(x", "()",    "x)",    "f(x,)", "f(,x)",  "[1,2",
          "[;]", "!",    "a|b", "a<b", "x'",   "5%", "x\t+1", "x\n+1", "1,2",   "f(x=1)", "[1 2"}) {
        EXPECT_EQ(tree(text), QStringLiteral("nothing")) << text;
    }
}

TEST(LatexParser, DepthIsBounded) {
    EXPECT_EQ(tree(QString(100000, u'(').toUtf8().constData()), QStringLiteral("nothing"));
    EXPECT_EQ(tree((QString(50000, u'-') + u'x').toUtf8().constData()), QStringLiteral("nothing"));
    EXPECT_EQ(tree((QStringLiteral("1+").repeated(50000) + u'1').toUtf8().constData()),
              QStringLiteral("nothing"));
    EXPECT_NE(tree((QStringLiteral("1+").repeated(100) + u'1').toUtf8().constData()),
              QStringLiteral("nothing"));
}
