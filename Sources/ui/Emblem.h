#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <optional>

namespace tovrika {

// The program's badge: a rounded square in the accent colour with white bold letters.
struct Emblem {
    Emblem() = delete;
    // "QN" in the switcher-only edition, "TK" otherwise.
    static QString editionLetters();
    static QColor accentColor();
    // Draws into `rect` (Qt coordinates, y down).
    static void paint(QPainter& painter, const QRectF& rect, double cornerRatio = 0.28,
                      double fontRatio = 0.5, double inset = 0,
                      const std::optional<QString>& letters = std::nullopt);
    // A side × side point image rendered at `scale` pixels per point.
    static QImage image(double side, double cornerRatio = 0.28, double fontRatio = 0.5, double inset = 0,
                        const std::optional<QString>& letters = std::nullopt, double scale = 2.0);
};

} // namespace tovrika
