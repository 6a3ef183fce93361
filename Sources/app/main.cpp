// The program's entry point: answers the screen-capture probe, picks the role from the bundle's
// information dictionary, installs that role's delegate and runs the application loop.
#include "app/AppDelegate.h"
#include "app/AppMode.h"
#include "app/AppRole.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/BundleInstaller.h"
#include "app/Localization.h"
#include "app/Settings.h"
#include "app/SuiteShell.h"
#include "app/WebContent.h"
#include "app/WebEngineSandbox.h"
#include "calculator/color/ColorModes.h"
#include "calculator/console/ConsoleModes.h"
#include "calculator/graph/GraphMode.h"
#include "calculator/graph/GraphWindowController.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/ModeBuilderTable.h"
#include "capture/CaptureProvider.h"
#include "capture/WhisperDictation.h"
#include "capture/WhisperSpeechModels.h"
#include "capture/view/CaptureViews.h"
#include "clipboard/ClipboardProvider.h"
#include "desktop/DesktopProvider.h"
#include "desktop/SleepBlocker.h"
#include "desktop/view/PeekPanel.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Services.h"
#include "platform/UrlEvents.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/QtSounds.h"
#include "platform/linux/TrayStatusBar.h"
#include "platform/x11/WindowSystemServices.h"
#include "platform/x11/X11Keyboard.h"
#include "startmenu/launcher/AppLauncherProvider.h"
#include "startmenu/view/StartMenu.h"
#include "switcher/SwitcherAppDelegate.h"
#include "taskbar/TaskbarProvider.h"
#include "taskbar/view/TaskbarBar.h"
#include "windows/ShowDesktop.h"
#include "windows/WindowsProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace tovrika;

namespace {

QString ownExecutablePath(const char* argv0) {
    QFileInfo self("/proc/self/exe");
    if (self.exists()) return self.canonicalFilePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

std::unique_ptr<ApplicationDelegate> makeDelegate(AppRole role) {
    switch (role) {
    case AppRole::webApp:
        if (auto* web = WebContent::shared()) return web->makeWebAppDelegate();
        return nullptr;
    case AppRole::calculator:
        return std::make_unique<CalculatorAppDelegate>();
    case AppRole::switcher:
        return std::make_unique<SwitcherAppDelegate>();
    case AppRole::suite:
        return std::make_unique<AppDelegate>();
    }
    return std::make_unique<AppDelegate>();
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

// Each subsystem's provider, so the shell and the event tap reach the real features.
void installProviders() {
    SleepBlocker::setRiskPrompt(askKeepAwakeRisk);
    platform::install<ShellActions>(std::make_shared<SuiteShell>());
    TaskbarParts taskbarParts = taskbarBarParts(); // the bar's window, made when the taskbar starts
    taskbarParts.statusMenu = [] {
        ApplicationDelegate* delegate = Application::shared().delegate();
        return delegate ? delegate->statusMenuObject() : nullptr;
    };
    taskbarParts.showDesktop = std::make_shared<ShowDesktop>();
    auto taskbar = std::make_shared<TaskbarProvider>(Settings::shared(), std::move(taskbarParts));
    platform::install<TaskbarControl>(taskbar);
    startmenu::installStartMenu(); // the start button's menu, made at its first opening
    platform::install<StartMenuControl>(taskbar);
    platform::install<AppLauncherControl>(std::make_shared<AppLauncherProvider>());
    platform::install<WindowActions>(std::make_shared<WindowsProvider>());
    platform::install<DesktopActions>(std::make_shared<DesktopProvider>());
    platform::install<ClipboardActions>(std::make_shared<ClipboardProvider>());
    platform::install<CaptureActions>(std::make_shared<CaptureProvider>());
    platform::install<SpeechModels>(std::make_shared<WhisperSpeechModels>());
    installCaptureViews();
    installDesktopViews();
    WhisperDictation::shared().setTyper(&EventSynthesizer::sendUnicodeString);
}

} // namespace

int main(int argc, char** argv) {
    // The screen-capture probe: exact, case-sensitive, at any position; no application at all.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tcc-check-screen") == 0) {
            platform::linux_backend::LinuxPermissions permissions;
            std::printf("%s\n", permissions.screenCapturePreflight() ? "YES" : "NO");
            std::fflush(stdout);
            std::exit(0);
        }
    }

