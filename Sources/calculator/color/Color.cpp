#include "calculator/color/Color.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

namespace {

double unit(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

bool isHexDigits(const QString& s) {
    for (QChar ch : s)
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F'))) return false;
    return true;
}

} // namespace

Color::Color(Space space, std::array<double, 4> c, double alpha) : space_(space), alpha_(unit(alpha)) {
    for (size_t i = 0; i < c.size(); ++i)
        c_[i] = unit(c[i]);
}

Color Color::rgb(double r, double g, double b, double alpha) {
    return Color(Space::RGB, {r, g, b, 0}, alpha);
}

Color Color::cmyk(double c, double m, double y, double k, double alpha) {
    return Color(Space::CMYK, {c, m, y, k}, alpha);
}

Color Color::gray(double white, double alpha) {
    return Color(Space::Gray, {white, 0, 0, 0}, alpha);
}

Color Color::toRGB() const {
    switch (space_) {
    case Space::RGB:
        return *this;
    case Space::CMYK: {
        const double k = 1 - c_[3];
        return rgb((1 - c_[0]) * k, (1 - c_[1]) * k, (1 - c_[2]) * k, alpha_);
    }
    case Space::Gray:
        return rgb(c_[0], c_[0], c_[0], alpha_);
    }
    return *this;
}

std::array<int, 3> channels(const Color& color) {
    const Color c = color.toRGB();
    const auto& v = c.components();
    // Components are clamped to 0...1, so the products fit an int.
    return {int(std::lround(v[0] * 255)), int(std::lround(v[1] * 255)), int(std::lround(v[2] * 255))};
}

QString hexString(const Color& color) {
    const auto ch = channels(color);
    QString out = QStringLiteral("#");
    for (int v : ch)
        out += QString::number(v, 16).rightJustified(2, u'0').toUpper();
    return out;
}

std::optional<Color> colorFromHex(const QString& text) {
    QString s = text.trimmed().toUpper();
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.size() == 3) {
        const QString short3 = s;
        s.clear();
        for (QChar ch : short3)
            s.append(ch).append(ch);
    }
    if (s.size() != 6 || !isHexDigits(s)) return std::nullopt;
    const uint v = s.toUInt(nullptr, 16);
    return Color::rgb(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0);
}

HSB hsb(const Color& color) {
    const auto c = color.toRGB().components();
    const double r = c[0], g = c[1], b = c[2];
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    HSB out;
    out.brightness = max;
    if (max <= 0) return out;
    const double delta = max - min;
    out.saturation = delta / max;
    if (delta <= 0) return out;
    double h;
    if (max == r)
        h = (g - b) / delta;
    else if (max == g)
        h = 2 + (b - r) / delta;
    else
        h = 4 + (r - g) / delta;
    h /= 6;
    if (h < 0) h += 1;
    out.hue = h >= 1 ? 0 : h;
    return out;
}

Color colorFromHSB(double hue, double s, double v, double alpha) {
    if (std::isnan(hue) || std::isinf(hue)) hue = 0;
    s = unit(s);
    v = unit(v);
    const double h6 = (hue - std::floor(hue)) * 6;
    const int sector = std::min(int(h6), 5);
    const double f = h6 - sector;
    const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (sector) {
    case 0:
        return Color::rgb(v, t, p, alpha);
    case 1:
        return Color::rgb(q, v, p, alpha);
    case 2:
        return Color::rgb(p, v, t, alpha);
    case 3:
        return Color::rgb(p, q, v, alpha);
    case 4:
        return Color::rgb(t, p, v, alpha);
    default:
        return Color::rgb(v, p, q, alpha);
    }
}

} // namespace tovrika
