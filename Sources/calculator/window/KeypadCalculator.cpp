#include "calculator/window/KeypadCalculator.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tovrika {

QString KeypadCalculator::trimmed(double x) {
    QString s = QString::asprintf("%.10g", x); // C locale whatever the process locale
    if (s.contains('.') && !s.contains('e')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    return s;
}

QString KeypadCalculator::groupDigits(const QString& s) {
    if (s.size() <= 3) return s;
    for (QChar c : s)
        if (!c.isDigit()) return s;
    QString out;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += s[i];
    }
    return out;
}

QString KeypadCalculator::groupedForDisplay(const QString& text) {
    if (text == QLatin1String(errorText) || text.contains('e') || text.contains('E')) return text;
    QString rest = text;
    QString sign;
    if (rest.startsWith('-')) {
        sign = "-";
        rest.remove(0, 1);
    }
    const int dot = int(rest.indexOf('.'));
    if (dot < 0) return sign + groupDigits(rest);
    return sign + groupDigits(rest.left(dot)) + "." + rest.mid(dot + 1);
}

std::optional<double> KeypadCalculator::parseNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return v;
}

double KeypadCalculator::roundedToCents(double x) {
    if (!std::isfinite(x)) return x;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    if (res.ec != std::errc()) return std::round(x * 100) / 100;
    std::string s(buf, res.ptr);
    std::string whole = s, frac;
    if (auto dot = s.find('.'); dot != std::string::npos) {
        whole = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    const bool up = frac.size() > 2 && frac[2] >= '5';
    frac = frac.substr(0, std::min<std::size_t>(2, frac.size()));
    while (frac.size() < 2)
        frac += '0';
    std::string digits = whole + frac;
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    std::string text = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    double v = std::strtod(text.c_str(), nullptr);
    return x < 0 ? -v : v;
}

double KeypadCalculator::displayValue() const {
    if (exact_) return *exact_;
    if (showsError()) return std::nan("");
    QString t = display_;
    t.remove(' ');
    t.remove(',');
    return parseNumber(t).value_or(0.0);
}

void KeypadCalculator::refresh() {
    if (onRefresh) onRefresh();
}

void KeypadCalculator::mirror() {
    if (onMirror) onMirror();
}

void KeypadCalculator::showNumber(double x) {
    exact_.reset();
    if (!std::isfinite(x)) {
        display_ = QLatin1String(errorText);
    } else if (layout == KeypadLayout::accounting) {
        // Money continues with the cents it shows.
        const double cents = roundedToCents(x);
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.2f", cents);
        display_ = QString::fromLatin1(buf);
        exact_ = cents;
    } else if (x == std::floor(x) && std::fabs(x) < 1e15) {
        display_ = QString::number(qint64(x));
        exact_ = x;
    } else {
        display_ = trimmed(x);
        exact_ = x;
    }
}

void KeypadCalculator::setValue(double x) {
    showNumber(x);
    justEvaluated_ = true;
    refresh();
}

void KeypadCalculator::recallResult(const QString& text) {
    display_ = text;
    exact_.reset();
    accumulator_.reset();
    pendingOp_.reset();
    justEvaluated_ = true;
    refresh();
}

bool KeypadCalculator::recallStep(const QString& expr) {
    const QStringList pieces = expr.split(' ', Qt::SkipEmptyParts);
    if (pieces.size() != 3) return false;
    auto a = parseNumber(pieces[0]);
    auto op = KeypadKeys::binaryKeyForLabel(pieces[1]);
    // The second operand must be a number too, or "=" would compute with nothing sensible.
    if (!a || !op || !parseNumber(pieces[2])) return false;
    accumulator_ = *a;
    pendingOp_ = *op;
    display_ = pieces[2];
    exact_.reset();
    justEvaluated_ = false;
    refresh();
    return true;
}

void KeypadCalculator::appendDigit(QChar d) {
    exact_.reset();
    if (!justEvaluated_ && display_ != "0") {
        if (display_ == "-0")
            display_ = QString("-") + d;
        else
            display_ += d;
    } else {
        display_ = QString(d);
        justEvaluated_ = false;
    }
    refresh();
}

void KeypadCalculator::appendDot() {
    exact_.reset();
    if (justEvaluated_) {
        display_ = "0";
        justEvaluated_ = false;
    }
    if (!display_.contains('.')) display_ += '.';
    refresh();
}

void KeypadCalculator::backspace() {
    if (justEvaluated_) return;
    exact_.reset();
    if (display_.size() < 2 || (display_.size() == 2 && display_.startsWith('-')))
        display_ = "0";
    else
        display_.chop(1);
    refresh();
}

void KeypadCalculator::negate() {
    if (display_.startsWith('-'))
        display_.remove(0, 1);
    else if (display_ != "0" && !showsError())
        display_.prepend('-');
    else {
        refresh();
        return;
    }
    if (exact_) exact_ = -*exact_;
    refresh();
}

void KeypadCalculator::applyBinary(const QString& op) {
    // An error stays on the display until a new number or "C"; it is no operand.
    if (showsError()) return;
    if (pendingOp_ && !justEvaluated_) equals();
    if (showsError()) return;
    accumulator_ = displayValue();
    pendingOp_ = op;
    justEvaluated_ = true;
    mirror();
}

void KeypadCalculator::equals() {
    if (!pendingOp_ || !accumulator_) return;
    const double a = *accumulator_;
    const double b = displayValue();
    const QString& op = *pendingOp_;
    double r = b;
    if (op == "+")
        r = a + b;
    else if (op == "−")
        r = a - b;
    else if (op == "×")
        r = a * b;
    else if (op == "÷")
        r = b != 0 ? a / b : std::nan("");
    else if (op == "xʸ")
        r = std::pow(a, b);
    else if (op == "TK")
        r = a * (1 + b / 100);
    else if (op == "DISC")
        r = a * (1 - b / 100);
    else if (op == "DELTA")
        r = a != 0 ? (b - a) / a * 100 : std::nan("");
    const QString bText = std::isnan(b) ? QString::fromLatin1(errorText) : trimmed(b);
    const QString expr = trimmed(a) + " " + KeypadKeys::keyLabel(op) + " " + bText;
    setValue(r);
    if (onHistoryEntry) onHistoryEntry({expr, display_});
    pendingOp_.reset();
    accumulator_.reset();
    justEvaluated_ = true;
    mirror();
}

void KeypadCalculator::input(const QString& key) {
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return appendDigit(key[0]);
    if (key == "00" || key == "000") {
        for (int i = 0; i < key.size(); ++i)
            appendDigit('0');
        return;
    }
    if (key == ".") return appendDot();
    if (key == "C") {
        display_ = "0";
        exact_.reset();
        accumulator_.reset();
        pendingOp_.reset();
        justEvaluated_ = false;
        return refresh();
    }
    if (key == "⌫") return backspace();
    if (key == "±") return negate();
    if (KeypadKeys::isBinary(key)) return applyBinary(key);
    if (key == "=") return equals();

    const double v = displayValue();
    const double f = 1 + rate() / 100;
    constexpr double pi = std::numbers::pi;
    if (key == "%") return setValue(v / 100);
    if (key == "√") return setValue(std::sqrt(v));
    if (key == "x²") return setValue(v * v);
    if (key == "1/x") return setValue(v != 0 ? 1 / v : std::nan(""));
    if (key == "ln") return setValue(std::log(v));
    if (key == "log") return setValue(std::log10(v));
    if (key == "sin" || key == "cos" || key == "tan") {
        const double arg = degrees_ ? v * pi / 180 : v;
        return setValue(key == "sin" ? std::sin(arg) : key == "cos" ? std::cos(arg) : std::tan(arg));
    }
    if (key == "π") return setValue(pi);
    if (key == "e") return setValue(std::numbers::e);
    if (key == "MC") {
        memory_ = 0;
        return refresh();
    }
    if (key == "MR") return setValue(memory_);
    if (key == "M+" || key == "M−") {
        // An error is no amount: it must not spoil the memory.
        if (showsError()) return;
        memory_ = key == "M+" ? memory_ + v : memory_ - v;
        return refresh();
    }
    if (key == "Deg") {
        degrees_ = !degrees_;
        if (onDegreesToggled) onDegreesToggled(degrees_);
        return;
    }
    if (key == "ƒ(x)↗") {
        if (onGraphKey) onGraphKey();
        return;
    }
    if (key == "VAT+") return setValue(v * f);
    if (key == "VAT-") return setValue(v / f);
    if (key == "VATS") return setValue(v - v / f);
    if (key == "GT+") {
        if (showsError()) return;
        grandTotal_ += v;
        justEvaluated_ = true;
        return refresh();
    }
    if (key == "GT") return setValue(grandTotal_);
    if (key == "GTC") {
        grandTotal_ = 0;
        return refresh();
    }
    if (key == "ROUND") return setValue(roundedToCents(v));
}

QString KeypadCalculator::indicatorLine() const {
    QStringList parts;
    if (memory_ != 0 || std::isnan(memory_)) parts << "M";
    if (layout == KeypadLayout::engineering) parts << (degrees_ ? "DEG" : "RAD");
    if (layout == KeypadLayout::accounting) {
        parts << QStringLiteral("¤");
        if (grandTotal_ != 0) parts << "GT";
    }
    return parts.join("  ");
}

QString KeypadCalculator::mirrorText() const {
    if (pendingOp_ && accumulator_) {
        QString t = trimmed(*accumulator_) + " " + KeypadKeys::asciiOp(*pendingOp_);
        if (!justEvaluated_) t += " " + display_;
        return t;
    }
    return display_ == "0" ? QString() : display_;
}

} // namespace tovrika
