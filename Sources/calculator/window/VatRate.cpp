#include "calculator/window/VatRate.h"
#include "calculator/window/KeypadCalculator.h"
#include "platform/Defaults.h"

#include <cmath>
#include <cstdio>

namespace tovrika {

double VatRate::current(const platform::Defaults& defaults) {
    const QVariant v = defaults.object(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toDouble();
    default:
        return fallback;
    }
}

QString VatRate::commit(platform::Defaults& defaults, const QString& text) {
    QString t = text.trimmed();
    t.replace(',', '.');
    if (auto r = KeypadCalculator::parseNumber(t); r && *r >= 0 && *r < 1000) defaults.set(key, *r);
    return trimmedRate(current(defaults));
}

QString VatRate::trimmedRate(double rate) {
    if (std::isfinite(rate) && rate == std::floor(rate) && std::fabs(rate) < 1e15)
        return QString::number(qint64(rate));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", rate);
    return QString::fromLatin1(buf);
}

} // namespace tovrika
