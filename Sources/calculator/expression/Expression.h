#pragma once
// The calculator's expression language, read once: a typed tree whose every node knows the range
// of the text it came from, and the one parser that builds it. The interpreter, the complex
// evaluator, the function compiler, the programmer keypad, the LaTeX writer and the formula
// renderer all walk this tree; where their readings of the same text differ (the sign of a
// power, implicit products, names with "_"), a dialect says so.
#include "calculator/expression/ExpressionCharacters.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tovrika {

// Code units [begin, end) of the text handed to the parser (spaces that were skipped included).
struct SourceRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool operator==(const SourceRange&) const = default;
};

struct ExprNode;
class ExprArena;
using ExprPtr = std::shared_ptr<const ExprNode>;
using ExprArgs = std::span<const ExprPtr>;

// A node's operands: one or two in nearly every node, so they live inside it.
class ExprChildren {
public:
    ExprChildren() = default;
    ExprChildren(std::initializer_list<ExprPtr> nodes) : m_nodes(nodes) {}
    ExprChildren(std::vector<ExprPtr> nodes) {
        m_nodes.reserve(qsizetype(nodes.size()));
        for (auto& n : nodes)
            m_nodes.push_back(std::move(n));
    }
    size_t size() const { return size_t(m_nodes.size()); }
    bool empty() const { return m_nodes.isEmpty(); }
    const ExprPtr& operator[](size_t k) const { return m_nodes[qsizetype(k)]; }
    ExprPtr& operator[](size_t k) { return m_nodes[qsizetype(k)]; }
    const ExprPtr* begin() const { return m_nodes.cbegin(); }
    const ExprPtr* end() const { return m_nodes.cend(); }
    ExprPtr* begin() { return m_nodes.begin(); }
    ExprPtr* end() { return m_nodes.end(); }
    void clear() { m_nodes.clear(); }
    void push_back(ExprPtr n) { m_nodes.push_back(std::move(n)); }
    operator ExprArgs() const { return {m_nodes.cbegin(), m_nodes.cend()}; }
    operator std::vector<ExprPtr>() const { return {m_nodes.cbegin(), m_nodes.cend()}; }

private:
    QVarLengthArray<ExprPtr, 2> m_nodes;
};

struct ExprNode {
    enum class Kind { Num, Ident, Call, Neg, Binary, Matrix, Not };
    Kind kind = Kind::Num;
    QString text;                           // Num: the characters as written; Ident, Call: the name
    QChar op;                               // Binary: + - * / ^ = and the programmer's | & % ⊻ ≪ ≫
    std::vector<ExprPtr> children;          // Call: arguments; Neg, Not: operand; Binary: left, right
    std::vector<std::vector<ExprPtr>> rows; // Matrix
    int depth = 1;                          // 1 + the deepest child's depth
    SourceRange range;

    ExprNode() = default;
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;
    // Takes long chains apart without recursing once per level.
    ~ExprNode();

    static ExprPtr num(QString text, SourceRange range = {}, ExprArena* arena = nullptr);
    static ExprPtr ident(QString name, SourceRange range = {}, ExprArena* arena = nullptr);
    static ExprPtr call(QString name, std::vector<ExprPtr> args, SourceRange range = {},
                        ExprArena* arena = nullptr);
    static ExprPtr neg(ExprPtr operand, SourceRange range = {}, ExprArena* arena = nullptr);
    static ExprPtr bitNot(ExprPtr operand, SourceRange range = {}, ExprArena* arena = nullptr);
    static ExprPtr binary(QChar op, ExprPtr left, ExprPtr right, SourceRange range = {},
                          ExprArena* arena = nullptr);
    static ExprPtr matrix(std::vector<std::vector<ExprPtr>> rows, SourceRange range = {},
                          ExprArena* arena = nullptr);

    // The arena, when given, holds the node; it lives as long as any node in it.

    // Compact text of the tree for tests and diagnostics: num(2), bin(*,num(2),id(x)), ...
    QString debugText() const;
    // Same shape, kinds, texts and operators; ranges are not compared.
    static bool sameTree(const ExprNode& a, const ExprNode& b);
};

// The programmer keypad's operators that have no character of their own in the tree.
inline constexpr char16_t kXorOp = u'\u22BB';
inline constexpr char16_t kShiftLeftOp = u'\u226A';
inline constexpr char16_t kShiftRightOp = u'\u226B';

