#include "startmenu/view/StartMenuCommands.h"
#include "platform/EventTaps.h"
#include "platform/FileManager.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "startmenu/view/StartMenuStage.h"

namespace tovrika::startmenu {

void StartMenuCommands::openAppLauncher() {
    stage_.closeStartMenu();
    if (stage_.hooks().openAppLauncher) stage_.hooks().openAppLauncher();
}

void StartMenuCommands::startMenuSearch() {
    stage_.closeStartMenu();
    const QString home = platform::Paths::home();
    platform::Workspace& workspace = services_.workspace;
    if (auto* fm = services_.fileManager; !fm || !fm->showFolder(home)) workspace.openFile(home);
    // The search keystroke goes only to the file manager: with none running, or with another
    // program in front by the time it would be sent, nothing is typed anywhere.
    const auto& pidOf = stage_.hooks().fileManagerPid;
    const std::optional<qint64> manager = pidOf ? pidOf() : std::nullopt;
    if (!manager) return;
    workspace.activate(*manager);
    sendFindTo(*manager);
}

void StartMenuCommands::sendFindTo(long long pid) {
    const int generation = ++searchGeneration_;
    std::weak_ptr<bool> alive = stage_.aliveToken();
    const qint64 tag = stage_.peers().ownKeyEventTag;
    services_.scheduler.after(0.6, [this, alive, generation, pid, tag] {
        if (alive.expired() || !*alive.lock() || generation != searchGeneration_) return;
        const auto front = services_.workspace.frontmostApplication();
        if (!front || front->pid != pid) return;
        auto* taps = services_.eventTaps;
        if (!taps) return;
        auto source = taps->createSource();
        if (source) source->userData = tag;
        for (bool down : {true, false}) {
            platform::Event e = platform::Event::keyboard(source.get(), 3, down); // F
            e.setFlags(platform::EventFlags::Control);
            taps->post(e);
        }
    });
}

void StartMenuCommands::startMenuCreateWebApp() {
    stage_.closeStartMenu();
    if (stage_.hooks().createWebApp) stage_.hooks().createWebApp();
}

void StartMenuCommands::startMenuRun() {
    stage_.closeStartMenu();
    const StartMenuHooks& hooks = stage_.hooks();
    if (!hooks.askRunCommand) return;
    const auto typed = hooks.askRunCommand();
    if (!typed || typed->trimmed().isEmpty()) return;
    const auto terminal = hooks.terminal ? hooks.terminal() : std::nullopt;
    if (!terminal) {
        platform::log(QStringLiteral("Tovrika: no terminal program found for the run command"));
        return;
    }
    const auto line = runInTerminal(*typed, *terminal, hooks.shell ? hooks.shell() : QString());
    if (line) services_.processes.startDetached(line->program, line->arguments);
}

} // namespace tovrika::startmenu
