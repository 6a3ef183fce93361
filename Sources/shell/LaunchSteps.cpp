#include "shell/LaunchSteps.h"
#include "api/ShellActions.h"
#include "app/StartupCleanup.h"
#include "keyboard/EventTap.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/EventTaps.h"
#include "platform/Log.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"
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
    StartupCleanup cleanup(service<Processes>(), service<Bundle>(), service<Workspace>(),
                           service<Scheduler>(), services().find<SessionInstances>());
    cleanup.killOrphanedHelpers();
    cleanup.terminateOtherInstances();
    cleanup.removeStaleTempFiles();
    StartupCleanup::tightenPrivateStores();
}

namespace {

// A launcher that starts the next copy itself (scripts/run-app.sh) names the status a restart ends
// with and its own pid. Only the launcher's own child takes it: a program that inherited the
// setting from this one (a new version after an update) has no launcher waiting for it.
std::optional<int> launcherRestartStatus() {
    bool ok = false;
    const int status = qEnvironmentVariable("TOVRIKA_RESTART_STATUS").toInt(&ok);
    if (!ok || status < 1 || status > 125) return std::nullopt;
    const qint64 launcher = qEnvironmentVariable("TOVRIKA_LAUNCHER_PID").toLongLong(&ok);
    if (!ok || launcher <= 1) return std::nullopt;
    auto& processes = service<Processes>();
    const std::optional<ProcessInfo> self = processes.find(processes.currentPid());
    if (!self || self->parentPid != launcher) return std::nullopt;
    return status;
}

} // namespace

// Under a launcher, the next copy is its child again and stays in its session. Otherwise the
// program path travels as the shell's positional argument, never inside its script, so no
// character of the path can change what the shell runs.
void restart(const QString& product) {
    if (const std::optional<int> status = launcherRestartStatus()) {
        log(QString("%1: restart: the launcher starts the next copy (exit status %2)")
                .arg(product)
                .arg(*status));
        service<ApplicationHost>().terminate(*status);
        return;
    }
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

EventTapStarter::EventTapStarter(Settings& settings, const KeyboardServices& keyboard, EventTapHooks* hooks,
                                 Lines lines)
    : settings_(settings), keyboard_(keyboard), hooks_(hooks), lines_(std::move(lines)) {}

EventTapStarter::~EventTapStarter() {
    stopRetrying();
}

std::unique_ptr<EventTap> EventTapStarter::makeTap() {
    auto tap = std::make_unique<EventTap>(settings_, keyboard_, hooks_);
    if (!tap->createTap()) return nullptr;
    tap->registerWakeObserver();
    return tap;
}

bool EventTapStarter::start(std::function<void()> onGranted) {
    if (auto* taps = keyboard_.taps)
        if (std::optional<QString> why = taps->unsupportedReason()) {
            log(lines_.unsupported.arg(*why));
            unsupported_ = std::move(why);
            stopRetrying();
            return false;
        }
    unsupported_.reset();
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
    permissionTimer_ = keyboard_.scheduler.repeating(retryInterval, [this] { retry(); });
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
    // Tests may empty the registry, and their scheduler with it, before the delegate goes.
    if (auto* s = services().find<Scheduler>()) s->cancel(*permissionTimer_);
    permissionTimer_.reset();
}

} // namespace tovrika
