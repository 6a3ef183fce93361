#include "ui/Emblem.h"
#include "app/AppMode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPalette>

namespace tovrika {

QString Emblem::editionLetters() {
    return AppMode::isSwitcher() ? QStringLiteral("QN") : QStringLiteral("TK");
}

QColor Emblem::accentColor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return QColor(0, 122, 255);
}

void Emblem::paint(QPainter& p, const QRectF& rect, double cornerRatio, double fontRatio, double inset,
                   const std::optional<QString>& letters) {
    const double side = rect.width();
    QRectF r = rect.adjusted(side * inset, side * inset, -side * inset, -side * inset);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QPainterPath path;
    const double radius = cornerRatio * r.width();
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, accentColor());

    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(std::max(1, int(std::lround(r.height() * fontRatio))));
    p.setFont(font);
    p.setPen(Qt::white);
    const QString text = letters.value_or(editionLetters());
    QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(text);
    const double h = fm.height();
    // Slightly below the exact centre (2 % of the badge height).
    const double x = r.center().x() - w / 2;
    const double top = r.center().y() - h / 2 + 0.02 * r.height();
    p.drawText(QPointF(x, top + fm.ascent()), text);
    p.restore();
}

QImage Emblem::image(double side, double cornerRatio, double fontRatio, double inset,
                     const std::optional<QString>& letters, double scale) {
    const int px = std::max(1, int(std::ceil(side * scale)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(p, QRectF(0, 0, side, side), cornerRatio, fontRatio, inset, letters);
    return img;
}

} // namespace tovrika
