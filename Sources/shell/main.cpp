// The program's entry point and its one composition root: answers the probes that need no
// application, chooses the platform backends, makes the settings, the providers and the role's
// delegate in dependency order, handing each what it uses, and runs the application loop.
#include "app/AppMode.h"
#include "app/AppRole.h"
#include "app/AppSettingsHost.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Localization.h"
#include "app/Settings.h"
#include "app/WebContent.h"
#include "app/WebEngineSandbox.h"
#include "calculator/color/ColorModeBody.h"
#include "calculator/color/ColorModes.h"
#include "calculator/console/ConsoleModes.h"
#include "calculator/console/ConsoleStore.h"
#include "calculator/graph/GraphMode.h"
#include "calculator/graph/GraphWindowController.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "capture/CaptureProvider.h"
#include "capture/SoundRecorder.h"
#include "capture/view/CaptureViews.h"
#include "clipboard/ClipboardProvider.h"
#include "desktop/DesktopProvider.h"
#include "desktop/view/PeekPanel.h"
#include "dictation/DictationProvider.h"
#include "dictation/view/DictationPanel.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/Accessibility.h"
#include "platform/Appearance.h"
#include "platform/ApplicationHost.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/DockWindows.h"
#include "platform/EventTaps.h"
#include "platform/FolderIcons.h"
#include "platform/GlobalPointer.h"
#include "platform/LauncherBadges.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/PowerManagement.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"
#include "platform/StatusBar.h"
#include "platform/StatusItems.h"
#include "platform/UiElements.h"
#include "platform/UrlEvents.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/QuitSignals.h"
#include "settings/SettingsWindow.h"
#include "shell/AppDelegate.h"
#include "shell/BackendTable.h"
#include "shell/FeatureServices.h"
#include "shell/GlobalHotkeys.h"
#include "shell/StartMenuWiring.h"
#include "shell/SuiteShell.h"
#include "shell/SwitcherAppDelegate.h"
#include "startmenu/launcher/AppLauncherProvider.h"
#include "startmenu/view/StartMenu.h"
#include "taskbar/TaskbarProvider.h"
#include "taskbar/TaskbarServices.h"
#include "taskbar/view/TaskbarBar.h"
#include "ui/CodeInput.h"
#include "ui/HUDOverlay.h"
#include "ui/MainMenu.h"
#include "updates/BundleInstaller.h"
#include "updates/UpdateManager.h"
#include "windows/ShowDesktop.h"
#include "windows/WindowsProvider.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace tovrika;

namespace {

QString ownExecutablePath(const char* argv0) {
    QFileInfo self("/proc/self/exe");
    if (self.exists()) return self.canonicalFilePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

bool probeRole() {
    return qEnvironmentVariable("TOVRIKA_PROBE_ROLE") == "1";
}

// The runs that need no application at all: the screen-capture probe (exact, case-sensitive, at
// any position) and the update watcher of a freshly installed version.
std::optional<int> runWithoutApplication(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tcc-check-screen") == 0) {
            platform::linux_backend::LinuxPermissions permissions;
            std::printf("%s\n", permissions.screenCapturePreflight() ? "YES" : "NO");
            std::fflush(stdout);
            std::exit(0);
        }
    }
    if (argc == 5 && std::strcmp(argv[1], BundleInstaller::watchFlag) == 0)
        return BundleInstaller::watch(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                                      std::atoll(argv[4]));
    return std::nullopt;
}

