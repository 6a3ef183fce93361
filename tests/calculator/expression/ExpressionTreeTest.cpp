// Who keeps a tree alive: nodes live in the arena of their parse and their names and numbers are
// views of text that arena keeps, so a handle on any node, a tree built from other trees, and
// text the caller changes or frees afterwards must all leave the tree readable.
#include "calculator/engine/QStringPrinter.h"
#include "calculator/expression/Expression.h"

#include <gtest/gtest.h>

#include <array>

using namespace tovrika;

namespace {

ExprPtr parse(const QString& text, const ExprDialect& dialect = ExprDialect::formula()) {
    return ExprParser(text, dialect).parseAll();
}

} // namespace

TEST(ExpressionTree, HandleOnAnOperandKeepsTheTreeAfterTheRootGoes) {
    ExprPtr root = parse(QStringLiteral("alpha*(beta+7.25)"));
    ASSERT_TRUE(root);
    ExprPtr sum = root->children[1]->share();
    const std::weak_ptr<const ExprNode> watch = root;
    root.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(sum->debugText(), QStringLiteral("bin(+,id(beta),num(7.25))"));
    EXPECT_EQ(sum->range, (SourceRange{7, 16}));

    // Copies of the operand list are handles too.
    std::vector<ExprPtr> operands = sum->children;
    const std::weak_ptr<const ExprNode> sumWatch = sum;
    sum.reset();
    EXPECT_FALSE(sumWatch.expired());
    ASSERT_EQ(operands.size(), 2u);
    EXPECT_EQ(operands[0]->text, u"beta");
    EXPECT_EQ(operands[1]->text, u"7.25");
    operands.clear();
    EXPECT_TRUE(sumWatch.expired());
}

TEST(ExpressionTree, TheLastHandleFreesTheTree) {
    std::weak_ptr<const ExprNode> watch;
    {
        const ExprPtr root = parse(QStringLiteral("a+b"));
        const ExprPtr left = root->children[0]->share();
        watch = left;
    }
    EXPECT_TRUE(watch.expired());
}

TEST(ExpressionTree, BuiltTreesKeepTheTreesTheyUse) {
    std::weak_ptr<const ExprNode> leftWatch;
    std::weak_ptr<const ExprNode> rightWatch;
    ExprPtr eq;
    {
        const ExprPtr left = parse(QStringLiteral("x^2"));
        const ExprPtr right = parse(QStringLiteral("sin(y)"));
        leftWatch = left;
        rightWatch = right;
        eq = ExprNode::binary(u'=', left, ExprNode::neg(right));
    }
    EXPECT_FALSE(leftWatch.expired());
    EXPECT_FALSE(rightWatch.expired());
    EXPECT_EQ(eq->debugText(), QStringLiteral("bin(=,bin(^,id(x),num(2)),neg(call(sin;id(y))))"));
    EXPECT_EQ(eq->depth, 4);
    eq.reset();
    EXPECT_TRUE(leftWatch.expired());
    EXPECT_TRUE(rightWatch.expired());
}

TEST(ExpressionTree, TextsOutliveTheTextGiven) {
    // A string the caller changes afterwards, one it frees, and raw data it overwrites.
    QString edited = QStringLiteral("speed*2");
    edited.detach();
    const ExprPtr a = parse(edited);
    edited[0] = u'Z';
    edited.append(QStringLiteral("+1"));

    ExprPtr b;
    {
        const QString gone = QString::fromLatin1("gamma-3.5");
        b = parse(gone);
    }

    std::array<QChar, 5> raw{u'k', u'm', u'/', u'1', u'0'};
    const ExprPtr c = parse(QString::fromRawData(raw.data(), qsizetype(raw.size())));
    raw.fill(u'#');

    // Names built outside a parse are copied as well.
    QString name = QStringLiteral("rho");
    const ExprPtr d = ExprNode::call(name, {ExprNode::num(QStringLiteral("1"))});
    name[0] = u'X';

    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->debugText(), QStringLiteral("bin(*,id(speed),num(2))"));
    EXPECT_EQ(b->debugText(), QStringLiteral("bin(-,id(gamma),num(3.5))"));
    EXPECT_EQ(c->debugText(), QStringLiteral("bin(/,id(km),num(10))"));
    EXPECT_EQ(d->debugText(), QStringLiteral("call(rho;num(1))"));
}

TEST(ExpressionTree, LongAndDeepTreesSpanManyBlocks) {
    // 20000 terms: far beyond the arena's first block, and a left spine 19999 nodes deep that
    // must go without recursing once per level.
    const int terms = 20000;
    QString text = QStringLiteral("x1");
    for (int k = 2; k <= terms; ++k)
        text += (k % 2 ? u'+' : u'-') + QStringLiteral("x%1").arg(k);
    ExprPtr root = parse(text, ExprDialect::script());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->depth, terms);
    EXPECT_EQ(root->range, (SourceRange{0, text.size()}));
    const ExprNode* n = root.get();
    int seen = 1;
    while (n->kind == ExprNode::Kind::Binary) {
        const ExprNode& right = *n->children[1];
        EXPECT_EQ(right.text, QStringLiteral("x%1").arg(terms - seen + 1)) << seen;
        EXPECT_EQ(text.mid(right.range.begin, right.range.end - right.range.begin), right.text.toString());
        n = n->children[0];
        ++seen;
    }
    EXPECT_EQ(seen, terms);
    EXPECT_EQ(n->text, u"x1");
    root.reset();
}
