#include "calculator/expression/Expression.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tovrika {

// ---- nodes -----------------------------------------------------------------------------------

// The nodes of one parse side by side: one allocation for a whole line instead of one per node.
// Every node holds a reference; the last node to go frees the arena.
class ExprArena {
public:
    static ExprArena* create() { return new ExprArena; }
    void retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    void* take(size_t bytes, size_t align) {
        size_t offset = (m_used + align - 1) & ~(align - 1);
        if (!m_block || offset + bytes > m_size) {
            // Blocks under a kilobyte come from the allocator's per-thread cache.
            m_size = std::max<size_t>(bytes, kBlock);
            auto* block = static_cast<Block*>(::operator new(sizeof(Block) + m_size));
            block->previous = m_block;
            m_block = block;
            offset = 0;
        }
        m_used = offset + bytes;
        return reinterpret_cast<std::byte*>(m_block + 1) + offset;
    }

private:
    struct alignas(std::max_align_t) Block {
        Block* previous;
    };
    static constexpr size_t kBlock = 944;
    ExprArena() = default;
    ~ExprArena() {
        while (m_block) {
            Block* previous = m_block->previous;
            ::operator delete(m_block);
            m_block = previous;
        }
    }
    std::atomic<int> m_refs{1};
    Block* m_block = nullptr;
    size_t m_size = 0;
    size_t m_used = 0;
};

namespace {

// Each allocation holds one reference to the arena and gives it back when freed; copies of the
// allocator hold none, so building a node costs one reference count change, not one per copy.
template <class T> struct ArenaAllocator {
    using value_type = T;
    ExprArena* arena;
    explicit ArenaAllocator(ExprArena* a) : arena(a) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}
    T* allocate(size_t n) {
        arena->retain();
        return static_cast<T*>(arena->take(n * sizeof(T), alignof(T)));
    }
    // Called on a copy taken out of the freed block, so the arena may go here.
    void deallocate(T*, size_t) { arena->release(); }
    template <class U> bool operator==(const ArenaAllocator<U>& o) const { return arena == o.arena; }
};

std::shared_ptr<ExprNode> make(ExprNode::Kind kind, SourceRange range, ExprArena* arena) {
    auto n = arena ? std::allocate_shared<ExprNode>(ArenaAllocator<ExprNode>(arena))
                   : std::make_shared<ExprNode>();
    n->kind = kind;
    n->range = range;
    return n;
}

int deepest(ExprArgs nodes) {
    int d = 0;
    for (const auto& c : nodes)
        d = std::max(d, c ? c->depth : 0);
    return d;
}

} // namespace

ExprNode::~ExprNode() {
    // Shallow trees go the ordinary way; only deep ones need the work list.
    if (depth <= 64) return;
    std::vector<ExprPtr> pending;
    const auto release = [&pending](auto& nodes) {
        for (auto& c : nodes) {
            if (c && c.use_count() == 1) pending.push_back(std::move(c));
        }
        nodes.clear();
    };
    release(children);
    for (auto& r : rows)
        release(r);
    while (!pending.empty()) {
        ExprPtr last = std::move(pending.back());
        pending.pop_back();
        // The only owner left: its children can be taken before it goes.
        auto& mine = const_cast<ExprNode&>(*last);
        release(mine.children);
        for (auto& r : mine.rows)
            release(r);
    }
}

ExprPtr ExprNode::num(QString text, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Num, range, arena);
    n->text = std::move(text);
    return n;
}

ExprPtr ExprNode::ident(QString name, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Ident, range, arena);
    n->text = std::move(name);
    return n;
}

ExprPtr ExprNode::call(QString name, std::vector<ExprPtr> args, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Call, range, arena);
    n->text = std::move(name);
    n->depth = 1 + deepest(args);
    n->children = std::move(args);
    return n;
}

ExprPtr ExprNode::neg(ExprPtr operand, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Neg, range, arena);
    n->depth = 1 + operand->depth;
    n->children.reserve(1);
    n->children.push_back(std::move(operand));
    return n;
}

