#include "calculator/expression/Expression.h"

#include "calculator/expression/FunctionTable.h"

#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace tovrika {

// ---- nodes -----------------------------------------------------------------------------------

// The nodes of one parse side by side, with their operand lists and the text their names and
// numbers are views of: a line costs one or two allocations, not several per node, and nodes
// need no destructor. Owned through a shared pointer that every handle on a node shares.
class ExprArena : public std::enable_shared_from_this<ExprArena> {
public:
    static std::shared_ptr<ExprArena> create() { return std::make_shared<ExprArena>(); }

    ExprNode* node(ExprNode::Kind kind, SourceRange range) {
        auto* n = new (take(sizeof(ExprNode), alignof(ExprNode))) ExprNode;
        n->kind = kind;
        n->range = range;
        n->arena_ = this;
        return n;
    }
    const ExprNode** list(size_t count) {
        return static_cast<const ExprNode**>(take(count * sizeof(ExprNode*), alignof(ExprNode*)));
    }
    ExprChildren children(std::initializer_list<const ExprNode*> nodes) {
        const ExprNode** out = list(nodes.size());
        std::copy(nodes.begin(), nodes.end(), out);
        return {out, nodes.size()};
    }
    ExprChildren children(std::span<const ExprNode* const> nodes) {
        const ExprNode** out = list(nodes.size());
        std::copy(nodes.begin(), nodes.end(), out);
        return {out, nodes.size()};
    }
    ExprChildren* rows(size_t count) {
        auto* out = static_cast<ExprChildren*>(take(count * sizeof(ExprChildren), alignof(ExprChildren)));
        for (size_t k = 0; k < count; ++k)
            new (out + k) ExprChildren;
        return out;
    }
    // The text stays as long as the arena; views into it may go into nodes.
    const QString& keep(QString text) {
        // Unowned text (a literal or raw data) is copied so the views do not outlive its storage.
        if (!text.data_ptr().isMutable()) text = QString(text.constData(), text.size());
        if (source_.isNull()) return source_ = std::move(text);
        texts_.push_back(std::move(text));
        return texts_.back();
    }
    // A node of another arena used as an operand: that arena stays while this one does.
    const ExprNode* adopt(const ExprPtr& node) {
        if (node->arena_ != this) kept_.push_back(node);
        return node.get();
    }
    ExprPtr share(const ExprNode* n) { return ExprPtr(shared_from_this(), n); }

    ExprArena() = default;
    ExprArena(const ExprArena&) = delete;
    ExprArena& operator=(const ExprArena&) = delete;
    ~ExprArena() {
        while (block_) {
            Block* previous = block_->previous;
            ::operator delete(block_);
            block_ = previous;
        }
    }

private:
    void* take(size_t bytes, size_t align) {
        size_t offset = (used_ + align - 1) & ~(align - 1);
        if (offset + bytes > size_) {
            // The first line's worth sits inside the arena; later blocks grow.
            const size_t size = std::max<size_t>(bytes, block_ ? 2 * size_ : kBlock);
            auto* block = static_cast<Block*>(::operator new(sizeof(Block) + size));
            block->previous = block_;
            block_ = block;
            base_ = reinterpret_cast<std::byte*>(block + 1);
            size_ = size;
            offset = 0;
        }
        used_ = offset + bytes;
        return base_ + offset;
    }

    struct alignas(std::max_align_t) Block {
        Block* previous;
    };
    // A block and its header within the allocator's per-thread cache (1 KiB).
    static constexpr size_t kBlock = 1024 - sizeof(Block);
    alignas(std::max_align_t) std::byte inline_[896];
    std::byte* base_ = inline_;
    size_t size_ = sizeof inline_;
    size_t used_ = 0;
    Block* block_ = nullptr;
    QString source_; // the text read, when a parse made the arena
    std::vector<QString> texts_;
    std::vector<ExprPtr> kept_;
};

ExprPtr ExprNode::share() const {
    return arena_->share(this);
}

ExprChildren::operator std::vector<ExprPtr>() const {
    std::vector<ExprPtr> out;
    out.reserve(size_);
    for (const ExprNode* n : *this)
        out.push_back(n->share());
    return out;
}

