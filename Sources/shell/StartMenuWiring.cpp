#include "shell/StartMenuWiring.h"
#include "app/Settings.h"
#include "desktop/SleepBlocker.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/FileManager.h"
#include "platform/GlobalPointer.h"
#include "platform/Pasteboard.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/SessionPower.h"
#include "platform/Workspace.h"
#include "startmenu/view/StartMenuArt.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarStage.h"

namespace tovrika {
namespace {

class TaskbarMenuBar : public startmenu::StartMenuBar {
public:
    TaskbarMenuBar(TaskbarStage& bar, const platform::Defaults* defaults) : bar_(bar), defaults_(defaults) {}
    int barHeight() const override { return bar_.height(); }
    void setStartButtonPressed(bool pressed) override { bar_.setStartButtonPressed(pressed); }
    std::optional<QRectF> startButtonScreenRect() const override { return bar_.startButtonScreenRect(); }
    QColor accentColor() const override { return TaskbarArt::startAzure().current(defaults_); }
    QColor folderColor() const override { return TaskbarArt::startFolderTeal().current(defaults_); }

private:
    TaskbarStage& bar_;
    const platform::Defaults* defaults_;
};

class SleepBlockerSwitch : public startmenu::KeepAwakeSwitch {
public:
    SleepBlockerSwitch(Settings& settings, SleepBlocker& blocker) : settings_(settings), blocker_(blocker) {}
    bool isOn() const override { return settings_.flag(Settings::Key::sleepBlockerEnabled); }
    void requestToggle(bool on, std::function<void(bool)> done) override {
        blocker_.requestToggle(on, std::move(done));
    }

private:
    Settings& settings_;
    SleepBlocker& blocker_;
};

} // namespace

TaskbarStartMenuHolder::TaskbarStartMenuHolder(TaskbarStage& bar, Settings& settings, SleepBlocker& keepAwake,
                                               StartMenuOpeners openers)
    : bar_(std::make_unique<TaskbarMenuBar>(bar, platform::services().find<platform::Defaults>())),
      keepAwake_(std::make_unique<SleepBlockerSwitch>(settings, keepAwake)),
      parts_(std::make_unique<startmenu::StartMenuComponents>(
          startmenu::StartMenuPeers{*bar_, *keepAwake_, EventSynthesizer::tag, &openers.appLauncher,
                                    &openers.webApps},
          startmenu::StartMenu::defaultHooks(),
          startmenu::StartMenuServices{
              platform::service<platform::Applications>(), platform::service<platform::Defaults>(),
              platform::service<platform::Scheduler>(), platform::service<platform::Workspace>(),
              platform::service<platform::Pasteboard>(), platform::service<platform::Processes>(),
              platform::services().find<platform::Screens>(), platform::services().find<platform::Bundle>(),
              platform::services().find<platform::GlobalPointer>(),
              platform::services().find<platform::SessionPower>(),
              platform::services().find<platform::FileManager>(),
              platform::services().find<platform::EventTaps>()})),
      menu_(std::make_unique<startmenu::StartMenu>(*parts_)) {}

TaskbarStartMenuHolder::~TaskbarStartMenuHolder() = default;

void addStartMenu(TaskbarParts& parts, Settings& settings, SleepBlocker& keepAwake,
                  StartMenuOpeners openers) {
    parts.startMenu = [&settings, &keepAwake, openers](TaskbarStage& bar) {
        return std::make_unique<TaskbarStartMenuHolder>(bar, settings, keepAwake, openers);
    };
    parts.startIcon = [&settings] {
        return startmenu::currentStartIcon(settings, TaskbarArt::startIcon(), TaskbarArt::brandStartIcon());
    };
}

} // namespace tovrika
