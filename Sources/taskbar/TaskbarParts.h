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
class TaskbarComponents;
class TaskbarStage;
class ShowDesktopControl;
class TaskbarPreviews;
class WindowModes;
class SettingsWindowOpener;
class ClipboardTrayPanel;
class CaptureShortcuts;
class SleepBlockerToggle;
class CalculatorLauncher;
class ShellMessages;

// What the bar asks of other subsystems, made before it by the composition root and outliving it.
// One left null (the bar alone, in tests) drops the bar's requests to it.
struct TaskbarPeers {
    TaskbarPreviews* previews = nullptr;
    WindowModes* windowModes = nullptr; // the composer panel and isolated apps toggles
    SettingsWindowOpener* settingsWindow = nullptr;
    ClipboardTrayPanel* clipboard = nullptr;
    CaptureShortcuts* capture = nullptr;
    SleepBlockerToggle* keepAwake = nullptr;
    CalculatorLauncher* calculator = nullptr;
    ShellMessages* messages = nullptr; // tells the user why a shortcut did nothing
};

// Says why a shortcut did nothing: a message to the user, and the log once.
void tellWhyNothingHappened(const TaskbarPeers& peers, const QString& message, const QString& logLine);

struct TaskbarParts {
    using ViewFactory = std::function<std::unique_ptr<TaskbarView>(TaskbarComponents& bar)>;
    using PopupFactory = std::function<std::unique_ptr<TaskbarPopupView>(TaskbarComponents&, PopupKind)>;
    using StartMenuFactory = std::function<std::unique_ptr<TaskbarStartMenu>(TaskbarStage& bar)>;

    ViewFactory view;
    PopupFactory popup;
    // Made at the start button's first press.
    StartMenuFactory startMenu;
    // The start button's picture (none: the bar's default).
    std::function<QImage()> startIcon;
    // The suite's status menu, shown at the program's own tray icon; null while there is none.
    std::function<QObject*()> statusMenu;
    // A left click on the program's own tray icon, offered first to the suite's status item, as a
    // click on the item is: true when the item took it (a recording stopped) and no menu opens.
    std::function<bool()> statusClick;
    std::shared_ptr<ShowDesktopControl> showDesktop;
    TaskbarPeers peers;
};

// The status menu of the delegate `app` has at the time of asking, for TaskbarParts::statusMenu.
std::function<QObject*()> statusMenuOf(const Application& app);
// The status item's click of the delegate `app` has at the time of asking, for
// TaskbarParts::statusClick.
std::function<bool()> statusClickOf(const Application& app);

} // namespace tovrika
