#pragma once
// Colours that follow the light and dark appearance, and the pictures the bar and the start menu
// draw in code. TaskbarArt hands them out, each made once.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace tovrika {

namespace platform {
class Defaults;
}

namespace appearance {
inline constexpr const char* aqua = "NSAppearanceNameAqua";
inline constexpr const char* darkAqua = "NSAppearanceNameDarkAqua";
} // namespace appearance

// A named colour resolved per appearance at each drawing.
struct NamedColor {
    QString name;
    QColor light;
    QColor dark;
    // The dark components when the appearance's best match among light and dark is the dark one;
    // the light ones otherwise, also for an appearance that matches neither.
    QColor resolve(const QString& appearanceName) const;
    // Under the desktop's appearance now, as the dark setting in `defaults` has it (none: light).
    QColor current(const platform::Defaults* defaults) const;
};

namespace drawn {
// The built-in start picture into any rectangle: a two-by-two grid of blue tiles, 2.5 points apart.
void paintStartIcon(QPainter& painter, const QRectF& rect);
// Side × side points, black on transparent, marked as a template (text key "template").
QImage calculatorGlyph(double side, double scale = 2.0);
QImage startIcon(double scale = 2.0);
// A template picture in `tint`: dark opaque parts take the colour, light parts (the white
// knockouts some symbols draw) stay clear, so the glyph keeps its shape.
QImage tinted(const QImage& picture, const QColor& tint);
} // namespace drawn

// The bar's and the start menu's pictures and colours, each made once.
struct TaskbarArt {
    static const NamedColor& startAzure();
    static const NamedColor& startFolderTeal();
    static QImage calculatorGlyph(double side);
    static const QImage& brandStartIcon();
    static const QImage& startIcon();
    static const QImage& brandTrayIcon();
};

} // namespace tovrika