// Before the application object: the web engine's sandbox, and Qt's offscreen platform without a
// display, on which the suite still runs.
void prepareProcess() {
    if (prepareWebEngineSandbox())
        std::fprintf(stderr, "Running as root: the web engine's sandbox is off for this process.\n");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The keep-awake warning: a critical alert, "Cancel" first and default.
void askKeepAwakeRisk(std::function<void(bool)> answer) {
    auto tr = [](const char* text) { return QCoreApplication::translate("tovrika::SleepBlocker", text); };
    QMessageBox box(QMessageBox::Critical, tr("Keep awake with the lid closed — use at your own risk"),
                    tr("Keep awake with the lid closed — use at your own risk"));
    box.setInformativeText(
        tr("With the lid closed the laptop keeps running at full load, and the case and keyboard cannot "
           "dissipate "
           "heat the way they do when open. Prolonged overheating can damage components and shorten battery "
           "life.") +
        "\n\n" +
        tr("By enabling this mode you confirm that you have been warned, that you use it at your own risk, "
           "and "
           "that the developer is not liable for any damage to your equipment, data loss or lost profit.") +
        "\n\n" +
        tr("Do not put a running laptop into a bag or case, leave it on a hard cool surface with the vents "
           "clear "
           "and keep an eye on the temperature."));
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* accept = box.addButton(tr("I understand the risk — enable"), QMessageBox::AcceptRole);
    box.setDefaultButton(cancel);
    box.activateWindow();
    box.exec();
    answer(box.clickedButton() == accept);
}

// Each subsystem's provider and the windows they call, made once in dependency order; each is
// handed, by constructor, the interface of what it asks of the others. The taskbar is made last:
// what calls it and is made before it (the settings window, window management, the calculator
// windows) gets it through its one `setTaskbar` setter. All live as long as main().
struct Subsystems {
    std::shared_ptr<DictationProvider> dictation;
    std::unique_ptr<SettingsWindow> settingsWindow;
    std::shared_ptr<SuiteShell> shell;
    std::shared_ptr<ClipboardProvider> clipboard;
    std::shared_ptr<CaptureProvider> capture;
    std::shared_ptr<DesktopProvider> desktop;
    std::shared_ptr<WindowsProvider> windows;
    std::shared_ptr<AppLauncherProvider> appLauncher;
    std::shared_ptr<CalculatorWindowLauncher> calculator;
    std::shared_ptr<TaskbarProvider> taskbar;

    GlobalHotkeys::Providers hotkeyProviders() const {
        return {shell, taskbar, taskbar, windows, desktop, clipboard, capture};
    }
    AppDelegate::Providers delegateProviders() const {
        return {*shell, *taskbar, *windows, *desktop, *clipboard, *capture};
    }
};

// What the bar is made with: its window and popups, the suite's status menu, show desktop, and
// what its buttons, tray and clock ask of the other subsystems.
TaskbarParts makeTaskbarParts(const platform::PlatformServices& os, const Subsystems& s, Settings& settings,
                              Application& app) {
    TaskbarParts parts = taskbarBarParts(); // the bar's window, made when the taskbar starts
    parts.statusMenu = statusMenuOf(app);
    parts.statusClick = statusClickOf(app);
    // The start button's menu, made at its first opening.
    addStartMenu(parts, settings, s.desktop->sleepBlocker(), {*s.appLauncher, *s.shell});
    parts.showDesktop = std::make_shared<ShowDesktop>(os.workspace, os.application, os.scheduler,
                                                      os.processes, s.windows.get());
    parts.peers.previews = s.windows.get();
    parts.peers.windowModes = s.windows.get();
    parts.peers.settingsWindow = s.shell.get();
    parts.peers.clipboard = s.clipboard.get();
    parts.peers.capture = s.capture.get();
    parts.peers.keepAwake = s.desktop.get();
    parts.peers.calculator = s.calculator.get();
    parts.peers.messages = s.shell.get();
    return parts;
}

Subsystems makeSubsystems(const platform::PlatformServices& os, Settings& settings, Application& app,
                          HUDOverlay& hud, UpdateManager& updates, CalculatorWindows& calculatorWindows,
                          EventSynthesizer& synthesizer, MainMenu& mainMenu) {
    Subsystems s;
    // A recording keeps the process service while it encodes, past the end of the rest.
    const std::shared_ptr<platform::Processes> processes =
        platform::services().findShared<platform::Processes>();
    s.dictation = std::make_shared<DictationProvider>(
        settings, dictationServices(os),
        [processes] { return SoundRecorder::forSpeech(makeMicrophoneSource(), processes); },
        [&synthesizer](const QString& text) { synthesizer.sendUnicodeString(text); },
        std::make_shared<DictationPanelWindow>());
    s.settingsWindow = std::make_unique<SettingsWindow>(
        settings,
        SettingsServices{os.scheduler, os.application, os.workspace, mainMenu, &os.processes, &os.eventTaps,
                         &os.loginItems, &os.bundle, &os.defaults},
        [&updates] { updates.checkNow(); }, s.dictation->speechModels().get());
    s.shell = std::make_shared<SuiteShell>(
        *s.settingsWindow, hud, updates,
        HelpServices{mainMenu, &os.defaults, &os.bundle, &os.application, &os.eventTaps});
    s.clipboard = std::make_shared<ClipboardProvider>(*s.shell, clipboardServices(os));
    s.capture = std::make_shared<CaptureProvider>(settings, s.dictation, captureServices(os, processes),
                                                  captureViews(os.processes, &os.windowServer));
    s.capture->audioRecorder().tellUser = [shell = s.shell](const QString& text) {
        shell->showMessage(text);
    };
    s.capture->screenVideo().setNote(
        [shell = s.shell.get()](const QString& text) { shell->showMessage(text); });
    s.desktop = std::make_shared<DesktopProvider>(
        settings, askKeepAwakeRisk, std::make_unique<WidgetPeekPanels>(&os.scheduler, &os.folderIcons),
        desktopServices(os));
    s.windows = std::make_shared<WindowsProvider>(settings, windowsServices(os));
    s.appLauncher = std::make_shared<AppLauncherProvider>(appLauncherServices(os));
    s.calculator = std::make_shared<CalculatorWindowLauncher>(calculatorWindows);
    s.taskbar = std::make_shared<TaskbarProvider>(settings, taskbarServices(os),
                                                  makeTaskbarParts(os, s, settings, app));
    s.settingsWindow->setTaskbar(*s.taskbar);
    s.windows->setTaskbar(*s.taskbar);
    calculatorWindows.setTaskbar(*s.taskbar);
    return s;
}

void installCalculatorModes(const platform::PlatformServices& os, ModeBuilderTable& modes,
                            ToolDialogs& toolDialogs, WebContentLoader& webContent) {
    registerConsoleModes(modes, os.defaults, ConsoleStore::defaultFolder());
    registerColorModes(modes, {&os.pasteboard, &os.windowServer, &os.pointer});
    registerToolModes(modes, toolDialogs, {os.pasteboard, os.processes});
    registerSpreadsheetPage(modes, toolDialogs, [&webContent] { return webContent.get(); });
    registerGraphModes(modes);
}

// Settings addresses the suite was opened with.
QStringList addressArguments(int argc, char** argv) {
    QStringList urls;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith('-') && arg.contains(':')) urls << arg;
    }
    return urls;
}

