#pragma once
// The switcher-only edition's application delegate: only the layout tools run. It owns the
// edition's status item and menu, its main menu, the event tap and the Accessibility poll, and
// shares the settings window and the update manager with the full suite.
#include "app/AppSettingsHost.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "platform/Scheduler.h"
#include "platform/StatusBar.h"
#include "platform/StatusClickRouter.h"
#include "shell/FeatureSwitches.h"
#include "shell/LaunchSteps.h"

#include <QObject>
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
class ShellActions;
class TovrikaPresence;

class SwitcherAppDelegate : public QObject, public ApplicationDelegate, public AppSettingsHost {
public:
    // A modal alert with two buttons; true when the user chose the first.
    using Alert = std::function<bool(const QString& message, const QString& informative, const QString& first,
                                     const QString& second)>;

    // `shell` shows the settings window and messages and runs the updates; all three outlive it.
    // What `keyboard` refers to outlives it too; its presence answers the menu's line about the suite.
    // The main menu it installs its menus in outlives it as well.
    SwitcherAppDelegate(Settings& settings, ShellActions& shell, EventTapHooks& hooks,
                        const KeyboardServices& keyboard, MainMenu& mainMenu);
    ~SwitcherAppDelegate() override;

    void applicationDidFinishLaunching() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    void menuWillOpen();
    void handleStatusClick(platform::MouseButton button, int clickCount);
    // Re-reads the settings into the menu, one main-queue turn later.
    void refreshMenuState();

    void applySetting(const QString& key, bool value) override;
    void restartApp() override;

    void toggleAutoSwitch();
    void toggleLanguageSwitch();
    void toggleLaunchAtLogin();
    void openSettingsWindow();
    void openAccessibility();
    void openTovrikaPage();
    void quit();

    void setupStatusItem();
    void applyStatusIcon();
    void showStatusMenu();
    void warnIfTovrikaRunning();
    void buildMainMenu();

    // Shows the alerts; the default runs a message box. Tests answer instead.
    Alert alert;

    // State, for the edition's own tests.
    std::shared_ptr<platform::StatusItem> statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    QAction* autoSwitchItem() const { return switchItem(Settings::Key::autoSwitchLayoutEnabled); }
    QAction* languageSwitchItem() const { return switchItem(Settings::Key::languageSwitchEnabled); }
    QAction* loginItemToggle() const { return loginItemToggle_; }
    QAction* statusLineItem() const { return statusLineItem_; }
    bool hasAccessibility() const { return hasAccessibility_; }
    EventTap* eventTap() const { return tapStarter_.tap(); }
    std::optional<platform::TimerId> permissionTimer() const { return tapStarter_.permissionTimer(); }
    std::optional<platform::TimerId> pendingMenuShow() const { return statusClicks_.pending(); }

    static constexpr double accessibilityAlertDelay = 12.0;
    static constexpr double bothRunningWarningDelay = 2.0;
    static constexpr const char* bothRunningWarnedKey = "bothRunningWarned";
    static constexpr const char* accessibilitySettings = launch::accessibilitySettings;

private:
    void startEventTap();
    void showAccessibilityAlert();
    void applyMenuState();
    bool flag(Settings::Key key) const;
    void toggleFromMenu(const FeatureSwitch& row);
    QAction* switchItem(Settings::Key key) const;

    std::shared_ptr<platform::StatusItem> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    platform::StatusClickRouter statusClicks_;
    Settings& settings_;
    ShellActions& shell_;
    MainMenu& mainMenu_;
    TovrikaPresence& presence_;
    EventTapStarter tapStarter_;
    // The status menu's switch toggles, by their switch.
    std::vector<std::pair<Settings::Key, QAction*>> switchItems_;
    QAction* loginItemToggle_ = nullptr;
    QAction* statusLineItem_ = nullptr;
    bool hasAccessibility_ = false;
};

} // namespace tovrika