ExprPtr ExprNode::bitNot(ExprPtr operand, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Not, range, arena);
    n->depth = 1 + operand->depth;
    n->children.reserve(1);
    n->children.push_back(std::move(operand));
    return n;
}

ExprPtr ExprNode::binary(QChar op, ExprPtr left, ExprPtr right, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Binary, range, arena);
    n->op = op;
    n->depth = 1 + std::max(left->depth, right->depth);
    n->children.reserve(2);
    n->children.push_back(std::move(left));
    n->children.push_back(std::move(right));
    return n;
}

ExprPtr ExprNode::matrix(std::vector<std::vector<ExprPtr>> rows, SourceRange range, ExprArena* arena) {
    auto n = make(Kind::Matrix, range, arena);
    int d = 0;
    for (const auto& r : rows)
        d = std::max(d, deepest(r));
    n->depth = 1 + d;
    n->rows = std::move(rows);
    return n;
}

QString ExprNode::debugText() const {
    const auto list = [](ExprArgs nodes) {
        QStringList parts;
        for (const auto& c : nodes)
            parts << c->debugText();
        return parts.join(u',');
    };
    switch (kind) {
    case Kind::Num:
        return QStringLiteral("num(%1)").arg(text);
    case Kind::Ident:
        return QStringLiteral("id(%1)").arg(text);
    case Kind::Call:
        return QStringLiteral("call(%1;%2)").arg(text, list(children));
    case Kind::Neg:
        return QStringLiteral("neg(%1)").arg(children[0]->debugText());
    case Kind::Not:
        return QStringLiteral("not(%1)").arg(children[0]->debugText());
    case Kind::Binary:
        return QStringLiteral("bin(%1,%2,%3)").arg(op, children[0]->debugText(), children[1]->debugText());
    case Kind::Matrix: {
        QStringList rs;
        for (const auto& r : rows)
            rs << u'[' + list(r) + u']';
        return QStringLiteral("mat(%1)").arg(rs.join(QString()));
    }
    }
    return {};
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
            return n.text;
        case Kind::Call:
            return n.text + u'(' + list(n.children) + u')';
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
    : m_d(dialect), m_offset(offset), m_originalSize(text.size()), m_arena(ExprArena::create()) {
    if (m_d.removeSpaces && text.contains(u' ')) {
        QString kept;
        kept.reserve(text.size());
        m_origin.reserve(size_t(text.size()) + 1);
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == u' ') continue;
            kept += text[k];
            m_origin.push_back(k);
        }
        m_origin.push_back(text.size());
        m_s = ExpressionCharacters(kept);
    } else {
        m_s = ExpressionCharacters(text);
    }
}

ExprParser::~ExprParser() {
    if (m_arena) m_arena->release();
}

ExprParser::Outcome ExprParser::read(const QString& text, const ExprDialect& dialect) {
    ExprParser p(text, dialect);
    ExprPtr tree = p.parseAll();
    return {tree, tree ? SourceRange{} : p.errorRange()};
}

qsizetype ExprParser::origin(qsizetype unit) const {
    return m_offset + (m_origin.empty() ? unit : m_origin[size_t(unit)]);
}

SourceRange ExprParser::range(qsizetype from, qsizetype to) const {
    const qsizetype b = origin(m_s.unitStart(from));
    if (to <= from) return {b, b};
    return {b, origin(m_s.unitStart(to) - 1) + 1};
}

SourceRange ExprParser::errorRange() const {
    const qsizetype at = std::min(m_failAt.value_or(m_pos), m_s.size());
    return range(at, std::min(at + 1, m_s.size()));
}

ExprPtr ExprParser::fail() {
    if (!m_failAt) m_failAt = m_pos;
    return nullptr;
}

ExprPtr ExprParser::checked(ExprPtr n) {
    if (n && n->depth > m_d.maxTreeDepth) return fail();
    return n;
}

ExprPtr ExprParser::leaf(ExprPtr n) {
    if (m_leaves && n) m_leaves->push_back(n);
    return n;
}

