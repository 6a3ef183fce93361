#pragma once
// What the bar is made with besides its settings: its window, its popups, the start menu and its
// picture, the suite's status menu and show desktop. The running program hands in the widget ones;
// tests hand in recording ones or none, and the bar then keeps its models only.
#include "taskbar/TaskbarPopups.h"
#include "taskbar/TaskbarStartMenu.h"
#include "taskbar/TaskbarView.h"

#include <QImage>
#include <functional>
#include <memory>

class QObject;

namespace tovrika {

class Application;
class TaskbarPanel;
class ShowDesktopControl;

struct TaskbarParts {
    using ViewFactory = std::function<std::unique_ptr<TaskbarView>(TaskbarPanel& panel)>;
    using PopupFactory = std::function<std::unique_ptr<TaskbarPopupView>(TaskbarPanel&, PopupKind)>;
    using StartMenuFactory = std::function<std::unique_ptr<TaskbarStartMenu>(TaskbarPanel& panel)>;

    ViewFactory view;
    PopupFactory popup;
    // Made at the start button's first press.
    StartMenuFactory startMenu;
    // The start button's picture (none: the bar's default).
    std::function<QImage()> startIcon;
    // The suite's status menu, shown at the program's own tray icon; null while there is none.
    std::function<QObject*()> statusMenu;
    std::shared_ptr<ShowDesktopControl> showDesktop;
};

// The status menu of the delegate `app` has at the time of asking, for TaskbarParts::statusMenu.
std::function<QObject*()> statusMenuOf(const Application& app);

} // namespace tovrika