namespace {

int deepest(ExprArgs nodes) {
    int d = 0;
    for (const ExprNode* c : nodes)
        d = std::max(d, c ? c->depth : 0);
    return d;
}

} // namespace

ExprPtr ExprNode::num(QStringView text, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Num, range);
    n->text = arena->keep(text.toString());
    return arena->share(n);
}

ExprPtr ExprNode::ident(QStringView name, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Ident, range);
    n->text = arena->keep(name.toString());
    return arena->share(n);
}

ExprPtr ExprNode::call(QStringView name, const std::vector<ExprPtr>& args, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Call, range);
    n->text = arena->keep(name.toString());
    const ExprNode** list = arena->list(args.size());
    for (size_t k = 0; k < args.size(); ++k)
        list[k] = arena->adopt(args[k]);
    n->children = {list, args.size()};
    n->depth = 1 + deepest(n->children);
    return arena->share(n);
}

ExprPtr ExprNode::neg(const ExprPtr& operand, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Neg, range);
    n->children = arena->children({arena->adopt(operand)});
    n->depth = 1 + operand->depth;
    return arena->share(n);
}

ExprPtr ExprNode::bitNot(const ExprPtr& operand, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Not, range);
    n->children = arena->children({arena->adopt(operand)});
    n->depth = 1 + operand->depth;
    return arena->share(n);
}

ExprPtr ExprNode::binary(QChar op, const ExprPtr& left, const ExprPtr& right, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Binary, range);
    n->op = op;
    n->children = arena->children({arena->adopt(left), arena->adopt(right)});
    n->depth = 1 + std::max(left->depth, right->depth);
    return arena->share(n);
}

ExprPtr ExprNode::matrix(const std::vector<std::vector<ExprPtr>>& rows, SourceRange range) {
    const auto arena = ExprArena::create();
    ExprNode* n = arena->node(Kind::Matrix, range);
    ExprChildren* out = arena->rows(rows.size());
    int d = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ExprNode** list = arena->list(rows[r].size());
        for (size_t k = 0; k < rows[r].size(); ++k)
            list[k] = arena->adopt(rows[r][k]);
        out[r] = {list, rows[r].size()};
        d = std::max(d, deepest(out[r]));
    }
    n->rows = {out, rows.size()};
    n->depth = 1 + d;
    return arena->share(n);
}

namespace {
// Appends into one string: the console keys every typeset formula by this text, and formatting
// each node on its own costs as much as the rest of an entry's bookkeeping.
void appendDebugText(const ExprNode& node, QString& out) {
    using Kind = ExprNode::Kind;
    const auto list = [&out](ExprArgs nodes) {
        bool first = true;
        for (const auto& c : nodes) {
            if (!first) out += u',';
            first = false;
            appendDebugText(*c, out);
        }
    };
    switch (node.kind) {
    case Kind::Num:
        out += u"num(";
        out += node.text;
        out += u')';
        return;
    case Kind::Ident:
        out += u"id(";
        out += node.text;
        out += u')';
        return;
    case Kind::Call:
        out += u"call(";
        out += node.text;
        out += u';';
        list(node.children);
        out += u')';
        return;
    case Kind::Neg:
    case Kind::Not:
        out += node.kind == Kind::Neg ? u"neg(" : u"not(";
        appendDebugText(*node.children[0], out);
        out += u')';
        return;
    case Kind::Binary:
        out += u"bin(";
        out += node.op;
        out += u',';
        appendDebugText(*node.children[0], out);
        out += u',';
        appendDebugText(*node.children[1], out);
        out += u')';
        return;
    case Kind::Matrix:
        out += u"mat(";
        for (const auto& r : node.rows) {
            out += u'[';
            list(r);
            out += u']';
        }
        out += u')';
        return;
    }
}
} // namespace

QString ExprNode::debugText() const {
    QString out;
    out.reserve(16 * depth);
    appendDebugText(*this, out);
    return out;
}

