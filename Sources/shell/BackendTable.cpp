#include "shell/BackendTable.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/QtSounds.h"
#include "platform/linux/TrayStatusBar.h"
#include "platform/x11/WindowSystemServices.h"
#include "platform/x11/X11Keyboard.h"

#include <QDBusConnection>

namespace tovrika {

namespace {

// Why the window system or the keyboard is not supported, or where it runs for real.
QString windowSystemReason(const BackendFacts& f) {
    if (f.windowSystemX11) return QStringLiteral("DISPLAY is set");
    if (f.displaySet) return QStringLiteral("the display has no EWMH window manager");
    return f.waylandSet ? QStringLiteral("no X11 display (Wayland only)") : QStringLiteral("no display");
}

QString keyboardReason(const BackendFacts& f) {
    if (f.keyboardX11) return QStringLiteral("DISPLAY is set");
    if (f.displaySet) return QStringLiteral("the display lacks XInput 2.1 or XTest");
    return f.waylandSet ? QStringLiteral("no X11 display (Wayland only)") : QStringLiteral("no display");
}

} // namespace

QList<BackendRow> backendTable(const BackendFacts& f) {
    QList<BackendRow> rows;
    for (const char* service : {"Defaults", "Bundle", "Processes", "Permissions", "Scheduler"})
        rows.append({service, "linux", "always on Linux"});
    // The X11 window system brings its own workspace: the programs that own its windows.
    if (f.windowSystemX11)
        rows.append({"Workspace", "x11", windowSystemReason(f)});
    else
        rows.append({"Workspace", "linux", windowSystemReason(f) + ": what this program launched"});
    const QString windows = f.windowSystemX11 ? "x11" : "unsupported";
    for (const char* service :
         {"WindowServer", "Screens", "Accessibility", "GlobalPointer", "DockWindows", "CodeFields"}) {
        if (QLatin1String(service) == QLatin1String("Screens") && !f.windowSystemX11 && f.qtScreens)
            rows.append({service, "qt", windowSystemReason(f) + ": the screens Qt knows"});
        else
            rows.append({service, windows, windowSystemReason(f)});
    }
    const QString keyboard = f.keyboardX11 ? "x11" : "unsupported";
    for (const char* service : {"EventTaps", "InputSources"})
        rows.append({service, keyboard, keyboardReason(f)});
    const bool anyDisplay = f.displaySet || f.waylandSet;
    rows.append({"StatusBar", "tray", anyDisplay ? "a display is set" : "offscreen: no display"});
    rows.append({"Pasteboard", "qt", "the program runs a Qt application"});
    rows.append({"Sounds", "qt", "always"});
    return rows;
}

QStringList backendTableLines(const QList<BackendRow>& rows) {
    QStringList lines;
    for (const BackendRow& row : rows)
        lines << QStringLiteral("%1 → %2 → %3").arg(row.service, row.backend, row.reason);
    return lines;
}

platform::PlatformServices installedPlatformServices() {
    using namespace platform;
    const Registry& r = services();
    return PlatformServices{
        r.get<Bundle>(),
        r.get<Log>(),
        r.get<Defaults>(),
        r.get<Scheduler>(),
        r.get<Processes>(),
        r.get<Permissions>(),
        r.get<DistributedNotifications>(),
        r.get<ApplicationHost>(),
        r.get<NotificationCenter>(),
        r.get<Workspace>(),
        r.get<PowerManagement>(),
        r.get<EventTaps>(),
        r.get<InputSources>(),
        r.get<Pasteboard>(),
        r.get<LoginItems>(),
        r.get<UrlEvents>(),
        r.get<SessionInstances>(),
        r.get<LauncherBadges>(),
        r.get<StatusItems>(),
        r.get<FolderIcons>(),
        r.get<Applications>(),
        r.get<Appearance>(),
        r.get<SessionPower>(),
        r.get<FileManager>(),
        r.get<Screens>(),
        r.get<WindowServer>(),
        r.get<Accessibility>(),
        r.get<GlobalPointer>(),
        r.get<DockWindows>(),
        r.get<StatusBar>(),
        r.get<Sounds>(),
        r.find<ScrollDirections>(),
        r.find<UiElements>(),
        r.find<CodeFields>(),
        r.find<EditActions>(),
    };
}

InstalledPlatform installPlatformServices(const QString& executablePath) {
    platform::linux_backend::installLinuxServices(executablePath);
    BackendFacts facts;
    facts.displaySet = !qEnvironmentVariableIsEmpty("DISPLAY");
    facts.waylandSet = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    facts.windowSystemX11 = platform::x11::installWindowSystemServices();
    facts.keyboardX11 = platform::x11::installKeyboardServices();
    facts.qtScreens =
        dynamic_cast<platform::linux_backend::QtScreens*>(platform::services().find<platform::Screens>());
    platform::install<platform::StatusBar>(std::make_shared<platform::linux_backend::TrayStatusBar>());
    platform::install<platform::Sounds>(std::make_shared<platform::linux_backend::QtSounds>(
        platform::service<platform::Bundle>().resourcesPath() + "/sounds"));
    for (const QString& line : backendTableLines(backendTable(facts)))
        platform::log("Tovrika platform: " + line);
    return {facts, installedPlatformServices()};
}

InstalledPlatform installAccessibilityBusFor(AppRole role, const InstalledPlatform& installed,
                                             const QDBusConnection& session) {
    // Only the full suite reads other programs' elements (dictation's focus, folder peek, the
    // file-manager watcher), so only it asks the session's programs to export them.
    if (role != AppRole::suite || !installed.facts.windowSystemX11) return installed;
    const bool bus = platform::x11::installAccessibilityBus(session);
    return {installed.facts, installedPlatformServices(), bus};
}

} // namespace tovrika
