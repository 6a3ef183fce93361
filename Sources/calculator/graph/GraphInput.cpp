#include "calculator/graph/GraphInput.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tovrika {

std::optional<double> GraphInput::parseNumber(const QString& text) {
    if (text.isEmpty() || text.at(0).isSpace()) return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    if (bytes.contains('\0') || QString::fromLatin1(bytes) != text) return std::nullopt;
    // strtod in the C locale reads exactly the notations the fields accept; the whole text must go.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = strtod_l(bytes.constData(), &end, cLocale);
    if (end == bytes.constData() || *end != '\0') return std::nullopt;
    return v;
}

double GraphInput::readBound(const QString& text, double defaultValue) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseNumber(t).value_or(defaultValue);
}

bool GraphInput::isValidRange(double xmin, double xmax) {
    // Infinite or NaN bounds, and bounds whose difference overflows, leave nothing to sample.
    return std::isfinite(xmin) && std::isfinite(xmax) && xmin < xmax && std::isfinite(xmax - xmin);
}

GraphInput::Result GraphInput::read(const QString& expression, const QString& minText,
                                    const QString& maxText) {
    Result r;
    r.xmin = readBound(minText, -10);
    r.xmax = readBound(maxText, 10);
    if (!isValidRange(r.xmin, r.xmax)) {
        r.outcome = Outcome::invalidRange;
        return r;
    }
    r.function = FunctionCompiler::compileText(expression);
    r.outcome = r.function ? Outcome::plotted : Outcome::cannotParse;
    return r;
}

QString GraphInput::statusText(Outcome outcome) {
    switch (outcome) {
    case Outcome::plotted:
        return {};
    case Outcome::invalidRange:
        return QCoreApplication::translate("FunctionGraph", "X range is invalid");
    case Outcome::cannotParse:
        return QCoreApplication::translate("FunctionGraph", "Cannot parse the function");
    }
    return {};
}

} // namespace tovrika
