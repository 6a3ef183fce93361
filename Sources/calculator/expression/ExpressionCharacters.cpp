#include "calculator/expression/ExpressionCharacters.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tovrika {

ExpressionCharacters::ExpressionCharacters(const QString& text) : text_(text) {
    const qsizetype n = text.size();
    chars_.reserve(size_t(n));
    bool plain = true;
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80 || ch == u'\r') {
            plain = false;
            break;
        }
    }
    if (plain) {
        // ASCII without CR LF: every code unit is a character of its own.
        for (qsizetype i = 0; i < n; ++i)
            chars_.push_back({char32_t(text[i].unicode()), int(i), 1});
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < n) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end <= start || end > n) end = start + 1;
        char32_t cp = text[start].unicode();
        if (QChar::isHighSurrogate(cp) && start + 1 < n && text[start + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(text[start], text[start + 1]);
        chars_.push_back({cp, int(start), int(end - start)});
        start = end;
    }
}

QString ExpressionCharacters::trimHorizontal(const QString& text) {
    const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && horizontal(text[a]))
        ++a;
    while (b > a && horizontal(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

bool ExpressionCharacters::isLetterCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return QChar::isLetter(c) || QChar::category(c) == QChar::Number_Letter;
}

bool ExpressionCharacters::isNumericCodePoint(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return QChar::isNumber(c);
}

std::optional<double> ExpressionCharacters::readDecimal(QStringView run) {
    if (run.isEmpty()) return std::nullopt;
    // Whole numbers of up to 15 digits are exact in a double: no conversion routine needed.
    if (run.size() <= 15) {
        std::uint64_t whole = 0;
        qsizetype k = 0;
        for (; k < run.size(); ++k) {
            const char16_t u = run[k].unicode();
            if (u < u'0' || u > u'9') break;
            whole = whole * 10 + (u - u'0');
        }
        if (k == run.size()) return double(whole);
    }
    std::string ascii;
    ascii.reserve(size_t(run.size()));
    int points = 0;
    int digits = 0;
    qsizetype pointAt = -1;
    for (qsizetype k = 0; k < run.size(); ++k) {
        const char16_t u = run[k].unicode();
        if (u == u'.') {
            if (++points > 1) return std::nullopt;
            pointAt = k;
        } else if (u >= u'0' && u <= u'9') {
            ++digits;
        } else {
            return std::nullopt;
        }
        ascii.push_back(char(u));
    }
    if (digits == 0) return std::nullopt;
    if (ascii.back() == '.') ascii.pop_back(); // "5." is 5
    double value = 0;
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits before the point overflow; a long run of zeros after it underflows.
        const qsizetype whole = pointAt < 0 ? run.size() : pointAt;
        bool nonZeroWhole = false;
        for (qsizetype k = 0; k < whole; ++k)
            nonZeroWhole = nonZeroWhole || run[k] != u'0';
        return nonZeroWhole ? HUGE_VAL : 0.0;
    }
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace tovrika