    // The update watcher of a freshly installed version: no application at all.
    if (argc == 5 && std::strcmp(argv[1], BundleInstaller::watchFlag) == 0)
        return BundleInstaller::watch(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                                      std::atoll(argv[4]));

    // Before any role can start the web engine.
    if (prepareWebEngineSandbox())
        std::fprintf(stderr, "Running as root: the web engine's sandbox is off for this process.\n");

    // Without a display the suite still runs, on Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::linux_backend::installLinuxServices(ownExecutablePath(argv[0]));
    const bool onX11 = platform::x11::installWindowSystemServices();
    platform::x11::installKeyboardServices();
    platform::install<platform::StatusBar>(std::make_shared<platform::linux_backend::TrayStatusBar>());
    platform::install<platform::Sounds>(std::make_shared<platform::linux_backend::QtSounds>(
        platform::service<platform::Bundle>().resourcesPath() + "/sounds"));
    installProviders();
    platform::install<CalculatorLauncher>(std::make_shared<CalculatorWindowLauncher>());
    registerConsoleModes(ModeBuilderTable::shared());
    registerColorModes(ModeBuilderTable::shared());
    registerToolModes(ModeBuilderTable::shared());
    registerSpreadsheetPage(ModeBuilderTable::shared());
    registerGraphModes(ModeBuilderTable::shared());
    platform::install<GraphWindowOpener>(std::make_shared<GraphWindows>());

    Localization::install(platform::service<platform::Bundle>().resourcesPath());

    // The role from the information dictionary, first match wins.
    const auto info = platform::service<platform::Bundle>().infoDictionary();
    const AppRole role = chooseRole(info, AppMode::isSwitcher());
    const auto policy = activationPolicyFor(role);

    // Settings addresses the suite was opened with go to the running suite when there is one.
    QStringList urls;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith('-') && arg.contains(':')) urls << arg;
    }
    // The suite runs once per session. A start that finds it running hands over its addresses
    // and ends; it never goes on into a start of its own, whose clean-up would end the running one.
    if (role == AppRole::suite && qEnvironmentVariable("TOVRIKA_PROBE_ROLE") != "1") {
        auto& urlEvents = platform::service<platform::UrlEvents>();
        if (urlEvents.claimInstance() == platform::UrlEvents::Claim::heldByOther) {
            if (urls.isEmpty()) {
                std::fprintf(stderr, "Tovrika is already running; this start ends.\n");
                return 0;
            }
            if (urlEvents.sendToRunningInstance(urls)) return 0;
            std::fprintf(stderr, "Tovrika is already running but did not take the addresses in time; "
                                 "this start ends without applying them.\n");
            return 1;
        }
    }

    // A second calculator brings the running one to the front and ends.
    if (role == AppRole::calculator && qEnvironmentVariable("TOVRIKA_PROBE_ROLE") != "1" &&
        CalculatorAppDelegate::handOverToRunningInstance()) {
        std::fprintf(stderr, "Ostrevan Calculator is already running; it was brought to the front.\n");
        return 0;
    }

    // The full suite reads other programs' elements (dictation's focus, folder peek, the file-manager
    // watcher) and the focus; only it asks the session's programs to export them.
    if (role == AppRole::suite && onX11 && qEnvironmentVariable("TOVRIKA_PROBE_ROLE") != "1")
        platform::x11::installAccessibilityBus(QDBusConnection::sessionBus());

    // Delegate first, policy second, then the loop. The entry point owns the delegate.
    std::unique_ptr<ApplicationDelegate> delegate = makeDelegate(role);
    if (!delegate) return 1;
    if (auto* suite = dynamic_cast<AppDelegate*>(delegate.get())) suite->setLaunchUrls(urls);
    Application::shared().setDelegate(delegate.get());
    platform::service<platform::ApplicationHost>().setActivationPolicy(policy);

    if (qEnvironmentVariable("TOVRIKA_PROBE_ROLE") == "1") {
        // Lets tests see the decision without running the role.
        std::printf("role=%s policy=%s switcher=%s\n", qPrintable(appRoleName(role)),
                    platform::activationPolicyName(policy), AppMode::isSwitcher() ? "true" : "false");
        return 0;
    }

    // An update's watcher keeps the old version until this one's loop is up.
    QTimer::singleShot(0, [] { BundleInstaller::confirmStarted(); });
    int status = Application::shared().run();
    // The loop returned: release the delegate before the application object goes.
    Application::shared().setDelegate(nullptr);
    delegate.reset();
    return status == 0 ? 0 : status;
}
