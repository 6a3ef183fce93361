#include "startmenu/view/StartMenuArt.h"
#include "app/Settings.h"
#include "startmenu/view/StartMenuViews.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarPanel.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace tovrika::startmenu {

// The colours and pictures are the bar's own drawn ones, so the menu and the bar agree.
QColor startAzure() {
    return TaskbarPanel::startAzure().current();
}

QColor startFolderTeal() {
    return TaskbarPanel::startFolderTeal().current();
}

QImage startIcon(double side) {
    const double scale = 2;
    QImage img(int(side * scale), int(side * scale), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    drawn::paintStartIcon(p, QRectF(0, 0, side, side));
    return img;
}

QImage brandStartIcon() {
    return TaskbarPanel::brandStartIcon();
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
