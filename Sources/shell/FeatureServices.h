#pragma once
// What each feature is handed of the platform's services: one function per feature, used by main()
// and by the x11 tests that build the suite's graph as main() does.
#include "calculator/window/CalculatorWindowServices.h"
#include "capture/CaptureServices.h"
#include "clipboard/ClipboardServices.h"
#include "desktop/DesktopProvider.h"
#include "dictation/DictationServices.h"
#include "keyboard/KeyboardServices.h"
#include "platform/PlatformServices.h"
#include "startmenu/launcher/AppLauncher.h"
#include "taskbar/TaskbarServices.h"
#include "windows/WindowsServices.h"

#include <memory>

namespace tovrika {

inline TaskbarServices taskbarServices(const platform::PlatformServices& os) {
    return {os.scheduler,   os.workspace,    os.defaults,        os.notifications, &os.accessibility,
            &os.appearance, &os.application, &os.applications,   &os.distributed,  &os.docks,
            &os.eventTaps,  &os.pointer,     &os.launcherBadges, &os.processes,    &os.screens,
            &os.statusBar,  &os.statusItems, &os.windowServer};
}

// The synthesizer and the presence are the program's one each: the tap shares them with dictation
// and the switcher's menu.
inline KeyboardServices keyboardServices(const platform::PlatformServices& os, EventSynthesizer& synthesizer,
                                         TovrikaPresence& presence) {
    return {os.scheduler,   os.workspace, synthesizer,   presence,      &os.eventTaps, &os.inputSources,
            &os.pasteboard, &os.sounds,   &os.statusBar, os.codeFields, os.editActions};
}

inline DesktopServices desktopServices(const platform::PlatformServices& os) {
    return {os.scheduler,        os.defaults,       os.distributed,  &os.notifications, &os.power,
            os.scrollDirections, &os.pointer,       &os.workspace,   &os.screens,       os.uiElements,
            &os.folderIcons,     &os.accessibility, &os.windowServer};
}

inline WindowsServices windowsServices(const platform::PlatformServices& os) {
    return {os.scheduler, os.workspace,      os.screens,       os.processes, os.permissions, os.bundle,
            os.defaults,  &os.accessibility, &os.windowServer, &os.pointer,  &os.distributed};
}

inline ClipboardServices clipboardServices(const platform::PlatformServices& os) {
    return {os.scheduler,  os.defaults, os.workspace,  &os.pasteboard,
            &os.eventTaps, &os.pointer, os.editActions};
}

inline CaptureServices captureServices(const platform::PlatformServices& os,
                                       std::shared_ptr<platform::Processes> sharedProcesses) {
    return {os.scheduler,
            os.defaults,
            os.bundle,
            os.permissions,
            os.processes,
            os.application,
            os.windowServer,
            os.notifications,
            &os.screens,
            &os.pasteboard,
            &os.sounds,
            &os.workspace,
            std::move(sharedProcesses)};
}

inline DictationServices dictationServices(const platform::PlatformServices& os) {
    return {os.scheduler,      os.defaults,    os.permissions, os.processes, &os.bundle,
            &os.accessibility, &os.pasteboard, &os.screens,    &os.sounds};
}

inline CalculatorServices calculatorServices(const platform::PlatformServices& os, MainMenu& mainMenu) {
    return {os.defaults, os.scheduler,    os.application, os.screens,   os.workspace,
            mainMenu,    &os.distributed, &os.bundle,     &os.instances};
}

inline startmenu::AppLauncherServices appLauncherServices(const platform::PlatformServices& os) {
    return {&os.applications, &os.scheduler, &os.workspace, &os.screens, &os.bundle, &os.pointer};
}

} // namespace tovrika