bool ExprNode::sameTree(const ExprNode& a, const ExprNode& b) {
    if (a.kind != b.kind || a.text != b.text || a.op != b.op || a.children.size() != b.children.size() ||
        a.rows.size() != b.rows.size())
        return false;
    for (size_t k = 0; k < a.children.size(); ++k) {
        if (!sameTree(*a.children[k], *b.children[k])) return false;
    }
    for (size_t r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r].size() != b.rows[r].size()) return false;
        for (size_t k = 0; k < a.rows[r].size(); ++k) {
            if (!sameTree(*a.rows[r][k], *b.rows[r][k])) return false;
        }
    }
    return true;
}

// ---- dialects --------------------------------------------------------------------------------

ExprDialect ExprDialect::formula() {
    ExprDialect d;
    d.maxNesting = 500;
    d.maxTreeDepth = 500;
    return d;
}

ExprDialect ExprDialect::script() {
    ExprDialect d;
    d.leadingUnderscore = false;
    d.multiArgCalls = false;
    d.matrices = false;
    d.digitNameProducts = true;
    return d;
}

ExprDialect ExprDialect::compiler() {
    ExprDialect d = script();
    d.underscoreInNames = false;
    return d;
}

ExprDialect ExprDialect::complex() {
    ExprDialect d = compiler();
    d.implicitProduct = false;
    d.signOverPower = false;
    d.imaginaryLiterals = true;
    return d;
}

ExprDialect ExprDialect::programmer(int base) {
    ExprDialect d;
    d.removeSpaces = false;
    d.implicitProduct = false;
    d.underscoreInNames = false;
    d.leadingUnderscore = false;
    d.multiArgCalls = false;
    d.matrices = false;
    d.integers = true;
    d.base = base;
    d.maxNesting = 512;
    return d;
}

// ---- printer ---------------------------------------------------------------------------------

namespace {

// Binding strengths: a child printed below the strength its place needs gets parentheses.
constexpr int kAtom = 9;

int integerLevel(QChar op) {
    switch (op.unicode()) {
    case u'|':
        return 1;
    case kXorOp:
        return 2;
    case u'&':
        return 3;
    case kShiftLeftOp:
    case kShiftRightOp:
        return 4;
    case u'+':
    case u'-':
        return 5;
    default:
        return 6;
    }
}

QString integerOperator(QChar op) {
    switch (op.unicode()) {
    case kXorOp:
        return QStringLiteral("^");
    case kShiftLeftOp:
        return QStringLiteral("<<");
    case kShiftRightOp:
        return QStringLiteral(">>");
    default:
        return QString(op);
    }
}

struct Printer {
    const ExprDialect& d;

    int strength(const ExprNode& n) const {
        switch (n.kind) {
        case ExprNode::Kind::Neg:
        case ExprNode::Kind::Not:
            return d.integers ? 7 : d.signOverPower ? 4 : 3;
        case ExprNode::Kind::Binary:
            if (d.integers) return integerLevel(n.op);
            if (n.op == u'=') return 0;
            if (n.op == u'+' || n.op == u'-') return 1;
            if (n.op == u'*' || n.op == u'/') return 2;
            return 3;
        default:
            return kAtom;
        }
    }

    QString at(const ExprNode& n, int needed) const {
        const QString t = text(n);
        return strength(n) < needed ? u'(' + t + u')' : t;
    }

    QString list(ExprArgs nodes) const {
        QStringList parts;
        for (const auto& c : nodes)
            parts << text(*c);
        return parts.join(u',');
    }

