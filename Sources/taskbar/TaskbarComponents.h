#pragma once
// The bar's parts, made together, each handed the siblings it uses: the row of application
// buttons, the tray, the menu-bar menus, the clock, the window guard, the badges, hover, the
// downloads shelf, insistent frames, the title-bar hooks and the Dock adjustments. The panel starts
// and stops them; the bar's window is made from them.
#include "taskbar/AppRow.h"
#include "taskbar/BarHover.h"
#include "taskbar/DockAdjustments.h"
#include "taskbar/DownloadsShelf.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/MenuBarMenus.h"
#include "taskbar/TaskbarBadges.h"
#include "taskbar/TaskbarClock.h"
#include "taskbar/TaskbarServices.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TitleBarHooks.h"
#include "taskbar/TrayArea.h"
#include "taskbar/TrayArrangement.h"
#include "taskbar/TrayShortcuts.h"
#include "taskbar/VpnTrayMenus.h"
#include "taskbar/WindowGuard.h"

namespace tovrika {

class VpnTrayBridge;

class TaskbarComponents {
public:
    TaskbarComponents(Settings& settings, VpnTrayBridge& vpn, const TaskbarServices& services,
                      TaskbarParts parts = {});
    TaskbarComponents(const TaskbarComponents&) = delete;
    TaskbarComponents& operator=(const TaskbarComponents&) = delete;

    VpnTrayBridge& vpn;
    // What the bar was made with; the bar's window takes its own from here.
    const TaskbarServices services;
    TaskbarStage stage;
    DockAdjustments dock;
    InsistentFrames frames;
    TitleBarHooks titleBar;
    MenuBarMenus menuBarMenus;
    DownloadsShelf downloads;
    AppRow appRow;
    // The tray and the siblings its items act through; each of those rebuilds the tray after.
    TrayArea trayArea;
    TrayShortcuts trayShortcuts;
    TrayArrangement trayArrangement;
    VpnTrayMenus vpnTrayMenus;
    TaskbarClock clock;
    WindowGuard guard;
    TaskbarBadges badges;
    BarHover hover;
};

} // namespace tovrika
