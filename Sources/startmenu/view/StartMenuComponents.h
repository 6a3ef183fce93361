#pragma once
// The start menu's parts, made together, each handed the siblings it uses: the row factory, the
// row drag, the hand-over and power rows, the favourite stars, the context menus, the flyouts, the
// monitors of the open menu and the panel's builder. The menu opens, closes and rebuilds with them
// and hands none out.
#include "startmenu/view/StartMenuCommands.h"
#include "startmenu/view/StartMenuContextMenus.h"
#include "startmenu/view/StartMenuFavorites.h"
#include "startmenu/view/StartMenuFlyouts.h"
#include "startmenu/view/StartMenuMonitors.h"
#include "startmenu/view/StartMenuPanelBuilder.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuRows.h"
#include "startmenu/view/StartMenuSessionActions.h"
#include "startmenu/view/StartMenuStage.h"

namespace tovrika::startmenu {

class StartMenuComponents {
public:
    StartMenuComponents(StartMenuPeers peers, StartMenuHooks hooks, const StartMenuServices& services);
    StartMenuComponents(const StartMenuComponents&) = delete;
    StartMenuComponents& operator=(const StartMenuComponents&) = delete;

    StartMenuStage stage;
    StartMenuRowFactory rowFactory;
    StartMenuRowDrag drag;
    StartMenuCommands commands;
    StartMenuSessionActions session;
    StartMenuFavorites favorites;
    StartMenuContextMenus contextMenus;
    StartMenuFlyouts flyouts;
    StartMenuMonitors monitors;
    StartMenuPanelBuilder panelBuilder;
};

} // namespace tovrika::startmenu