// The suite and the calculator run once per session. A start that finds one running hands over
// (the suite its addresses) and ends with the returned status; it never goes on into a start of
// its own, whose clean-up would end the running one.
std::optional<int> handOverToRunningInstance(AppRole role, const QStringList& urls,
                                             CalculatorWindows& calculatorWindows,
                                             platform::UrlEvents& urlEvents) {
    if (probeRole()) return std::nullopt;
    if (role == AppRole::suite) {
        if (urlEvents.claimInstance() != platform::UrlEvents::Claim::heldByOther) return std::nullopt;
        if (urls.isEmpty()) {
            std::fprintf(stderr, "Tovrika is already running; this start ends.\n");
            return 0;
        }
        if (urlEvents.sendToRunningInstance(urls)) {
            std::fprintf(stderr,
                         "Tovrika is already running; this start handed it the addresses and ends.\n");
            return 0;
        }
        std::fprintf(stderr, "Tovrika is already running but did not take the addresses in time; "
                             "this start ends without applying them.\n");
        return 1;
    }
    if (role == AppRole::calculator && CalculatorAppDelegate::handOverToRunningInstance(calculatorWindows)) {
        std::fprintf(stderr, "Ostrevan Calculator is already running; it was brought to the front.\n");
        return 0;
    }
    return std::nullopt;
}

// What the role's delegate is given: the objects made before it.
struct DelegateParts {
    Application& app;
    Settings& settings;
    const Subsystems& subsystems;
    EventTapHooks& hotkeys;
    const KeyboardServices& keyboard;
    QStringList urls;
    CalculatorWindows& calculatorWindows;
    WebContentLoader& webContent;
    MainMenu& mainMenu;
};

std::unique_ptr<ApplicationDelegate> makeDelegate(AppRole role, DelegateParts parts) {
    switch (role) {
    case AppRole::webApp:
        if (auto* web = parts.webContent.get())
            return web->makeWebAppDelegate(parts.app, platform::service<platform::Bundle>(),
                                           platform::service<platform::Defaults>(),
                                           platform::services().find<platform::ApplicationHost>());
        return nullptr;
    case AppRole::calculator:
        return std::make_unique<CalculatorAppDelegate>(parts.calculatorWindows);
    case AppRole::switcher:
        return std::make_unique<SwitcherAppDelegate>(parts.settings, *parts.subsystems.shell, parts.hotkeys,
                                                     parts.keyboard, parts.mainMenu);
    case AppRole::suite:
        break;
    }
    auto suite = std::make_unique<AppDelegate>(
        parts.settings, parts.hotkeys, parts.subsystems.delegateProviders(), parts.keyboard, parts.mainMenu);
    suite->setLaunchUrls(parts.urls);
    return suite;
}

