#pragma once
// Calculator expressions as a tree, and that tree as LaTeX math text. Static and stateless: the
// interpreter's "latex" command, the console's formula blocks and the formula renderer share the
// tree and its precedence values.
#include <QChar>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace tovrika {

class LatexWriter {
public:
    struct Node;
    using NodePtr = std::shared_ptr<const Node>;

    struct Node {
        enum class Kind { Num, Ident, Call, Neg, Binary, Matrix };
        Kind kind = Kind::Num;
        QString text;                           // Num: the digits as written; Ident, Call: the name
        QChar op;                               // Binary: + - * / ^ =
        std::vector<NodePtr> children;          // Call: arguments; Neg: operand; Binary: left, right
        std::vector<std::vector<NodePtr>> rows; // Matrix
        int depth = 1;                          // 1 + the deepest child's depth

        static NodePtr num(const QString& text);
        static NodePtr ident(const QString& name);
        static NodePtr call(const QString& name, std::vector<NodePtr> args);
        static NodePtr neg(NodePtr operand);
        static NodePtr binary(QChar op, NodePtr left, NodePtr right);
        static NodePtr matrix(std::vector<std::vector<NodePtr>> rows);

        // Compact text of the tree for tests and diagnostics: num(2), bin(*,num(2),id(x)), ...
        QString debugText() const;
    };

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
    // One expression that must use the whole text (spaces removed first), or null.
    static NodePtr parseExpression(const QString& text);

    static Tex tex(const Node& node);
    static QString symbol(const QString& name);
    static QString call(const QString& name, const std::vector<NodePtr>& args);
    // The call with the precedence of its form: a power, a fraction, a product or a bare operand.
    static Tex callTex(const QString& name, const std::vector<NodePtr>& args);
    static const QSet<QString>& greek();
};

} // namespace tovrika
