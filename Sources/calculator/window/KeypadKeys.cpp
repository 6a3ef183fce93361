#include "calculator/window/KeypadKeys.h"

#include <QCoreApplication>

namespace tovrika {

namespace {
QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("KeypadKeys", text, comment);
}
const QStringList kBinary = {"+", "−", "×", "÷", "xʸ", "TK", "DISC", "DELTA"};
} // namespace

QList<QStringList> KeypadKeys::rows(KeypadLayout layout) {
    switch (layout) {
    case KeypadLayout::simple:
        return {{"MC", "MR", "M+", "M−", "C"},
                {"7", "8", "9", "÷", "×"},
                {"4", "5", "6", "−", "+"},
                {"1", "2", "3", "%", "±"},
                {"0", "00", "000", ".", "="}};
    case KeypadLayout::engineering:
        return {{"MC", "MR", "M+", "M−", "C"},   {"sin", "cos", "tan", "ln", "log"},
                {"x²", "xʸ", "√", "1/x", "Deg"}, {"π", "e", "%", "±", "⌫"},
                {"7", "8", "9", "÷", "×"},       {"4", "5", "6", "−", "+"},
                {"1", "2", "3", ".", "="},       {"0", "00", "000", "ƒ(x)↗"}};
    case KeypadLayout::accounting:
        return {{"VAT+", "VAT-", "VATS", "TK", "DISC"},
                {"GT+", "GT", "GTC", "ROUND", "DELTA"},
                {"MC", "MR", "M+", "M−", "C"},
                {"7", "8", "9", "÷", "×"},
                {"4", "5", "6", "−", "+"},
                {"1", "2", "3", "%", "±"},
                {"0", "00", "000", ".", "="}};
    }
    return {};
}

QString KeypadKeys::keyLabel(const QString& key) {
    if (key == "VAT+") return tr("+VAT", "начислить НДС");
    if (key == "VAT-") return tr("−VAT", "убрать НДС");
    if (key == "VATS") return tr("Σ VAT", "сумма НДС");
    if (key == "TK") return tr("Markup", "наценка, клавиша");
    if (key == "DISC") return tr("Disc.", "скидка, клавиша");
    if (key == "GT+") return QStringLiteral("Σ+");
    if (key == "GTC") return QStringLiteral("ΣC");
    if (key == "ROUND") return tr("Round", "округление, клавиша");
    if (key == "DELTA") return QStringLiteral("Δ%");
    return key;
}

std::optional<QString> KeypadKeys::keyTip(const QString& key) {
    if (key == "VAT+") return tr("Add VAT to the amount");
    if (key == "VAT-") return tr("Amount without VAT");
    if (key == "VATS") return tr("VAT included in the amount");
    if (key == "TK") return tr("Markup: amount, key, percent, =");
    if (key == "DISC") return tr("Discount: amount, key, percent, =");
    if (key == "GT+") return tr("Add to the grand total");
    if (key == "GT") return tr("Show the grand total");
    if (key == "GTC") return tr("Reset the grand total");
    if (key == "ROUND") return tr("Round to 2 decimals");
    if (key == "DELTA") return tr("Change in percent: from, key, to, =");
    return std::nullopt;
}

bool KeypadKeys::isAccentLabel(const QString& label) {
    static const QStringList accent = {"÷", "×", "−", "+", "=", "xʸ"};
    return accent.contains(label);
}

QString KeypadKeys::asciiOp(const QString& op) {
    if (op == "+") return "+";
    if (op == "−") return "-";
    if (op == "×") return "*";
    if (op == "÷") return "/";
    if (op == "xʸ") return "^";
    if (op == "AND") return "&";
    if (op == "OR") return "|";
    if (op == "XOR") return "^";
    if (op == "MOD") return "%";
    if (op == "<<" || op == ">>") return op;
    return keyLabel(op);
}

bool KeypadKeys::isBinary(const QString& key) {
    return kBinary.contains(key);
}

std::optional<QString> KeypadKeys::binaryKeyForLabel(const QString& piece) {
    for (const QString& key : kBinary)
        if (piece == key || piece == keyLabel(key)) return key;
    // Entries written under another language keep their English label.
    if (piece == "Markup") return QStringLiteral("TK");
    if (piece == "Disc.") return QStringLiteral("DISC");
    return std::nullopt;
}

} // namespace tovrika
