#pragma once
// The keypad's key identifiers: layouts of the three keypads, labels, tooltips and operator text.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

enum class KeypadLayout { simple, engineering, accounting };

struct KeypadKeys {
    KeypadKeys() = delete;
    static QList<QStringList> rows(KeypadLayout layout);
    static QString keyLabel(const QString& key);
    static std::optional<QString> keyTip(const QString& key);
    // Labels drawn in the accent colour.
    static bool isAccentLabel(const QString& label);
    // The operator as an expression writes it ("×" gives "*"); other keys give their label.
    static QString asciiOp(const QString& op);
    // The two-operand keys.
    static bool isBinary(const QString& key);
    // A two-operand key from its identifier or its label (as history expressions write it).
    static std::optional<QString> binaryKeyForLabel(const QString& piece);
};

} // namespace tovrika
