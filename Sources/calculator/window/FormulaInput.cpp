#include "calculator/window/FormulaInput.h"

#include <map>

namespace tovrika {

QString FormulaInput::normalizedExpression(const QString& text) {
    QString t = text;
    t.replace(QChar(0x00D7), '*');
    t.replace(QChar(0x00F7), '/');
    t.replace(QChar(0x2212), '-');
    t.replace(QChar(0x2013), '-');
    t.replace(QChar(0x2014), '-');
    QString out;
    int depth = 0;
    for (QChar c : t) {
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        if (c.isSpace()) continue;
        out += (c == ',' && depth == 0) ? QChar('.') : c;
    }
    return out;
}

bool FormulaInput::mayMirrorOver(const QString& fieldText, const QString& lastMirrored) {
    return fieldText.isEmpty() || fieldText == lastMirrored;
}

bool FormulaInput::startsNewExpression(const QString& fieldText, const QString& lastMirrored,
                                       bool showsResult, QChar typed) {
    if (!showsResult || lastMirrored.isEmpty() || fieldText.trimmed() != lastMirrored) return false;
    if (typed.isSpace() || !typed.isPrint()) return false;
    static const QString continuing = QStringLiteral("+-*/^%=<>&|!)]\u00D7\u00F7\u2212\u2013\u2014");
    return !continuing.contains(typed);
}

std::optional<QChar> FormulaInput::usCharacter(int code, bool shift) {
    static const std::map<int, std::pair<char, char>> main = {
        {18, {'1', '!'}}, {19, {'2', '@'}}, {20, {'3', '#'}}, {21, {'4', '$'}},
        {23, {'5', '%'}}, {22, {'6', '^'}}, {26, {'7', '&'}}, {28, {'8', '*'}},
        {25, {'9', '('}}, {29, {'0', ')'}}, {27, {'-', '_'}}, {24, {'=', '+'}},
        {47, {'.', '>'}}, {43, {',', '<'}}, {44, {'/', '?'}}, {42, {'\\', '|'}}};
    static const std::map<int, char> keypad = {
        {82, '0'}, {83, '1'}, {84, '2'}, {85, '3'}, {86, '4'}, {87, '5'}, {88, '6'}, {89, '7'},
        {91, '8'}, {92, '9'}, {65, '.'}, {67, '*'}, {69, '+'}, {75, '/'}, {78, '-'}, {81, '='}};
    if (auto it = main.find(code); it != main.end())
        return QChar(shift ? it->second.second : it->second.first);
    if (auto it = keypad.find(code); it != keypad.end()) return QChar(it->second);
    return std::nullopt;
}

std::optional<QString> FormulaInput::keypadKey(std::optional<int> code, bool shift, const QString& chars) {
    if (code) {
        if (*code == 36 || *code == 76) return QStringLiteral("=");
        if (*code == 51) return QStringLiteral("⌫");
        if (*code == 53) return QStringLiteral("C");
    }
    std::optional<QChar> c = code ? usCharacter(*code, shift) : std::nullopt;
    if (!c && !chars.isEmpty()) c = chars[0];
    if (!c) return std::nullopt;
    const QChar ch = *c;
    if (ch >= '0' && ch <= '9') return QString(ch);
    if (ch == '.' || ch == ',') return QStringLiteral(".");
    if (ch == '+') return QStringLiteral("+");
    if (ch == '-') return QStringLiteral("−");
    if (ch == '*') return QStringLiteral("×");
    if (ch == '/') return QStringLiteral("÷");
    if (ch == '=') return QStringLiteral("=");
    if (ch == '%') return QStringLiteral("%");
    return std::nullopt;
}

} // namespace tovrika
