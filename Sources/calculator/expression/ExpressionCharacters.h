#pragma once
// The characters of an expression as a person sees them (grapheme clusters), so a letter with a
// combining accent reads as one letter. Every hand-written expression parser of the calculator
// walks one of these with an index.
#include <QString>
#include <optional>
#include <vector>

namespace tovrika {

class ExpressionCharacters {
public:
    ExpressionCharacters() = default;
    explicit ExpressionCharacters(const QString& text);

    qsizetype size() const { return qsizetype(chars_.size()); }
    bool isEmpty() const { return chars_.empty(); }

    // True when the character at i is exactly the one ASCII character c.
    bool is(qsizetype i, char c) const {
        return i >= 0 && i < size() && chars_[size_t(i)].units == 1 && chars_[size_t(i)].first == char32_t(c);
    }
    // Classification by the first code point of the character; ASCII is decided here.
    bool isLetter(qsizetype i) const {
        if (i < 0 || i >= size()) return false;
        const char32_t c = chars_[size_t(i)].first;
        if (c < 0x80) return (c | 0x20) >= U'a' && (c | 0x20) <= U'z';
        return isLetterCodePoint(c);
    }
    bool isNumeric(qsizetype i) const {
        if (i < 0 || i >= size()) return false;
        const char32_t c = chars_[size_t(i)].first;
        if (c < 0x80) return c >= U'0' && c <= U'9';
        return isNumericCodePoint(c);
    }
    bool isAsciiDigit(qsizetype i) const {
        return i >= 0 && i < size() && chars_[size_t(i)].units == 1 && chars_[size_t(i)].first >= U'0' &&
               chars_[size_t(i)].first <= U'9';
    }
    // A script name begins with a letter or "_" and goes on with letters, digits and "_".
    bool beginsName(qsizetype i) const { return isLetter(i) || is(i, '_'); }
    // Where the name that begins at i ends.
    qsizetype nameEnd(qsizetype i) const {
        while (isLetter(i) || isNumeric(i) || is(i, '_'))
            ++i;
        return i;
    }
    char32_t first(qsizetype i) const { return chars_[size_t(i)].first; }
    // The code unit where character i begins; the text's length for i at the end.
    qsizetype unitStart(qsizetype i) const {
        return i < size() ? qsizetype(chars_[size_t(i)].start) : text_.size();
    }

    // The source text of characters [from, to).
    QString mid(qsizetype from, qsizetype to) const { return view(from, to).toString(); }
    QStringView view(qsizetype from, qsizetype to) const {
        if (from >= to || from >= size()) return {};
        const int a = chars_[size_t(from)].start;
        const Char& last = chars_[size_t(to - 1)];
        return QStringView(text_).mid(a, last.start + last.units - a);
    }
    const QString& text() const { return text_; }

    // Reads a run of numeric characters and "." as a decimal number: ASCII digits with at most one
    // point and at least one digit ("12", "1.5", ".5", "5."); anything else gives nothing.
    static std::optional<double> readDecimal(QStringView run);

    // Trims spaces, tabs and other horizontal white space (not line breaks) from both ends.
    static QString trimHorizontal(const QString& text);

    static bool isLetterCodePoint(char32_t c);
    static bool isNumericCodePoint(char32_t c);

private:
    struct Char {
        char32_t first;
        int start;
        int units;
    };
    QString text_;
    std::vector<Char> chars_;
};

} // namespace tovrika
