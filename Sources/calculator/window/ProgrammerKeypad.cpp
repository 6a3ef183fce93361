#include "calculator/window/ProgrammerKeypad.h"
#include "calculator/window/KeypadKeys.h"

#include <limits>

namespace tovrika {

namespace {

const QString kMinus = QStringLiteral("\u2212");
const QString kTimes = QStringLiteral("\u00D7");
const QString kDivide = QStringLiteral("\u00F7");
const QString kBackspace = QStringLiteral("\u232B");

int hexDigit(const QString& key) {
    if (key.size() != 1) return -1;
    const QChar c = key[0];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

bool isBinaryKey(const QString& k) {
    static const QStringList keys = {QStringLiteral("AND"),
                                     QStringLiteral("OR"),
                                     QStringLiteral("XOR"),
                                     QStringLiteral("<<"),
                                     QStringLiteral(">>"),
                                     QStringLiteral("MOD"),
                                     kDivide,
                                     kTimes,
                                     kMinus,
                                     QStringLiteral("+")};
    return keys.contains(k);
}

std::optional<std::int64_t> apply(const QString& k, std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (k == QLatin1String("+"))
        return __builtin_add_overflow(a, b, &out) ? std::nullopt : std::optional(out);
    if (k == kMinus) return __builtin_sub_overflow(a, b, &out) ? std::nullopt : std::optional(out);
    if (k == kTimes) return __builtin_mul_overflow(a, b, &out) ? std::nullopt : std::optional(out);
    if (k == kDivide || k == QLatin1String("MOD")) {
        if (b == 0 || (b == -1 && a == std::numeric_limits<std::int64_t>::min())) return std::nullopt;
        return k == kDivide ? a / b : a % b;
    }
    if (k == QLatin1String("AND")) return a & b;
    if (k == QLatin1String("OR")) return a | b;
    if (k == QLatin1String("XOR")) return a ^ b;
    const auto count = static_cast<std::uint64_t>(b);
    if (k == QLatin1String("<<"))
        return count < 64 ? static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << count) : 0;
    if (k == QLatin1String(">>")) return count < 64 ? a >> count : 0;
    return std::nullopt;
}

// The text of an operand inside an expression: a negative value in a base other than 10 goes
// with its sign, since its bit pattern reads back as a number above the 64-bit range.
QString operandText(std::int64_t v, int base) {
    // The smallest value has no positive counterpart in any base: the complement of the largest.
    if (v == std::numeric_limits<std::int64_t>::min())
        return QStringLiteral("~") + ProgrammerKeypad::text(std::numeric_limits<std::int64_t>::max(), base);
    if (v >= 0 || base == 10) return ProgrammerKeypad::text(v, base);
    return QStringLiteral("-") + ProgrammerKeypad::text(-v, base);
}

} // namespace

const QList<QStringList>& ProgrammerKeypad::keyRows() {
    static const QList<QStringList> rows = {
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
         QStringLiteral("E"), QStringLiteral("F")},
        {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("XOR"), QStringLiteral("NOT"),
         QStringLiteral("<<"), QStringLiteral(">>")},
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), kDivide, QStringLiteral("MOD"),
         QStringLiteral("AC")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), kTimes, QStringLiteral("="),
         kBackspace},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), kMinus, QStringLiteral("0"),
         QStringLiteral("+")},
    };
    return rows;
}

bool ProgrammerKeypad::input(const QString& k) {
    if (hexDigit(k) >= 0) return appendDigit(k);
    if (k == QLatin1String("AC")) {
        value = 0;
        accum.reset();
        op.reset();
        justEval = false;
        return true;
    }
    if (k == kBackspace) {
        if (justEval) return true;
        // Drops the last shown digit: outside base 10 the digits are the unsigned bit pattern.
        if (base == 10)
            value /= base;
        else
            value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) /
                                              static_cast<std::uint64_t>(base));
        return true;
    }
    if (k == QLatin1String("NOT")) {
        value = ~value;
        justEval = true;
        return true;
    }
    if (isBinaryKey(k)) return applyBinary(k);
    if (k == QLatin1String("=")) return equals();
    return true;
}

