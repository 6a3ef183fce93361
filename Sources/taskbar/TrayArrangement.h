#pragma once
// Arranging the tray: dragging its items, hiding menu-bar applications and bringing them back
// from the chevron's pop-up.
#include <QPointF>
#include <QVariant>

namespace tovrika {

class TaskbarStage;
class TrayContents;
class MenuBarMenus;
namespace platform {
class Defaults;
}

class TrayArrangement {
public:
    TrayArrangement(TaskbarStage& bar, TrayContents& tray, MenuBarMenus& menus, platform::Defaults& defaults)
        : bar_(bar), tray_(tray), menus_(menus), defaults_(defaults) {}

    void handleDrag(int trayIndex, const QPointF& global);
    void finishDrag(int trayIndex, const QPointF& mouseGlobal);
    void hideIcon(const QVariant& bundlePath);
    void restoreIcon(const QVariant& bundlePath);
    bool showHidden(int chevronIndex);

private:
    TaskbarStage& bar_;
    TrayContents& tray_;
    MenuBarMenus& menus_;
    platform::Defaults& defaults_;
};

} // namespace tovrika
