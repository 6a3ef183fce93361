#pragma once
// The language of the current keyboard layout as a small square image: a flag of a country that
// speaks it, from the emoji font, or a badge with the language code.
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace tovrika {

struct LayoutFlag {
    LayoutFlag() = delete;

    // Lower-case language code -> upper-case country code.
    static const QHash<QString, QString>& country();
    // side × side points, drawn at `scale` pixels per point. No code: the program's emblem.
    static QImage image(const std::optional<QString>& languageCode, double side, double scale = 2.0);
    // "US" -> the regional-indicator pair of the flag; none for anything but letters A-Z.
    static std::optional<QString> flagEmoji(const QString& countryCode);
    // `text` centred in the system font at 0.92 × side.
    static QImage draw(const QString& text, double side, double scale = 2.0);
};

} // namespace tovrika
