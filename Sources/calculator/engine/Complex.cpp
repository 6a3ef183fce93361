#include "calculator/engine/Complex.h"
#include "calculator/engine/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

double Complex::arg() const {
    return std::atan2(im + 0.0, re); // + 0.0 turns −0 into +0
}

double Complex::abs() const {
    return std::sqrt(im * im + re * re);
}

Complex Complex::pow(Complex z, Complex w) {
    if (z.re == 0 && z.im == 0) return {0, 0};
    const double L = std::log(z.abs());
    const double theta = z.arg();
    const double m = std::exp(w.re * L - w.im * theta);
    const double phi = w.re * theta + w.im * L;
    return {m * std::cos(phi), m * std::sin(phi)};
}

QString Complex::fmt() const {
    const double eps = std::max(1.0, std::max(std::fabs(re), std::fabs(im))) * 1e-9;
    double r = std::fabs(re) < eps ? 0.0 : re;
    double m = std::fabs(im) < eps ? 0.0 : im;
    if (m == 0) return formatNumber(r);
    if (r != 0) {
        QString out = formatNumber(r) + (m < 0 ? QStringLiteral(" - ") : QStringLiteral(" + "));
        out += std::fabs(m) == 1 ? QStringLiteral("i") : formatNumber(std::fabs(m)) + u'i';
        return out;
    }
    if (m == 1) return QStringLiteral("i");
    if (m == -1) return QStringLiteral("-i");
    return formatNumber(m) + u'i';
}

} // namespace tovrika
