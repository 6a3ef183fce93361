#include "startmenu/view/StartMenuArt.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "startmenu/view/StartMenuViews.h"
#include "ui/Emblem.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace tovrika::startmenu {

QColor startAzure() {
    return SystemTheme::isDark() ? QColor::fromRgbF(0.38f, 0.76f, 1.0f)
                                 : QColor::fromRgbF(0.0f, 0.30f, 0.72f);
}

QColor startFolderTeal() {
    return SystemTheme::isDark() ? QColor::fromRgbF(0.52f, 0.92f, 0.80f)
                                 : QColor::fromRgbF(0.03f, 0.38f, 0.32f);
}

QImage startIcon(double side) {
    const double scale = 2;
    QImage img(int(side * scale), int(side * scale), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.1f, 0.62f, 1.0f));
    const double t = (side - 2.5) * 0.5;
    for (double x : {0.0, t + 2.5})
        for (double y : {0.0, t + 2.5})
            p.drawRoundedRect(QRectF(x, y, t, t), 3, 3);
    return img;
}

QImage brandStartIcon() {
    return Emblem::image(24, 0.28, 0.5, 0);
}

QImage currentStartIcon() {
    const QString style = Settings::shared().startIconStyle();
    if (style == "tk") return brandStartIcon();
    if (style == "apple" || style == "cloud") {
        // The system symbols of these styles; this platform may not draw them.
        const QImage symbol =
            symbolPicture(style == "apple" ? "apple.logo" : "cloud.fill", style == "apple" ? 27 : 24);
        if (!symbol.isNull()) return symbol;
    }
    if (style == "custom") {
        const QString path = Settings::shared().startCustomIconPath();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            QImageReader reader(path);
            reader.setScaledSize(QSize(48, 48));
            QImage img = reader.read();
            if (!img.isNull()) {
                img.setDevicePixelRatio(2);
                return img;
            }
        }
    }
    return startIcon();
}

} // namespace tovrika::startmenu
