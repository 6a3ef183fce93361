#include "shell/StartMenuWiring.h"
#include "app/Settings.h"
#include "desktop/SleepBlocker.h"
#include "keyboard/EventSynthesizer.h"
#include "startmenu/view/StartMenuArt.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarStage.h"

namespace tovrika {
namespace {

class TaskbarMenuBar : public startmenu::StartMenuBar {
public:
    explicit TaskbarMenuBar(TaskbarStage& bar) : bar_(bar) {}
    int barHeight() const override { return bar_.height(); }
    void setStartButtonPressed(bool pressed) override { bar_.setStartButtonPressed(pressed); }
    std::optional<QRectF> startButtonScreenRect() const override { return bar_.startButtonScreenRect(); }
    QColor accentColor() const override { return TaskbarArt::startAzure().current(); }
    QColor folderColor() const override { return TaskbarArt::startFolderTeal().current(); }

private:
    TaskbarStage& bar_;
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
    : bar_(std::make_unique<TaskbarMenuBar>(bar)),
      keepAwake_(std::make_unique<SleepBlockerSwitch>(settings, keepAwake)),
      parts_(std::make_unique<startmenu::StartMenuComponents>(
          startmenu::StartMenuPeers{*bar_, *keepAwake_, EventSynthesizer::tag, &openers.appLauncher,
                                    &openers.webApps},
          startmenu::StartMenu::defaultHooks())),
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
