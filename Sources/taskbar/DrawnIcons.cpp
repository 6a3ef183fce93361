#include "taskbar/DrawnIcons.h"
#include "app/SystemTheme.h"
#include "ui/Emblem.h"

#include <QPainterPath>
#include <cmath>

namespace tovrika {

QColor NamedColor::resolve(const QString& appearanceName) const {
    // The dark family of appearances matches dark; every other name, known or not, light.
    static const QStringList darkNames = {
        QString::fromLatin1(appearance::darkAqua), QStringLiteral("NSAppearanceNameVibrantDark"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastDarkAqua"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastVibrantDark")};
    return darkNames.contains(appearanceName) ? dark : light;
}

QColor NamedColor::current(const platform::Defaults* defaults) const {
    return resolve(
        QString::fromLatin1(SystemTheme::isDark(defaults) ? appearance::darkAqua : appearance::aqua));
}

namespace drawn {
namespace {
QImage canvas(double side, double scale) {
    const int px = std::max(1, int(std::ceil(side * scale)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    return img;
}
} // namespace

void paintStartIcon(QPainter& p, const QRectF& rect) {
    const double gap = 2.5;
    const double t = (rect.width() - gap) * 0.5;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.1f, 0.62f, 1.0f, 1.0f));
    for (double y : {0.0, t + gap})
        for (double x : {0.0, t + gap})
            p.drawRoundedRect(QRectF(rect.x() + x, rect.y() + y, t, t), 3, 3);
    p.restore();
}

QImage startIcon(double scale) {
    QImage img = canvas(24, scale);
    QPainter p(&img);
    paintStartIcon(p, QRectF(0, 0, 24, 24));
    return img;
}

QImage calculatorGlyph(double side, double scale) {
    QImage img = canvas(side, scale);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The figures are for a y-up square of side 16.
        p.translate(0, side);
        p.scale(side / 16.0, -side / 16.0);
        const QRectF body(3.52, 0.96, 8.96, 14.08);
        const double w = body.width(), h = body.height();
        const double minX = body.left(), maxX = body.right(), midX = body.center().x();
        const double minY = body.top(), maxY = body.bottom(); // y up: top() is the lower edge
        p.setPen(QPen(Qt::black, 1.28));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 1.6, 1.6);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(minX + 0.16 * w, maxY - 0.3 * h, 0.68 * w, 0.14 * h));
        const double d = 1.28;
        for (double rowY : {minY + 0.2 * h - 0.64, minY + 0.42 * h - 0.64})
            for (double x : {minX + 0.24 * w - 0.64, midX - 0.64, maxX - 0.24 * w - 0.64})
                p.drawEllipse(QRectF(x, rowY, d, d));
    }
    img.setText(QStringLiteral("template"), QStringLiteral("true"));
    return img;
}

QImage tinted(const QImage& picture, const QColor& tint) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = tint.rgb();
    const int tintAlpha = tint.alpha();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int ink = qAlpha(px) * (255 - qGray(px)) / 255;
            line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), ink * tintAlpha / 255);
        }
    }
    return out;
}

} // namespace drawn

// ---------------------------------------------------------------- the panel's resources

const NamedColor& TaskbarArt::startAzure() {
    static const NamedColor c{QStringLiteral("TovrikaStartAzure"), QColor::fromRgbF(0.0f, 0.30f, 0.72f, 1.0f),
                              QColor::fromRgbF(0.38f, 0.76f, 1.0f, 1.0f)};
    return c;
}

const NamedColor& TaskbarArt::startFolderTeal() {
    static const NamedColor c{QStringLiteral("TovrikaStartTeal"), QColor::fromRgbF(0.03f, 0.38f, 0.32f, 1.0f),
                              QColor::fromRgbF(0.52f, 0.92f, 0.80f, 1.0f)};
    return c;
}

QImage TaskbarArt::calculatorGlyph(double side) {
    return drawn::calculatorGlyph(side);
}

const QImage& TaskbarArt::brandStartIcon() {
    static const QImage img = Emblem::image(24, 0.28, 0.5, 0);
    return img;
}

const QImage& TaskbarArt::startIcon() {
    static const QImage img = drawn::startIcon();
    return img;
}

const QImage& TaskbarArt::brandTrayIcon() {
    static const QImage img = Emblem::image(22, 0.28, 0.5, 0.13);
    return img;
}

} // namespace tovrika
