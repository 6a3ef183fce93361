#pragma once
#include "app/AppSettingsHost.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "platform/Scheduler.h"
#include "platform/StatusBar.h"
#include "platform/StatusClickRouter.h"
#include "shell/FeatureSwitches.h"
#include "shell/LaunchSteps.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace tovrika {

class EventTap;
class EventTapHooks;
class MainMenu;
class Settings;
class ShellActions;
class TaskbarControl;
class WindowActions;
class DesktopActions;
class ClipboardActions;
class CaptureActions;

// The full suite's application delegate: the start-up order, the event tap's Accessibility
// bootstrap, the status item and its menu, the settings switchboard and URL scheme, the main
// menu, restart, wake and termination.
class AppDelegate : public QObject, public ApplicationDelegate, public AppSettingsHost {
public:
    // What the delegate asks of the other subsystems, each through the interface of its own needs.
    struct Providers {
        ShellActions& shell;
        TaskbarControl& taskbar;
        WindowActions& windows;
        DesktopActions& desktop;
        ClipboardActions& clipboard;
        CaptureActions& capture;
    };

    // `hooks` answers the event tap's hotkeys; they, the settings, the providers, what `keyboard`
    // refers to and the main menu the delegate installs its menus in outlive the delegate.
    AppDelegate(Settings& settings, EventTapHooks& hooks, Providers providers,
                const KeyboardServices& keyboard, MainMenu& mainMenu);
    ~AppDelegate() override;

    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    void handleWakeFromSleep();
    void recordingStateChanged();
    void refreshMenuState();

    // Status item and menu.
    void setupStatusItem();
    void applyStatusItemAppearance();
    void handleStatusClick(platform::MouseButton button, int clickCount);
    void showStatusMenu();
    void menuWillOpen();

    // Switchboard and settings addresses.
    void applySetting(const QString& key, bool value) override;
    void restartApp() override;
    void openUrls(const QStringList& urls);
    void toggleAutoSwitch();
    // Addresses the process was started with, handled once launching is done.
    void setLaunchUrls(QStringList urls) { launchUrls_ = std::move(urls); }

    // Main menu and menu actions.
    void buildMainMenu();
    void runAfterRefocus(std::function<void()> action);
    void openSettingsWindow();
    void createWebApp();
    void showHelpWindow();
    void quit();

    // State, for the shell's own tests.
    std::shared_ptr<platform::StatusItem> statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    QObject* statusMenuObject() const override;
    bool takeStatusClick() override;
    QAction* audioRecordItem() const { return audioRecordItem_; }
    QAction* autoSwitchItem() const;
    EventTap* eventTap() const { return tapStarter_.tap(); }
    std::optional<platform::TimerId> permissionTimer() const { return tapStarter_.permissionTimer(); }
    std::optional<platform::TimerId> pendingMenuShow() const { return statusClicks_.pending(); }
    std::optional<qint64> prevFrontmostApp() const;

    static constexpr double wakeDelay = 1.2;

private:
    void onLidClose();
    void onFolderOpened(const QString& folder);
    SwitchTargets switchTargets();
    void observeForLife();
    void toggleFromMenu(const FeatureSwitch& row);
    void postMenuRefresh();
    bool flag(Settings::Key key) const;

    std::shared_ptr<platform::StatusItem> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    platform::StatusClickRouter statusClicks_;
    QAction* audioRecordItem_ = nullptr;
    Settings& settings_;
    Providers providers_;
    MainMenu& mainMenu_;
    EventTapStarter tapStarter_;
    // The status menu's switch toggles, by their switch.
    std::vector<std::pair<Settings::Key, QPointer<QAction>>> switchItems_;
    // The last other application in front when the status menu opened: pid and identifier.
    std::optional<qint64> prevFrontmostPid_;
    QStringList launchUrls_;
};

} // namespace tovrika