    QString text(const ExprNode& n) const {
        using Kind = ExprNode::Kind;
        switch (n.kind) {
        case Kind::Num:
        case Kind::Ident:
            return n.text.toString();
        case Kind::Call:
            return n.text.toString() + u'(' + list(n.children) + u')';
        case Kind::Matrix: {
            QStringList rows;
            for (const auto& r : n.rows)
                rows << list(r);
            return u'[' + rows.join(u';') + u']';
        }
        case Kind::Neg:
        case Kind::Not:
            return (n.kind == Kind::Neg ? u'-' : u'~') + at(*n.children[0], strength(n));
        case Kind::Binary:
            break;
        }
        const ExprNode& l = *n.children[0];
        const ExprNode& r = *n.children[1];
        const int s = strength(n);
        if (d.integers) return at(l, s) + integerOperator(n.op) + at(r, s + 1);
        if (n.op == u'^') {
            // The base: a signed operand where the sign binds tighter, else a primary.
            return at(l, d.signOverPower ? 4 : kAtom) + u'^' + at(r, 3);
        }
        if (n.op == u'=') return at(l, 0) + u'=' + at(r, 1);
        // The right operand of "*" may carry a sign of its own (a*-b).
        return at(l, s) + n.op + at(r, s == 2 ? 3 : 2);
    }
};

} // namespace

QString printExpression(const ExprNode& node, const ExprDialect& dialect) {
    return Printer{dialect}.text(node);
}

// ---- parser ----------------------------------------------------------------------------------

namespace {

struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(++d) {}
    ~Nesting() { --depth; }
};

// The value of a (possibly full-width) hexadecimal digit of upper-case text, or -1.
int hexDigit(char32_t u) {
    if (u >= U'0' && u <= U'9') return int(u - U'0');
    if (u >= U'A' && u <= U'F') return int(u - U'A' + 10);
    if (u >= 0xFF10 && u <= 0xFF19) return int(u - 0xFF10);
    if (u >= 0xFF21 && u <= 0xFF26) return int(u - 0xFF21 + 10);
    return -1;
}

} // namespace

ExprParser::ExprParser(const QString& text, const ExprDialect& dialect, qsizetype offset)
    : d_(dialect), offset_(offset), originalSize_(text.size()), arena_(ExprArena::create()) {
    if (d_.removeSpaces && text.contains(u' ')) {
        QString kept;
        kept.reserve(text.size());
        origin_.reserve(size_t(text.size()) + 1);
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == u' ') continue;
            kept += text[k];
            origin_.push_back(k);
        }
        origin_.push_back(text.size());
        s_ = ExpressionCharacters(arena_->keep(kept));
    } else {
        s_ = ExpressionCharacters(arena_->keep(text));
    }
}

ExprParser::~ExprParser() = default;

ExprParser::Outcome ExprParser::read(const QString& text, const ExprDialect& dialect) {
    ExprParser p(text, dialect);
    ExprPtr tree = p.parseAll();
    return {tree, tree ? SourceRange{} : p.errorRange()};
}

qsizetype ExprParser::origin(qsizetype unit) const {
    return offset_ + (origin_.empty() ? unit : origin_[size_t(unit)]);
}

SourceRange ExprParser::range(qsizetype from, qsizetype to) const {
    const qsizetype b = origin(s_.unitStart(from));
    if (to <= from) return {b, b};
    return {b, origin(s_.unitStart(to) - 1) + 1};
}

SourceRange ExprParser::errorRange() const {
    const qsizetype at = std::min(failAt_.value_or(pos_), s_.size());
    return range(at, std::min(at + 1, s_.size()));
}

ExprParser::Node ExprParser::fail() {
    if (!failAt_) failAt_ = pos_;
    return nullptr;
}

ExprParser::Node ExprParser::checked(Node n) {
    if (n && n->depth > d_.maxTreeDepth) return fail();
    return n;
}

ExprParser::Node ExprParser::leaf(Node n) {
    if (leaves_ && n) leaves_->push_back(arena_->share(n));
    return n;
}

ExprPtr ExprParser::parseAll() {
    failAt_.reset();
    nesting_ = 0;
    Node n = expr();
    if (!n) return fail(), nullptr;
    skipBlanks();
    if (pos_ != s_.size()) return fail(), nullptr;
    return arena_->share(n);
}

ExprPtr ExprParser::parsePower() {
    Node n = power();
    return n ? arena_->share(n) : nullptr;
}

ExprParser::Node ExprParser::expr() {
    return level(0);
}

