#include "taskbar/TaskbarComponents.h"

namespace tovrika {

TaskbarComponents::TaskbarComponents(Settings& settings, VpnTrayBridge& vpn, TaskbarParts parts)
    : vpn(vpn), stage(settings, std::move(parts),
                      [this](PopupKind kind) {
                          const auto& popup = stage.parts().popup;
                          return popup ? popup(*this, kind) : nullptr;
                      }),
      dock(settings),
      // A frame that held or gave up hands the application back to the guard.
      frames([this] { guard.windowsMayHaveChanged(); }), titleBar(settings, stage, frames),
      menuBarMenus(stage), downloads(stage),
      // New buttons take the badges of their applications.
      appRow(stage, [this] { badges.rowRebuilt(); }), trayArea(settings, vpn, stage, menuBarMenus, downloads),
      clock(stage), guard(stage, frames), badges(stage, appRow), hover(stage, guard) {}

} // namespace tovrika
