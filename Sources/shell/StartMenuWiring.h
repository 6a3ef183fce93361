#pragma once
// The start menu on the taskbar: the bar's start button opens it and shows the picture the user's
// settings choose; the menu reaches the bar, the keep-awake switch, the launcher and the web-app
// creator through its peers.
#include "app/Settings.h"
#include "startmenu/view/StartMenu.h"
#include "startmenu/view/StartMenuComponents.h"
#include "taskbar/TaskbarParts.h"
#include "taskbar/TaskbarStartMenu.h"

#include <memory>

namespace tovrika {

class AppLauncherControl;
class SleepBlocker;
class WebAppCreation;
class TaskbarStage;

// What the menu opens besides the bar: made before the bar and outliving it.
struct StartMenuOpeners {
    AppLauncherControl& appLauncher;
    WebAppCreation& webApps;
};

// The menu as the bar owns it, with the bar and keeping awake answered for it.
class TaskbarStartMenuHolder : public TaskbarStartMenu {
public:
    TaskbarStartMenuHolder(TaskbarStage& bar, Settings& settings, SleepBlocker& keepAwake,
                           StartMenuOpeners openers);
    ~TaskbarStartMenuHolder() override;
    void showAllApps() override { menu_->showAllApps(); }
    void destroyStartMenu() override { menu_->destroyStartMenu(); }
    bool isVisible() const override { return menu_->isVisible(); }
    startmenu::StartMenu& menu() { return *menu_; }

private:
    std::unique_ptr<startmenu::StartMenuBar> bar_;
    std::unique_ptr<startmenu::KeepAwakeSwitch> keepAwake_;
    std::unique_ptr<startmenu::StartMenuComponents> parts_;
    std::unique_ptr<startmenu::StartMenu> menu_;
};

// Gives the bar the start menu, made at the start button's first opening, and its picture as the
// start button's.
void addStartMenu(TaskbarParts& parts, Settings& settings, SleepBlocker& keepAwake, StartMenuOpeners openers);

} // namespace tovrika
