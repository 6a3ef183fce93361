#pragma once
// Text side of the formula field and the keyboard: expression normalization, the guarded mirror
// write, and layout-independent translation of key-down events into key identifiers.
#include <QString>
#include <optional>

namespace tovrika {

struct FormulaInput {
    FormulaInput() = delete;

    // "×" "÷" "−" "–" "—" become "*" "/" "-"; a comma outside parentheses and brackets is a
    // decimal point (1,5 × 2 gives 1.5*2) while a comma inside them separates arguments
    // (max(1,2) stays); all white space goes.
    static QString normalizedExpression(const QString& text);

    // The mirror writes only into an empty field or over its own last text.
    static bool mayMirrorOver(const QString& fieldText, const QString& lastMirrored);

    // Whether a character typed into the field replaces its text instead of extending it: the
    // field shows the mirrored result of a finished calculation (blanks typed after it aside) and
    // the character begins an operand. An operator goes on from the result ("+1"); a digit, a
    // name or a bracket would otherwise be joined to it as a silent product.
    static bool startsNewExpression(const QString& fieldText, const QString& lastMirrored, bool showsResult,
                                    QChar typed);

    // The character of a virtual key code on a US keyboard (main block honours Shift, the numeric
    // keypad does not); nullopt for other keys.
    static std::optional<QChar> usCharacter(int virtualKeyCode, bool shift);

    // The keypad key for a key-down: Return, keypad Enter, Delete and Escape by key code, then
    // digits and operators by character. nullopt when the key means nothing to the keypad.
    static std::optional<QString> keypadKey(std::optional<int> virtualKeyCode, bool shift,
                                            const QString& charactersIgnoringModifiers);
};

} // namespace tovrika