// Delegate first, policy second, then the loop. The root owns the delegate and releases it when
// the loop returns, before the application object goes.
int run(Application& app, std::unique_ptr<ApplicationDelegate> delegate, AppRole role,
        platform::ApplicationHost& host) {
    const auto policy = activationPolicyFor(role);
    app.setDelegate(delegate.get());
    host.setActivationPolicy(policy);
    if (probeRole()) {
        // Lets tests see the decision without running the role.
        std::printf("role=%s policy=%s switcher=%s\n", qPrintable(appRoleName(role)),
                    platform::activationPolicyName(policy), AppMode::isSwitcher() ? "true" : "false");
        app.setDelegate(nullptr);
        return 0;
    }
    // An update's watcher keeps the old version until this one's loop is up.
    QTimer::singleShot(0, [] { BundleInstaller::confirmStarted(); });
    // A session's end or Ctrl-C quits as the Quit item does, so what the role turned on goes back.
    platform::QuitSignals quitSignals([&host] { host.terminate(); });
    const int status = app.run();
    app.setDelegate(nullptr);
    return status;
}

// Everything the role runs with, made in dependency order and gone, in reverse, when it returns.
int runRole(int argc, char** argv) {
    const InstalledPlatform started = installPlatformServices(ownExecutablePath(argv[0]));
    AppMode::setEdition(started.services.bundle);

    Settings settings(started.services.defaults, started.services.notifications);
    Application app;
    // The calculator's code fields are told to the display, for the switcher of any copy.
    std::optional<CodeInput::FocusAnnouncer> codeFocus;
    if (started.services.codeFields) codeFocus.emplace(*started.services.codeFields);
    // The role's menus, shown in the menu bar of each of its windows.
    MainMenu mainMenu;
    WebContentLoader webContent;
    ModeBuilderTable calculatorModes = ModeBuilderTable::withOwnModes();
    ToolDialogs toolDialogs = ToolDialogs::system();
    GraphWindows graphWindows(settings, started.services.screens, started.services.application);
    CalculatorWindows calculatorWindows(calculatorServices(started.services, mainMenu), settings,
                                        calculatorModes, &graphWindows);
    installCalculatorModes(started.services, calculatorModes, toolDialogs, webContent);
    Localization::install(&started.services.defaults, started.services.bundle.resourcesPath());

    // The role from the information dictionary, first match wins.
    const AppRole role = chooseRole(started.services.bundle.infoDictionary(), AppMode::isSwitcher());
    const QStringList urls = addressArguments(argc, argv);
    if (auto status = handOverToRunningInstance(role, urls, calculatorWindows, started.services.urlEvents))
        return *status;

    // Before the features are made: those that keep the accessibility service keep the one that
    // reads the bus, not the window system's alone.
    const InstalledPlatform installed =
        probeRole() ? started : installAccessibilityBusFor(role, started, QDBusConnection::sessionBus());

    const platform::PlatformServices& os = installed.services;
    UpdateManager updates(settings, os.scheduler, os.processes, os.bundle, &os.defaults, &os.application);
    HUDOverlay hud(os.scheduler);
    // One queue for every key the program types, dictation's and the event tap's alike.
    EventSynthesizer synthesizer(os.scheduler, &os.eventTaps);
    TovrikaPresence presence(os.scheduler, os.defaults, &os.instances);
    const Subsystems subsystems =
        makeSubsystems(os, settings, app, hud, updates, calculatorWindows, synthesizer, mainMenu);
    GlobalHotkeys hotkeys(settings, subsystems.hotkeyProviders());
    const KeyboardServices keyboard = keyboardServices(os, synthesizer, presence);

    std::unique_ptr<ApplicationDelegate> delegate = makeDelegate(
        role, {app, settings, subsystems, hotkeys, keyboard, urls, calculatorWindows, webContent, mainMenu});
    if (!delegate) return 1;
    subsystems.settingsWindow->setHost(dynamic_cast<AppSettingsHost*>(delegate.get()));
    return run(app, std::move(delegate), role, installed.services.application);
}

} // namespace

int main(int argc, char** argv) {
    if (auto status = runWithoutApplication(argc, argv)) return *status;
    prepareProcess();
    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int status = runRole(argc, argv);
    // The services hold Qt objects (sound players, bus and X connections) whose libraries keep
    // state of their own that goes at exit, before a static registry would: they go now.
    platform::services().clear();
    return status;
}
