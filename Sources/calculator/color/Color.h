#pragma once
// A colour as the colour tools keep it: components in one of three device spaces. The suite does
// no colour management, so device RGB and sRGB are one space here.
#include <QString>
#include <array>
#include <optional>

namespace tovrika {

class Color {
public:
    enum class Space { RGB, CMYK, Gray };

    // Components outside 0...1 are clamped to it and NaN becomes 0, so every colour has channel
    // integers whatever a file stored.
    static Color rgb(double r, double g, double b, double alpha = 1);
    static Color cmyk(double c, double m, double y, double k, double alpha = 1);
    static Color gray(double white, double alpha = 1);

    Space space() const { return space_; }
    // The components of the colour's own space: r g b, c m y k, or the white level; unused ones 0.
    const std::array<double, 4>& components() const { return c_; }
    double alpha() const { return alpha_; }

    // The same colour in RGB. CMYK has no profile to go through: r = (1 − c)(1 − k) and so on.
    Color toRGB() const;
    double red() const { return toRGB().c_[0]; }
    double green() const { return toRGB().c_[1]; }
    double blue() const { return toRGB().c_[2]; }

    bool operator==(const Color&) const = default;

private:
    Color(Space space, std::array<double, 4> c, double alpha);
    Space space_ = Space::RGB;
    std::array<double, 4> c_{};
    double alpha_ = 1;
};

// The channel integers: each RGB component times 255, rounded half away from zero.
std::array<int, 3> channels(const Color& color);
// "#RRGGBB" with upper-case digits.
QString hexString(const Color& color);
// The colour mode's reader: "#RGB", "RGB", "#RRGGBB" or "RRGGBB" in either case, white space
// around it allowed.
std::optional<Color> colorFromHex(const QString& text);

// Hue, saturation and brightness of the RGB form, each 0...1 (hue below 1; a grey has hue 0 and
// black saturation 0).
struct HSB {
    double hue = 0, saturation = 0, brightness = 0;
};
HSB hsb(const Color& color);
// The RGB colour of a hue (only its fraction counts, so 1 is red again), saturation and brightness.
Color colorFromHSB(double hue, double saturation, double brightness, double alpha = 1);

} // namespace tovrika