ExprPtr ExprParser::parseAll() {
    m_failAt.reset();
    m_nesting = 0;
    ExprPtr n = expr();
    if (!n) return fail();
    skipBlanks();
    if (m_pos != m_s.size()) return fail();
    return n;
}

ExprPtr ExprParser::parsePower() {
    return power();
}

ExprPtr ExprParser::expr() {
    return level(0);
}

// The operator of binary level k at the position, consumed; a null character when there is none.
QChar ExprParser::binaryOperator(int k) {
    skipBlanks();
    if (!m_d.integers) {
        const char a = k == 0 ? '+' : '*';
        const char b = k == 0 ? '-' : '/';
        if (m_s.is(m_pos, a)) return ++m_pos, QChar(char16_t(a));
        if (m_s.is(m_pos, b)) return ++m_pos, QChar(char16_t(b));
        return {};
    }
    const auto single = [this](char c) { return m_s.is(m_pos, c) && !m_s.is(m_pos + 1, c); };
    switch (k) {
    case 0:
        if (single('|')) return ++m_pos, QChar(u'|');
        return {};
    case 1:
        if (eat('^')) return QChar(kXorOp);
        return {};
    case 2:
        if (single('&')) return ++m_pos, QChar(u'&');
        return {};
    case 3:
        if (m_s.is(m_pos, '<') && m_s.is(m_pos + 1, '<')) return m_pos += 2, QChar(kShiftLeftOp);
        if (m_s.is(m_pos, '>') && m_s.is(m_pos + 1, '>')) return m_pos += 2, QChar(kShiftRightOp);
        return {};
    case 4:
        if (eat('+')) return QChar(u'+');
        if (eat('-')) return QChar(u'-');
        return {};
    default:
        if (eat('*')) return QChar(u'*');
        if (eat('/')) return QChar(u'/');
        if (eat('%')) return QChar(u'%');
        if (m_pos < m_s.size() && m_s.first(m_pos) == U'\u00D7') return ++m_pos, QChar(u'*');
        if (m_pos < m_s.size() && m_s.first(m_pos) == U'\u00F7') return ++m_pos, QChar(u'/');
        return {};
    }
}

bool ExprParser::startsOperand() const {
    return m_s.isLetter(m_pos) || m_s.isNumeric(m_pos) || m_s.is(m_pos, '(') ||
           (m_d.leadingUnderscore && m_s.is(m_pos, '_'));
}

ExprPtr ExprParser::level(int k) {
    const int levels = m_d.integers ? 6 : 2;
    if (k == levels) return power();
    ExprPtr left = level(k + 1);
    while (left) {
        QChar op = binaryOperator(k);
        if (op.isNull()) {
            if (k != levels - 1 || !m_d.implicitProduct || !startsOperand()) break;
            op = u'*';
        }
        ExprPtr right = level(k + 1);
        if (!right) return fail();
        const SourceRange r = span(*left, *right);
        left = checked(ExprNode::binary(op, std::move(left), std::move(right), r, m_arena));
    }
    return left;
}

ExprPtr ExprParser::power() {
    Nesting guard(m_nesting);
    if (m_nesting > m_d.maxNesting) return fail();
    ExprPtr base = signedOperand();
    if (!base || m_d.integers || !m_d.signOverPower || !eat('^')) return base;
    ExprPtr exponent = power();
    if (!exponent) return fail();
    const SourceRange r = span(*base, *exponent);
    return checked(ExprNode::binary(u'^', std::move(base), std::move(exponent), r, m_arena));
}

ExprPtr ExprParser::signedOperand() {
    Nesting guard(m_nesting);
    if (m_nesting > m_d.maxNesting) return fail();
    skipBlanks();
    const qsizetype start = m_pos;
    const bool minus = eat('-');
    const bool bitNot = !minus && m_d.integers && eat('~');
    if (minus || bitNot) {
        ExprPtr operand = signedOperand();
        if (!operand) return fail();
        const SourceRange r{range(start, start + 1).begin, operand->range.end};
        return checked(minus ? ExprNode::neg(std::move(operand), r, m_arena)
                             : ExprNode::bitNot(std::move(operand), r, m_arena));
    }
    if (eat('+')) return signedOperand();
    ExprPtr base = primary();
    if (!base || m_d.integers || m_d.signOverPower || !eat('^')) return base;
    ExprPtr exponent = signedOperand();
    if (!exponent) return fail();
    const SourceRange r = span(*base, *exponent);
    return checked(ExprNode::binary(u'^', std::move(base), std::move(exponent), r, m_arena));
}

