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
#include <cstdint>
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
// A handle on a node that keeps the whole tree it belongs to (its arena) alive.
using ExprPtr = std::shared_ptr<const ExprNode>;
using ExprArgs = std::span<const ExprNode* const>;

// A node's operands, or one row of a matrix: pointers to nodes that the tree's arena holds.
class ExprChildren {
public:
    ExprChildren() = default;
    ExprChildren(const ExprNode* const* nodes, size_t count) : nodes_(nodes), size_(std::uint32_t(count)) {}
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ExprNode* operator[](size_t k) const { return nodes_[k]; }
    const ExprNode* const* begin() const { return nodes_; }
    const ExprNode* const* end() const { return nodes_ + size_; }
    operator ExprArgs() const { return {nodes_, size_}; }
    // Handles on the operands, each keeping the tree alive.
    operator std::vector<ExprPtr>() const;

private:
    const ExprNode* const* nodes_ = nullptr;
    std::uint32_t size_ = 0;
};
using ExprRows = std::span<const ExprChildren>;

// Nodes live in the arena of the parse (or of the factory call) that made them and are never
// changed afterwards; a handle (ExprPtr) on any of them keeps that arena, and every arena its
// nodes point into, alive. Texts are views into text the arena keeps.
struct ExprNode {
    enum class Kind : std::uint8_t { Num, Ident, Call, Neg, Binary, Matrix, Not };
    Kind kind = Kind::Num;
    QChar op;              // Binary: + - * / ^ = and the programmer's | & % ⊻ ≪ ≫
    int depth = 1;         // 1 + the deepest child's depth
    QStringView text;      // Num: the characters as written; Ident, Call: the name
    ExprChildren children; // Call: arguments; Neg, Not: operand; Binary: left, right
    ExprRows rows;         // Matrix
    SourceRange range;

    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;

    // A handle on this node that keeps its tree alive.
    ExprPtr share() const;

    // Nodes made outside a parse: each call makes a small arena that also keeps the operands'.
    static ExprPtr num(QStringView text, SourceRange range = {});
    static ExprPtr ident(QStringView name, SourceRange range = {});
    static ExprPtr call(QStringView name, const std::vector<ExprPtr>& args, SourceRange range = {});
    static ExprPtr neg(const ExprPtr& operand, SourceRange range = {});
    static ExprPtr bitNot(const ExprPtr& operand, SourceRange range = {});
    static ExprPtr binary(QChar op, const ExprPtr& left, const ExprPtr& right, SourceRange range = {});
    static ExprPtr matrix(const std::vector<std::vector<ExprPtr>>& rows, SourceRange range = {});

    // Compact text of the tree for tests and diagnostics: num(2), bin(*,num(2),id(x)), ...
    QString debugText() const;
    // Same shape, kinds, texts and operators; ranges are not compared.
    static bool sameTree(const ExprNode& a, const ExprNode& b);

private:
    friend class ExprArena;
    ExprNode() = default;
    ExprArena* arena_ = nullptr;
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
    // With implicit products: a name ending in a digit before "(" calls only a function of the
    // table ("log2(8)"); any other multiplies ("x2(3)" is x2·3), as the console's text preparation
    // reads it. Else every name before "(" calls.
    bool digitNameProducts = false;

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
    qsizetype position() const { return pos_; }
    void setPosition(qsizetype p) { pos_ = p; }
    qsizetype length() const { return s_.size(); }

    bool failed() const { return failAt_.has_value(); }
    // Where reading stopped: the character it could not take, or the empty range at the end.
    SourceRange errorRange() const;
    // Numbers, names and completed calls in the order they were read, kept even when reading
    // fails: a reader that computes as it reads meets them before the failure.
    void recordLeaves(std::vector<ExprPtr>* sink) { leaves_ = sink; }

    // Whole text in one call; the error range when it does not parse.
    struct Outcome {
        ExprPtr tree;
        SourceRange error;
    };
    static Outcome read(const QString& text, const ExprDialect& dialect);

private:
    using Node = const ExprNode*;
    Node expr();
    Node level(int k);
    Node power();
    Node signedOperand();
    Node primary();
    Node call(QStringView name, qsizetype start);
    Node matrix(qsizetype start);
    Node number();
    Node programmerNumber();
    Node binary(QChar op, Node left, Node right);
    Node text(ExprNode::Kind kind, QStringView text, qsizetype start);
    QChar binaryOperator(int k);
    bool startsOperand() const;
    void skipBlanks() {
        if (d_.removeSpaces) return;
        while (s_.is(pos_, ' ') || s_.is(pos_, '\t'))
            ++pos_;
    }
    bool eat(char c) {
        skipBlanks();
        if (!s_.is(pos_, c)) return false;
        ++pos_;
        return true;
    }
    Node fail();
    Node checked(Node n);
    Node leaf(Node n);
    SourceRange range(qsizetype from, qsizetype to) const;
    SourceRange span(const ExprNode& first, const ExprNode& last) const {
        return {first.range.begin, last.range.end};
    }
    qsizetype origin(qsizetype unit) const;

    ExprDialect d_;
    ExpressionCharacters s_;
    std::vector<qsizetype> origin_; // code unit read -> code unit of the text given; empty when equal
    qsizetype offset_ = 0;
    qsizetype originalSize_ = 0;
    qsizetype pos_ = 0;
    int nesting_ = 0;
    std::optional<qsizetype> failAt_;
    std::vector<ExprPtr>* leaves_ = nullptr;
    // Holds every node read; handles given out share it.
    std::shared_ptr<ExprArena> arena_;

public:
    ~ExprParser();
    ExprParser(const ExprParser&) = delete;
    ExprParser& operator=(const ExprParser&) = delete;
};

} // namespace tovrika
