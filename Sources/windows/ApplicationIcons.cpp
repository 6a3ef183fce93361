#include "windows/ApplicationIcons.h"

#include <QFileInfo>

namespace tovrika {

QIcon applicationIcon(const platform::RunningApplication& app) {
    if (!app.iconName.isEmpty()) {
        if (QFileInfo(app.iconName).isAbsolute()) {
            QIcon icon(app.iconName);
            if (!icon.isNull()) return icon;
        } else if (QIcon::hasThemeIcon(app.iconName)) {
            return QIcon::fromTheme(app.iconName);
        }
    }
    return QIcon::fromTheme("application-x-executable");
}

} // namespace tovrika
