#pragma once
// The steps both editions' delegates take the same way: the launch line, the clean-up of earlier
// runs, the event tap with its wait for the Accessibility grant, restart, quit and the
// Accessibility settings. `product` names the edition in log lines ("Tovrika", "Quorrin").
#include "keyboard/KeyboardServices.h"
#include "platform/Scheduler.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class EventTap;
class EventTapHooks;
class Settings;
class ShellMessages;

namespace launch {

// "<product>: launched, pid=…, accessibility=…", then the leftovers of earlier runs go.
void logLaunchAndCleanUp(const QString& product);
// Relaunch through a short-lived shell that outlives this process, then quit.
void restart(const QString& product);
// Opens the desktop's accessibility settings; where there are none, `messages` says so.
void openAccessibilitySettings(ShellMessages& messages);
void quit();

inline constexpr const char* accessibilitySettings =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

} // namespace launch

// Starts the event tap; without the Accessibility grant it asks for it once and retries every
// `retryInterval` seconds until the tap starts. Where the session has no keyboard hooks at all no
// grant can help: it says so once and neither asks nor retries.
class EventTapStarter {
public:
    struct Lines {
        QString started;
        QString waiting;
        QString granted;     // empty: no line when a retry starts the tap
        QString unsupported; // %1: why the session has no keyboard hooks
    };
    static constexpr double retryInterval = 1.5;

    EventTapStarter(Settings& settings, const KeyboardServices& keyboard, EventTapHooks* hooks, Lines lines);
    ~EventTapStarter();
    EventTapStarter(const EventTapStarter&) = delete;
    EventTapStarter& operator=(const EventTapStarter&) = delete;

    // True when the tap runs now; false when it waits for the grant or cannot run in this session.
    bool start(std::function<void()> onGranted = {});
    EventTap* tap() const { return tap_.get(); }
    // Why no tap can run in this session; nothing while one runs or waits for the grant.
    const std::optional<QString>& unsupportedReason() const { return unsupported_; }
    std::optional<platform::TimerId> permissionTimer() const { return permissionTimer_; }

private:
    std::unique_ptr<EventTap> makeTap();
    void retry();
    void stopRetrying();

    Settings& settings_;
    KeyboardServices keyboard_;
    EventTapHooks* hooks_;
    Lines lines_;
    std::unique_ptr<EventTap> tap_;
    std::optional<platform::TimerId> permissionTimer_;
    std::function<void()> onGranted_;
    std::optional<QString> unsupported_;
};

} // namespace tovrika
