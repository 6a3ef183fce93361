#pragma once
#include "app/AppSettingsHost.h"
#include "app/ApplicationDelegate.h"
#include "platform/Scheduler.h"
#include "platform/StatusBar.h"
#include "platform/StatusClickRouter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tovrika {

class EventTap;

// The full suite's application delegate: the start-up order, the event tap's Accessibility
// bootstrap, the status item and its menu, the settings switchboard and URL scheme, the main
// menu, restart, wake and termination.
class AppDelegate : public QObject, public ApplicationDelegate, public AppSettingsHost {
public:
    AppDelegate();
    ~AppDelegate() override;

    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    void handleWakeFromSleep();
    void recordingStateChanged();
    void refreshMenuState();
    void bootstrapEventTap();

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
    void captureScreenshot();
    void recordFullScreenVideo();
    void recordRegionVideo();
    void toggleAudioRecording();
    void createWebApp();
    void menuSnap(int position);
    void menuShowClipboardHistory();
    void openAccessibility();
    void showHelpWindow();
    void quit();

    // State, for the shell's own tests.
    std::shared_ptr<platform::StatusItem> statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    QObject* statusMenuObject() const override;
    QAction* audioRecordItem() const { return audioRecordItem_; }
    QAction* autoSwitchItem() const { return autoSwitchItem_; }
    EventTap* eventTap() const { return eventTap_.get(); }
    std::optional<platform::TimerId> permissionTimer() const { return permissionTimer_; }
    std::optional<platform::TimerId> pendingMenuShow() const { return statusClicks_.pending(); }
    std::optional<qint64> prevFrontmostApp() const;

    static constexpr double permissionRetryInterval = 1.5;
    static constexpr double wakeDelay = 1.2;

private:
    void onLidClose();
    void onFolderOpened(const QString& folder);
    void applyWindowPositionRule();
    void postMenuRefresh();
    void permissionTick();
    bool isRecording();

    std::shared_ptr<platform::StatusItem> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    platform::StatusClickRouter statusClicks_;
    QAction* audioRecordItem_ = nullptr;
    std::unique_ptr<EventTap> eventTap_;
    std::optional<platform::TimerId> permissionTimer_;
    QAction* autoSwitchItem_ = nullptr;
    // The last other application in front when the status menu opened: pid and identifier.
    std::optional<qint64> prevFrontmostPid_;
    QStringList launchUrls_;
};

} // namespace tovrika
