#pragma once
// Calculator expressions as LaTeX math text. Static and stateless: the interpreter's "latex"
// command, the console's formula blocks and the formula renderer share the tree (Expression.h)
// and its precedence values.
#include "calculator/expression/Expression.h"

#include <QChar>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace tovrika {

class LatexWriter {
public:
    // The one expression tree of the calculator (Expression.h).
    using Node = ExprNode;
    using NodePtr = ExprPtr;

    struct Tex {
        QString s;
        int prec = 10;
        // What would join the text's last operand if more text followed it: nothing; a script, "!"
        // or a factor (an integral's "dx", a derivative's argument); or a "+" or "-" term as well (a
        // sum, product or limit). A left operand or a base that would take in its neighbour gets
        // parentheses.
        enum class Tail { Closed, Factors, Terms };
        Tail tail = Tail::Closed;
    };

    // Trees deeper than this, and texts nested deeper, do not parse: every walk over a tree
    // recurses once per level.
    static constexpr int kMaxDepth = 500;

    // The tree of the whole text, or null. "=" splits at the top level only.
    static NodePtr parse(const QString& text);

    static Tex tex(const Node& node);
    static QString symbol(const QString& name);
    static QString call(const QString& name, ExprArgs args);
    // The call with the precedence of its form: a power, a fraction, a product or a bare operand.
    static Tex callTex(const QString& name, ExprArgs args);
    // The Greek names written as a command of their own (GreekLetters.h) besides "pi", which
    // symbol() writes before consulting them.
    static const QSet<QString>& greek();
};

} // namespace tovrika
