// Runs the bar as the suite runs it, for the x11 test: the services as main() installs them (the
// Linux ones for this executable, which the test puts in a bundle, then the X11 window system),
// the suite's activation policy set as its loop is about to run, and the bar started from the
// loop. Prints "own: PID" first, then "row: PID:NAME ..." for every row the bar is given (a
// button without a process prints "-" for it). Ends on SIGTERM.
#include "app/AppRole.h"
#include "app/Settings.h"
#include "platform/ApplicationHost.h"
#include "platform/Defaults.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/linux/QuitSignals.h"
#include "shell/BackendTable.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace tovrika;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!installPlatformServices(QFileInfo("/proc/self/exe").canonicalFilePath()).facts.windowSystemX11) {
        std::fprintf(stderr, "no X11 window manager\n");
        return 3;
    }
    // Quits from the loop: the window teardown that quit() starts is not safe inside a handler.
    platform::QuitSignals quitSignals([] { QCoreApplication::quit(); });
    Settings settings(platform::service<platform::Defaults>(),
                      platform::service<platform::NotificationCenter>());
    const auto vpn = test::installedVpnBridge(settings);
    TaskbarComponents parts(settings, *vpn, test::installedTaskbarServices(), taskbarBarParts());
    TaskbarPanel panel(parts);
    std::printf("own: %lld\n", static_cast<long long>(platform::service<platform::Processes>().currentPid()));
    std::fflush(stdout);

    QString last;
    auto print = [&] {
        QStringList buttons;
        for (const RowEntry& e : parts.appRow.entries())
            if (!e.separator)
                buttons << (e.button.pid ? QString::number(*e.button.pid) : QString("-")) + ':' +
                               e.button.name;
        const QString line = "row: " + buttons.join(' ');
        if (line == last) return;
        last = line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    std::optional<platform::ObserverToken> observer;
    // As main() does: the policy is set just before the loop runs, and the bar starts from it.
    platform::service<platform::ApplicationHost>().setActivationPolicy(activationPolicyFor(AppRole::suite));
    QTimer::singleShot(0, [&] {
        panel.start();
        print();
        // Added after the bar's own observer, so it sees each row the bar made of an event.
        observer = platform::service<platform::Workspace>().addObserver(
            [&](platform::Workspace::Event, const platform::RunningApplication&) { print(); });
    });
    const int rc = app.exec();
    if (observer) platform::service<platform::Workspace>().removeObserver(*observer);
    panel.teardown(false);
    return rc;
}
