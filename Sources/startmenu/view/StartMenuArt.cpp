#include "startmenu/view/StartMenuArt.h"
#include "app/Settings.h"
#include "startmenu/view/StartMenuViews.h"

#include <QFileInfo>
#include <QImageReader>

namespace tovrika::startmenu {

QImage currentStartIcon(const Settings& settings, const QImage& builtIn, const QImage& brand) {
    const QString style = settings.startIconStyle();
    if (style == "tk") return brand;
    if (style == "apple" || style == "cloud") {
        // The system symbols of these styles; this platform may not draw them.
        const QImage symbol =
            symbolPicture(style == "apple" ? "apple.logo" : "cloud.fill", style == "apple" ? 27 : 24);
        if (!symbol.isNull()) return symbol;
    }
    if (style == "custom") {
        const QString path = settings.startCustomIconPath();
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
    return builtIn;
}

} // namespace tovrika::startmenu
