#include "taskbar/TaskbarComponents.h"

namespace tovrika {

TaskbarComponents::TaskbarComponents(Settings& settings, VpnTrayBridge& vpn, const TaskbarServices& services,
                                     TaskbarParts parts)
    : vpn(vpn), services(services), stage(settings, services.screens, std::move(parts),
                                          [this](PopupKind kind) {
                                              const auto& popup = stage.parts().popup;
                                              return popup ? popup(*this, kind) : nullptr;
                                          }),
      dock(settings, services.defaults, services.processes),
      // A frame that held or gave up hands the application back to the guard.
      frames([this] { guard.windowsMayHaveChanged(); }, services.scheduler, services.accessibility),
      titleBar(settings, stage, frames,
               {services.scheduler, services.defaults, services.accessibility, services.screens,
                services.pointer}),
      menuBarMenus(stage, services.scheduler, services.workspace, services.statusItems),
      downloads(stage, services.workspace, services.screens, services.pointer),
      // New buttons take the badges of their applications.
      appRow(stage, [this] { badges.rowRebuilt(); },
             {services.scheduler, services.workspace, services.defaults, services.accessibility,
              services.eventTaps, services.applications}),
      trayArea(settings, vpn, stage, menuBarMenus, downloads, {trayShortcuts, trayArrangement, vpnTrayMenus},
               {services.scheduler, services.workspace, services.defaults, services.statusItems,
                services.statusBar}),
      trayShortcuts(settings, stage, trayArea, services.workspace),
      trayArrangement(stage, trayArea, menuBarMenus, services.defaults),
      vpnTrayMenus(vpn, stage, trayArea, services.scheduler),
      clock(stage, services.scheduler, services.workspace, services.applicationHost),
      guard(stage, frames,
            {services.scheduler, services.workspace, services.accessibility, services.windowServer,
             services.pointer, services.screens}),
      badges(stage, appRow, services.scheduler, services.workspace, services.launcherBadges),
      hover(stage, guard, services.scheduler, services.pointer, services.screens) {}

} // namespace tovrika