bool ProgrammerKeypad::appendDigit(const QString& k) {
    const int d = hexDigit(k);
    if (d < 0 || d >= base) return true;
    if (justEval) {
        value = 0;
        justEval = false;
    }
    std::int64_t next = 0;
    if (!__builtin_mul_overflow(value, static_cast<std::int64_t>(base), &next) &&
        !__builtin_add_overflow(next, static_cast<std::int64_t>(d), &next))
        value = next;
    return true;
}

bool ProgrammerKeypad::applyBinary(const QString& k) {
    if (op && !justEval && !equals()) return false;
    accum = value;
    op = k;
    justEval = true;
    return true;
}

bool ProgrammerKeypad::equals() {
    if (!op || !accum) return true;
    const auto r = apply(*op, *accum, value);
    if (!r) return false; // the operation stays pending so the operand can be corrected
    value = *r;
    op.reset();
    accum.reset();
    justEval = true;
    return true;
}

void ProgrammerKeypad::setBase(int newBase) {
    base = (newBase == 16 || newBase == 8 || newBase == 2) ? newBase : 10;
}

void ProgrammerKeypad::takeFormulaResult(std::int64_t result) {
    value = result;
    accum.reset();
    op.reset();
    justEval = true;
}

bool ProgrammerKeypad::digitEnabled(const QString& key, int base) {
    return hexDigit(key) < base;
}

int ProgrammerKeypad::baseForSegment(int segment) {
    switch (segment) {
    case 0:
        return 16;
    case 2:
        return 8;
    case 3:
        return 2;
    default:
        return 10;
    }
}

int ProgrammerKeypad::segmentForBase(int base) {
    switch (base) {
    case 16:
        return 0;
    case 8:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

QString ProgrammerKeypad::text(std::int64_t v, int base) {
    QString sign;
    QString digits;
    if (base == 10) {
        digits = QString::number(v);
        if (digits.startsWith(QLatin1Char('-'))) {
            sign = QStringLiteral("-");
            digits.remove(0, 1);
        }
    } else {
        digits = QString::number(static_cast<qulonglong>(v), base).toUpper();
    }
    const int group = (base == 2 || base == 16) ? 4 : 3;
    for (qsizetype at = digits.size() - group; at > 0; at -= group)
        digits.insert(at, QLatin1Char(' '));
    return sign + digits;
}

QString ProgrammerKeypad::mirrorText() const {
    if (op && accum) {
        QString t = operandText(*accum, base) + QLatin1Char(' ') + KeypadKeys::asciiOp(*op);
        if (!justEval) t += QLatin1Char(' ') + operandText(value, base);
        return t;
    }
    return value == 0 ? QString() : operandText(value, base);
}

std::optional<QString> ProgrammerKeypad::keyFor(std::optional<int> code, std::optional<QChar> us,
                                                const QString& characters, bool commandChord) {
    // Command chords (Copy, Select All, ...) belong to the menus, not to the digits A to F.
    if (commandChord) return std::nullopt;
    if (code == 36 || code == 76) return QStringLiteral("=");
    if (code == 51) return kBackspace;
    if (code == 53) return QStringLiteral("AC");
    QChar c;
    if (us)
        c = *us;
    else if (!characters.isEmpty())
        c = characters[0];
    else
        return std::nullopt;
    c = c.toUpper();
    const QString s(c);
    if (hexDigit(s) >= 0) return s;
    switch (c.unicode()) {
    case '+':
        return QStringLiteral("+");
    case '-':
        return kMinus;
    case '*':
        return kTimes;
    case '/':
        return kDivide;
    case '%':
        return QStringLiteral("MOD");
    case '&':
        return QStringLiteral("AND");
    case '|':
        return QStringLiteral("OR");
    case '^':
        return QStringLiteral("XOR");
    case '~':
        return QStringLiteral("NOT");
    case '=':
        return QStringLiteral("=");
    default:
        return std::nullopt;
    }
}

} // namespace tovrika
