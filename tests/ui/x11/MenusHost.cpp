// Runs one role's main menu and one of its windows on the X display of $DISPLAY with the real
// Linux and window-system services, for the x11 tests of the windows' menu bars.
//   ui_x11_menus_host suite|switcher|calculator settings|help|calculator|tray
// "tray" runs the taskbar and opens the calculator only from a click on its tray button.
// Prints "ready" once a window is up, "tray: x y w h bottom" (Qt coordinates) for the
// calculator's tray button and the bottom of its screen's visible frame when asked. Reads commands on
// standard input: "open" shows the window again, "showall" brings back what Hide hid, "tray" prints the
// button. Quits through the menu's Quit or SIGTERM.
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorTestServices.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "help/HelpWindow.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/linux/QuitSignals.h"
#include "settings/SettingsWindow.h"
#include "shell/AppDelegate.h"
#include "shell/BackendTable.h"
#include "shell/GlobalHotkeys.h"
#include "shell/SuiteShell.h"
#include "shell/SwitcherAppDelegate.h"
#include "support/KeyboardServicesInstalled.h"
#include "support/SettingsServicesOf.h"
#include "support/TaskbarServicesOf.h"
#include "support/doubles/RecordingFeatures.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/TaskbarProvider.h"
#include "taskbar/view/TaskbarBar.h"
#include "ui/HUDOverlay.h"
#include "ui/MainMenu.h"
#include "updates/UpdateManager.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace tovrika;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString role = args[1], window = args[2];
    // The services as the program installs them.
    if (!installPlatformServices(QCoreApplication::applicationFilePath()).facts.windowSystemX11) {
        std::fprintf(stderr, "no X11 window manager\n");
        return 3;
    }
    // Quits from the loop: the window teardown that quit() starts is not safe inside a handler.
    platform::QuitSignals quitSignals([] { QCoreApplication::quit(); });

    // Only the main menus are shown: the hotkeys have no providers, the suite's menus reach recorders.
    Settings settings(platform::service<platform::Defaults>(),
                      platform::service<platform::NotificationCenter>());
    Application application; // no delegate: the bar shows no status menu
    GlobalHotkeys hotkeys(settings, {});
    test::RecordingFeatures features;
    // One main menu, as the program makes: the role's delegate installs it, the windows show it.
    MainMenu mainMenu;
    ModeBuilderTable calculatorModes = ModeBuilderTable::withOwnModes();
    CalculatorWindows calculatorWindows(test::calculatorServices(mainMenu), settings, calculatorModes);
    UpdateManager updates(settings, platform::service<platform::Scheduler>(),
                          platform::service<platform::Processes>(), platform::service<platform::Bundle>(),
                          platform::services().find<platform::Defaults>(),
                          platform::services().find<platform::ApplicationHost>());
    SettingsWindow settingsWindow(settings, test::installedSettingsServices(mainMenu),
                                  [&updates] { updates.checkNow(); });
    HUDOverlay hud(platform::service<platform::Scheduler>());
    SuiteShell shell(settingsWindow, hud, updates,
                     HelpServices{mainMenu, platform::services().find<platform::Defaults>(),
                                  platform::services().find<platform::Bundle>(),
                                  platform::services().find<platform::ApplicationHost>(),
                                  platform::services().find<platform::EventTaps>()});
    test::InstalledKeyboard keyboard;
    std::unique_ptr<AppDelegate> suite;
    std::unique_ptr<SwitcherAppDelegate> switcher;
    if (role == "suite") {
        QCoreApplication::setApplicationName("Tovrika");
        suite = std::make_unique<AppDelegate>(settings, hotkeys,
                                              AppDelegate::Providers{*features.shell, *features.taskbar,
                                                                     *features.windows, *features.desktop,
                                                                     *features.clipboard, *features.capture},
                                              keyboard.services(), mainMenu);
        suite->buildMainMenu();
    } else if (role == "switcher") {
        switcher =
            std::make_unique<SwitcherAppDelegate>(settings, shell, hotkeys, keyboard.services(), mainMenu);
        switcher->buildMainMenu();
    } else {
        calculatorWindows.standalone = true;
        CalculatorAppDelegate::buildMenu(calculatorWindows);
    }

    auto say = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    CalculatorWindowLauncher calculatorLauncher(calculatorWindows);
    std::shared_ptr<TaskbarProvider> taskbar;
    if (window == "tray") {
        TaskbarParts parts = taskbarBarParts();
        parts.statusMenu = statusMenuOf(application);
        parts.statusClick = statusClickOf(application);
        parts.peers.calculator = &calculatorLauncher;
        taskbar =
            std::make_shared<TaskbarProvider>(settings, test::installedTaskbarServices(), std::move(parts));
        calculatorWindows.setTaskbar(*taskbar);
        taskbar->startTaskbar();
    }
    auto open = [&] {
        if (window == "settings")
            settingsWindow.show();
        else if (window == "help")
            shell.showHelpWindow();
        else if (window == "calculator")
            calculatorWindows.openNew();
        say("ready");
    };
    auto tray = [&] {
        const auto button = taskbar ? taskbar->trayButtonScreenRect("shortcut:calculator") : std::nullopt;
        if (!button) return say("tray: none");
        const QRect r = button->toRect();
        const auto screen = platform::service<platform::Screens>().screenContaining(button->center());
        if (!screen) return say("tray: off screen");
        const QRectF& usable = screen->visibleFrame;
        say(QString("tray: %1 %2 %3 %4 %5")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(qRound(usable.y() + usable.height())));
    };
    if (window != "tray") QTimer::singleShot(0, open);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString& command : QString::fromUtf8(buffer, int(n)).split('\n', Qt::SkipEmptyParts)) {
            if (command == "open") open();
            if (command == "showall") mainMenu.showAll();
            if (command == "tray") tray();
        }
    });
    const int rc = app.exec();
    if (taskbar) taskbar->teardownTaskbar(false);
    return rc;
}