ExprPtr ExprParser::primary() {
    Nesting guard(m_nesting);
    if (m_nesting > m_d.maxNesting) return fail();
    skipBlanks();
    const qsizetype start = m_pos;
    if (m_d.matrices && eat('[')) return matrix(start);
    if (eat('(')) {
        ExprPtr inner = expr();
        if (!inner) return fail();
        return eat(')') ? inner : fail();
    }
    if (m_d.integers) return programmerNumber();
    if (m_s.isLetter(m_pos) || (m_d.leadingUnderscore && m_s.is(m_pos, '_'))) {
        while (m_s.isLetter(m_pos) || m_s.isNumeric(m_pos) || (m_d.underscoreInNames && m_s.is(m_pos, '_')))
            ++m_pos;
        const QString name = m_s.mid(start, m_pos);
        if (eat('(')) return call(name, start);
        return leaf(ExprNode::ident(name, range(start, m_pos), m_arena));
    }
    return number();
}

ExprPtr ExprParser::call(const QString& name, qsizetype start) {
    std::vector<ExprPtr> args;
    if (m_d.multiArgCalls && eat(')')) return ExprNode::call(name, {}, range(start, m_pos), m_arena);
    do {
        ExprPtr a = expr();
        if (!a) return fail();
        args.push_back(std::move(a));
    } while (m_d.multiArgCalls && eat(','));
    if (!eat(')')) return fail();
    // A call is met once its arguments are: it goes with the leaves, in reading order.
    return leaf(checked(ExprNode::call(name, std::move(args), range(start, m_pos), m_arena)));
}

ExprPtr ExprParser::matrix(qsizetype start) {
    std::vector<std::vector<ExprPtr>> rows;
    std::vector<ExprPtr> row;
    for (;;) {
        if (eat(']')) break;
        ExprPtr element = expr();
        if (!element) return fail();
        row.push_back(std::move(element));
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
    return checked(ExprNode::matrix(std::move(rows), range(start, m_pos), m_arena));
}

ExprPtr ExprParser::number() {
    const qsizetype start = m_pos;
    while (m_s.isNumeric(m_pos) || m_s.is(m_pos, '.'))
        ++m_pos;
    if (m_pos == start) return fail();
    if (m_d.imaginaryLiterals && (m_s.is(m_pos, 'i') || m_s.is(m_pos, 'j'))) ++m_pos;
    return leaf(ExprNode::num(m_s.mid(start, m_pos), range(start, m_pos), m_arena));
}

// A number of the programmer keypad: an optional 0X, 0B or 0O prefix, then the digits of its base.
ExprPtr ExprParser::programmerNumber() {
    const qsizetype start = m_pos;
    int numberBase = m_d.base;
    if (m_s.is(m_pos, '0') && m_pos + 1 < m_s.size()) {
        const int prefixed = m_s.is(m_pos + 1, 'X')   ? 16
                             : m_s.is(m_pos + 1, 'B') ? 2
                             : m_s.is(m_pos + 1, 'O') ? 8
                                                      : 0;
        if (prefixed) {
            numberBase = prefixed;
            m_pos += 2;
        }
    }
    const qsizetype digits = m_pos;
    while (m_pos < m_s.size()) {
        const int d = hexDigit(m_s.first(m_pos));
        if (d < 0 || d >= numberBase) break;
        ++m_pos;
    }
    if (m_pos == digits) return fail();
    return leaf(ExprNode::num(m_s.mid(start, m_pos), range(start, m_pos), m_arena));
}

} // namespace tovrika
