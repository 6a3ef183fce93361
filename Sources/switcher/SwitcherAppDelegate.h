#pragma once
// The switcher-only edition's application delegate: only the layout tools run. It owns the
// edition's status item and menu, its main menu, the event tap and the Accessibility poll, and
// shares the settings window and the update manager with the full suite.
#include "app/AppSettingsHost.h"
#include "app/ApplicationDelegate.h"
#include "platform/Scheduler.h"
#include "platform/StatusBar.h"
#include "platform/StatusClickRouter.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tovrika {

class EventTap;

class SwitcherAppDelegate : public QObject, public ApplicationDelegate, public AppSettingsHost {
public:
    // A modal alert with two buttons; true when the user chose the first.
    using Alert = std::function<bool(const QString& message, const QString& informative, const QString& first,
                                     const QString& second)>;

    SwitcherAppDelegate();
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
    void bootstrapEventTap();
    void warnIfTovrikaRunning();
    void buildMainMenu();

    // Shows the alerts; the default runs a message box. Tests answer instead.
    Alert alert;

    // State, for the edition's own tests.
    std::shared_ptr<platform::StatusItem> statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    QAction* autoSwitchItem() const { return autoSwitchItem_; }
    QAction* languageSwitchItem() const { return languageSwitchItem_; }
    QAction* loginItemToggle() const { return loginItemToggle_; }
    QAction* statusLineItem() const { return statusLineItem_; }
    bool hasAccessibility() const { return hasAccessibility_; }
    EventTap* eventTap() const { return eventTap_.get(); }
    std::optional<platform::TimerId> permissionTimer() const { return permissionTimer_; }
    std::optional<platform::TimerId> pendingMenuShow() const { return statusClicks_.pending(); }

    static constexpr double permissionRetryInterval = 1.5;
    static constexpr double accessibilityAlertDelay = 12.0;
    static constexpr double bothRunningWarningDelay = 2.0;
    static constexpr const char* bothRunningWarnedKey = "bothRunningWarned";
    static constexpr const char* accessibilitySettings =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

private:
    void permissionTick();
    void showAccessibilityAlert();
    void writeFlag(const QString& key, bool value);
    void applyMenuState();

    std::shared_ptr<platform::StatusItem> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    platform::StatusClickRouter statusClicks_;
    std::unique_ptr<EventTap> eventTap_;
    std::optional<platform::TimerId> permissionTimer_;
    QAction* autoSwitchItem_ = nullptr;
    QAction* languageSwitchItem_ = nullptr;
    QAction* loginItemToggle_ = nullptr;
    QAction* statusLineItem_ = nullptr;
    bool hasAccessibility_ = false;
};

} // namespace tovrika