// The operator of binary level k at the position, consumed; a null character when there is none.
QChar ExprParser::binaryOperator(int k) {
    skipBlanks();
    if (!d_.integers) {
        const char a = k == 0 ? '+' : '*';
        const char b = k == 0 ? '-' : '/';
        if (s_.is(pos_, a)) return ++pos_, QChar(char16_t(a));
        if (s_.is(pos_, b)) return ++pos_, QChar(char16_t(b));
        return {};
    }
    const auto single = [this](char c) { return s_.is(pos_, c) && !s_.is(pos_ + 1, c); };
    switch (k) {
    case 0:
        if (single('|')) return ++pos_, QChar(u'|');
        return {};
    case 1:
        if (eat('^')) return QChar(kXorOp);
        return {};
    case 2:
        if (single('&')) return ++pos_, QChar(u'&');
        return {};
    case 3:
        if (s_.is(pos_, '<') && s_.is(pos_ + 1, '<')) return pos_ += 2, QChar(kShiftLeftOp);
        if (s_.is(pos_, '>') && s_.is(pos_ + 1, '>')) return pos_ += 2, QChar(kShiftRightOp);
        return {};
    case 4:
        if (eat('+')) return QChar(u'+');
        if (eat('-')) return QChar(u'-');
        return {};
    default:
        if (eat('*')) return QChar(u'*');
        if (eat('/')) return QChar(u'/');
        if (eat('%')) return QChar(u'%');
        if (pos_ < s_.size() && s_.first(pos_) == U'\u00D7') return ++pos_, QChar(u'*');
        if (pos_ < s_.size() && s_.first(pos_) == U'\u00F7') return ++pos_, QChar(u'/');
        return {};
    }
}

bool ExprParser::startsOperand() const {
    return s_.isLetter(pos_) || s_.isNumeric(pos_) || s_.is(pos_, '(') ||
           (d_.leadingUnderscore && s_.is(pos_, '_'));
}

ExprParser::Node ExprParser::binary(QChar op, Node left, Node right) {
    ExprNode* n = arena_->node(ExprNode::Kind::Binary, span(*left, *right));
    n->op = op;
    n->children = arena_->children({left, right});
    n->depth = 1 + std::max(left->depth, right->depth);
    return checked(n);
}

ExprParser::Node ExprParser::level(int k) {
    const int levels = d_.integers ? 6 : 2;
    if (k == levels) return power();
    Node left = level(k + 1);
    while (left) {
        QChar op = binaryOperator(k);
        if (op.isNull()) {
            if (k != levels - 1 || !d_.implicitProduct || !startsOperand()) break;
            op = u'*';
        }
        Node right = level(k + 1);
        if (!right) return fail();
        left = binary(op, left, right);
    }
    return left;
}

ExprParser::Node ExprParser::power() {
    Nesting guard(nesting_);
    if (nesting_ > d_.maxNesting) return fail();
    Node base = signedOperand();
    if (!base || d_.integers || !d_.signOverPower || !eat('^')) return base;
    Node exponent = power();
    if (!exponent) return fail();
    return binary(u'^', base, exponent);
}

ExprParser::Node ExprParser::signedOperand() {
    Nesting guard(nesting_);
    if (nesting_ > d_.maxNesting) return fail();
    skipBlanks();
    const qsizetype start = pos_;
    const bool minus = eat('-');
    const bool bitNot = !minus && d_.integers && eat('~');
    if (minus || bitNot) {
        Node operand = signedOperand();
        if (!operand) return fail();
        ExprNode* n = arena_->node(minus ? ExprNode::Kind::Neg : ExprNode::Kind::Not,
                                   {range(start, start + 1).begin, operand->range.end});
        n->children = arena_->children({operand});
        n->depth = 1 + operand->depth;
        return checked(n);
    }
    if (eat('+')) return signedOperand();
    Node base = primary();
    if (!base || d_.integers || d_.signOverPower || !eat('^')) return base;
    Node exponent = signedOperand();
    if (!exponent) return fail();
    return binary(u'^', base, exponent);
}

