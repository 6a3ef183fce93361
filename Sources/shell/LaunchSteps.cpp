#include "shell/LaunchSteps.h"
#include "api/ShellActions.h"
#include "app/StartupCleanup.h"
#include "keyboard/EventTap.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QUrl>

namespace tovrika {

using namespace platform;

namespace launch {

void logLaunchAndCleanUp(const QString& product) {
    const bool trusted = service<Permissions>().isAccessibilityTrusted(false);
    log(QString("%1: launched, pid=%2, accessibility=%3")
            .arg(product)
            .arg(service<Processes>().currentPid())
            .arg(trusted ? "true" : "false"));
    // Leftovers of earlier runs go before anything new starts.
    StartupCleanup::killOrphanedHelpers();
    StartupCleanup::terminateOtherInstances();
    StartupCleanup::removeStaleTempFiles();
    StartupCleanup::tightenPrivateStores();
}

// The program path travels as the shell's positional argument, never inside its script, so no
// character of the path can change what the shell runs.
void restart(const QString& product) {
    const Bundle& bundle = service<Bundle>();
    QString program = QCoreApplication::applicationFilePath();
    const QString executable = bundle.infoString("CFBundleExecutable");
    if (!bundle.bundlePath().isEmpty() && !executable.isEmpty() && !executable.contains('/'))
        program = bundle.bundlePath() + "/Contents/MacOS/" + executable;
    if (!service<Processes>().startDetached("/bin/sh", {"-c", "sleep 1; exec \"$0\"", program}))
        log(product + ": restart failed to spawn relaunch: cannot start /bin/sh");
    service<ApplicationHost>().terminate();
}

void openAccessibilitySettings(ShellMessages& messages) {
    // The workspace has logged why (no settings program of this desktop is known).
    if (!service<Workspace>().openUrl(QUrl(QString::fromLatin1(accessibilitySettings))))
        messages.showMessage(QCoreApplication::translate(
            "tovrika::launch", "This desktop has no accessibility settings the suite knows how to open."));
}

void quit() {
    service<ApplicationHost>().terminate();
}

} // namespace launch

EventTapStarter::EventTapStarter(Settings& settings, EventTapHooks* hooks, Lines lines)
    : settings_(settings), hooks_(hooks), lines_(std::move(lines)) {}

EventTapStarter::~EventTapStarter() {
    stopRetrying();
}

std::unique_ptr<EventTap> EventTapStarter::makeTap() {
    auto tap = std::make_unique<EventTap>(settings_, hooks_);
    if (!tap->createTap()) return nullptr;
    tap->registerWakeObserver();
    return tap;
}

bool EventTapStarter::start(std::function<void()> onGranted) {
    if (auto tap = makeTap()) {
        log(lines_.started);
        tap_ = std::move(tap);
        return true;
    }
    log(lines_.waiting);
    onGranted_ = std::move(onGranted);
    service<Permissions>().isAccessibilityTrusted(true);
    stopRetrying();
    // The destructor cancels the timer, so the retry never outlives this object.
    permissionTimer_ = service<Scheduler>().repeating(retryInterval, [this] { retry(); });
    return false;
}

void EventTapStarter::retry() {
    if (!service<Permissions>().isAccessibilityTrusted(false)) return;
    auto tap = makeTap();
    if (!tap) return;
    if (!lines_.granted.isEmpty()) log(lines_.granted);
    tap_ = std::move(tap);
    stopRetrying();
    if (onGranted_) std::exchange(onGranted_, {})();
}

void EventTapStarter::stopRetrying() {
    if (!permissionTimer_) return;
    if (auto* s = services().find<Scheduler>()) s->cancel(*permissionTimer_);
    permissionTimer_.reset();
}

} // namespace tovrika
