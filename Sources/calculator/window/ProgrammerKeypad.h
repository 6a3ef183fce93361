#pragma once
// The programmer mode's 64-bit integer keypad: value, pending operation, base, key dispatch,
// the grouped text of a value, the formula-field mirror and the keyboard mapping.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tovrika {

class ProgrammerKeypad {
public:
    std::int64_t value = 0;
    std::optional<std::int64_t> accum;
    std::optional<QString> op;
    int base = 10;
    bool justEval = false;

    // The grid, row by row.
    static const QList<QStringList>& keyRows();

    // Dispatches a key text. False when the key was refused with a beep (a result the formula
    // field would reject: a zero divisor or a result outside the 64-bit range).
    bool input(const QString& key);
    bool appendDigit(const QString& key);
    bool applyBinary(const QString& key);
    bool equals();
    void setBase(int newBase);
    // A value the formula field computed.
    void takeFormulaResult(std::int64_t result);

    static bool digitEnabled(const QString& key, int base);
    static int baseForSegment(int segment);
    static int segmentForBase(int base);

    // The value's digits in the base, grouped by blanks; bases other than 10 show the bit pattern.
    static QString text(std::int64_t v, int base);
    // The state as an expression that evaluates back to it in the current base.
    QString mirrorText() const;

    // The keypad key of a key-down: Return, keypad Enter, Delete and Escape by key code, otherwise
    // the US character of the key or, without one, the event's own first character.
    static std::optional<QString> keyFor(std::optional<int> virtualKeyCode, std::optional<QChar> usCharacter,
                                         const QString& characters, bool commandChord);
};

} // namespace tovrika
