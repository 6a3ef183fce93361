#include "windows/WindowPositionManager.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace tovrika {

WindowPositionManager& WindowPositionManager::shared() {
    return platform::processWide<WindowPositionManager>();
}

void WindowPositionManager::applyTileMarginPreference(bool disabled) {
    auto& d = platform::service<platform::Defaults>();
    const QString domain = "com.apple.WindowManager";
    const QVariant stored = d.value(domain, "EnableTiledWindowMargins");
    if (stored.isValid() && !(stored.typeId() == QMetaType::Bool && stored.toBool() == disabled)) return;
    d.setValue(domain, "EnableTiledWindowMargins", !disabled);
    platform::log(QString("Tovrika: EnableTiledWindowMargins %1").arg(!disabled ? "true" : "false"));
}

} // namespace tovrika
