#include "settings/DockAppearance.h"
#include "app/Settings.h"
#include "platform/Processes.h"
#include "platform/Services.h"

namespace tovrika {

void applyDockAppearance() {
    auto& processes = platform::service<platform::Processes>();
    const QString tool = QStringLiteral("/usr/bin/defaults");
    const QString dock = QStringLiteral("com.apple.dock");
    const qint64 size = Settings::shared().dockTileSize();
    const bool magnify = Settings::shared().dockMagnification();
    if (size > 0) processes.run(tool, {"write", dock, "tilesize", "-int", QString::number(size)});
    processes.run(tool, {"write", dock, "magnification", "-bool", magnify ? "true" : "false"});
    if (magnify) processes.run(tool, {"write", dock, "largesize", "-int", "80"});
    processes.run(QStringLiteral("/usr/bin/killall"), {"Dock"});
}

} // namespace tovrika