// Which text the grammar accepts for one reader.
struct ExprDialect {
    bool removeSpaces = true;    // every U+0020 goes before reading; else spaces and tabs part tokens
    bool implicitProduct = true; // 2x, 2(x+1), (a)(b)
    bool signOverPower = true;   // -2^2 is (-2)^2; else -(2^2)
    bool underscoreInNames = true;
    bool leadingUnderscore = true; // _a is a name
    bool multiArgCalls = true;     // f(), f(a,b); else exactly one argument
    bool matrices = true;
    bool imaginaryLiterals = false; // 2i, 3.5j
    bool integers = false;          // integer operators and based numbers instead of names and powers
    int base = 10;                  // programmer: digits of numbers without a prefix
    int maxNesting = 600;           // recursion steps before the text is refused
    int maxTreeDepth = 1 << 30;     // deeper trees are refused

    // Formulas for the LaTeX writer and the renderer (limits as the writers need them).
    static ExprDialect formula();
    // The interpreter's expressions and the function compiler's text.
    static ExprDialect script();
    static ExprDialect compiler();
    // The complex evaluator: no implicit products, a sign below "^", imaginary literals.
    static ExprDialect complex();
    // The programmer keypad's 64-bit integer expressions (upper-case text).
    static ExprDialect programmer(int base);
};

// The tree as text of the dialect that reads back as the same tree: explicit operators, no
// spaces, and parentheses only where the dialect's precedence needs them.
QString printExpression(const ExprNode& node, const ExprDialect& dialect);

class ExprParser {
public:
    ExprParser(const QString& text, const ExprDialect& dialect, qsizetype offset = 0);

    // One expression that uses the whole text, or null with errorRange() set.
    ExprPtr parseAll();
    // One power level (a signed operand, then optionally "^" and a power) at the position.
    ExprPtr parsePower();
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype p) { m_pos = p; }
    qsizetype length() const { return m_s.size(); }

    bool failed() const { return m_failAt.has_value(); }
    // Where reading stopped: the character it could not take, or the empty range at the end.
    SourceRange errorRange() const;
    // Numbers, names and completed calls in the order they were read, kept even when reading
    // fails: a reader that computes as it reads meets them before the failure.
    void recordLeaves(std::vector<ExprPtr>* sink) { m_leaves = sink; }

    // Whole text in one call; the error range when it does not parse.
    struct Outcome {
        ExprPtr tree;
        SourceRange error;
    };
    static Outcome read(const QString& text, const ExprDialect& dialect);

private:
    ExprPtr expr();
    ExprPtr level(int k);
    ExprPtr power();
    ExprPtr signedOperand();
    ExprPtr primary();
    ExprPtr call(const QString& name, qsizetype start);
    ExprPtr matrix(qsizetype start);
    ExprPtr number();
    ExprPtr programmerNumber();
    QChar binaryOperator(int k);
    bool startsOperand() const;
    void skipBlanks() {
        if (m_d.removeSpaces) return;
        while (m_s.is(m_pos, ' ') || m_s.is(m_pos, '\t'))
            ++m_pos;
    }
    bool eat(char c) {
        skipBlanks();
        if (!m_s.is(m_pos, c)) return false;
        ++m_pos;
        return true;
    }
    ExprPtr fail();
    ExprPtr checked(ExprPtr n);
    ExprPtr leaf(ExprPtr n);
    SourceRange range(qsizetype from, qsizetype to) const;
    SourceRange span(const ExprNode& first, const ExprNode& last) const {
        return {first.range.begin, last.range.end};
    }
    qsizetype origin(qsizetype unit) const;

    ExprDialect m_d;
    ExpressionCharacters m_s;
    std::vector<qsizetype> m_origin; // code unit read -> code unit of the text given; empty when equal
    qsizetype m_offset = 0;
    qsizetype m_originalSize = 0;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    std::optional<qsizetype> m_failAt;
    std::vector<ExprPtr>* m_leaves = nullptr;
    ExprArena* m_arena = nullptr;

public:
    ~ExprParser();
    ExprParser(const ExprParser&) = delete;
    ExprParser& operator=(const ExprParser&) = delete;
};

} // namespace tovrika
