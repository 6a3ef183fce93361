#include "calculator/engine/NumberText.h"

#include <charconv>
#include <cmath>

namespace tovrika {

QString formatNumber(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    if (v == std::round(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return QString::fromLatin1(buf, ec == std::errc() ? end - buf : 0);
}

} // namespace tovrika
