#include "keyboard/SwitcherAppDelegate.h"
#include "platform/Log.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Services.h"

namespace tovrika {

void SwitcherAppDelegate::applicationDidFinishLaunching() {
    using namespace platform;
    const bool trusted = service<Permissions>().isAccessibilityTrusted(false);
    log(QString("Quorrin: launched, pid=%1, accessibility=%2")
            .arg(service<Processes>().currentPid())
            .arg(trusted ? "true" : "false"));
}

} // namespace tovrika