ExprParser::Node ExprParser::primary() {
    Nesting guard(nesting_);
    if (nesting_ > d_.maxNesting) return fail();
    skipBlanks();
    const qsizetype start = pos_;
    if (d_.matrices && eat('[')) return matrix(start);
    if (eat('(')) {
        Node inner = expr();
        if (!inner) return fail();
        return eat(')') ? inner : fail();
    }
    if (d_.integers) return programmerNumber();
    if (s_.isLetter(pos_) || (d_.leadingUnderscore && s_.is(pos_, '_'))) {
        while (s_.isLetter(pos_) || s_.isNumeric(pos_) || (d_.underscoreInNames && s_.is(pos_, '_')))
            ++pos_;
        const QStringView name = s_.view(start, pos_);
        const bool multiplies =
            d_.digitNameProducts && d_.implicitProduct && s_.isNumeric(pos_ - 1) && !isFunctionName(name);
        if (!multiplies && eat('(')) return call(name, start);
        return leaf(text(ExprNode::Kind::Ident, name, start));
    }
    return number();
}

ExprParser::Node ExprParser::text(ExprNode::Kind kind, QStringView text, qsizetype start) {
    ExprNode* n = arena_->node(kind, range(start, pos_));
    n->text = text;
    return n;
}

ExprParser::Node ExprParser::call(QStringView name, qsizetype start) {
    QVarLengthArray<Node, 4> args;
    if (!(d_.multiArgCalls && eat(')'))) {
        do {
            Node a = expr();
            if (!a) return fail();
            args.push_back(a);
        } while (d_.multiArgCalls && eat(','));
        if (!eat(')')) return fail();
    }
    ExprNode* n = arena_->node(ExprNode::Kind::Call, range(start, pos_));
    n->text = name;
    n->children = arena_->children(std::span<const ExprNode* const>(args.cbegin(), args.cend()));
    n->depth = 1 + deepest(n->children);
    if (args.isEmpty()) return n;
    // A call is met once its arguments are: it goes with the leaves, in reading order.
    return leaf(checked(n));
}

ExprParser::Node ExprParser::matrix(qsizetype start) {
    std::vector<std::vector<Node>> rows;
    std::vector<Node> row;
    for (;;) {
        if (eat(']')) break;
        Node element = expr();
        if (!element) return fail();
        row.push_back(element);
        if (eat(',')) continue;
        if (eat(';')) {
            rows.push_back(std::move(row));
            row.clear();
            continue;
        }
        if (!eat(']')) return fail();
        break;
    }
    rows.push_back(std::move(row));
    ExprNode* n = arena_->node(ExprNode::Kind::Matrix, range(start, pos_));
    ExprChildren* out = arena_->rows(rows.size());
    int d = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        out[r] = arena_->children(rows[r]);
        d = std::max(d, deepest(out[r]));
    }
    n->rows = {out, rows.size()};
    n->depth = 1 + d;
    return checked(n);
}

ExprParser::Node ExprParser::number() {
    const qsizetype start = pos_;
    while (s_.isNumeric(pos_) || s_.is(pos_, '.'))
        ++pos_;
    if (pos_ == start) return fail();
    if (d_.imaginaryLiterals && (s_.is(pos_, 'i') || s_.is(pos_, 'j'))) ++pos_;
    return leaf(text(ExprNode::Kind::Num, s_.view(start, pos_), start));
}

// A number of the programmer keypad: an optional 0X, 0B or 0O prefix, then the digits of its base.
ExprParser::Node ExprParser::programmerNumber() {
    const qsizetype start = pos_;
    int numberBase = d_.base;
    if (s_.is(pos_, '0') && pos_ + 1 < s_.size()) {
        const int prefixed = s_.is(pos_ + 1, 'X')   ? 16
                             : s_.is(pos_ + 1, 'B') ? 2
                             : s_.is(pos_ + 1, 'O') ? 8
                                                    : 0;
        if (prefixed) {
            numberBase = prefixed;
            pos_ += 2;
        }
    }
    const qsizetype digits = pos_;
    while (pos_ < s_.size()) {
        const int d = hexDigit(s_.first(pos_));
        if (d < 0 || d >= numberBase) break;
        ++pos_;
    }
    if (pos_ == digits) return fail();
    return leaf(text(ExprNode::Kind::Num, s_.view(start, pos_), start));
}

} // namespace tovrika
