// Opens the application launcher on the X display of $DISPLAY with the real Linux services (the
// workspace starts real processes), for the x11 test. Prints, whenever it changes, whether the
// launcher is open, its frame (Qt coordinates), whether it is the active window, and its rows.
// Ends on SIGTERM.
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/linux/QuitSignals.h"
#include "shell/BackendTable.h"
#include "startmenu/launcher/AppLauncher.h"
#include "startmenu/launcher/AppLauncherProvider.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace tovrika;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!installPlatformServices(QCoreApplication::applicationFilePath()).facts.windowSystemX11) {
        std::fprintf(stderr, "no X11 window manager\n");
        return 3;
    }
    auto provider = std::make_shared<AppLauncherProvider>(startmenu::AppLauncherServices{
        platform::services().find<platform::Applications>(), platform::services().find<platform::Scheduler>(),
        platform::services().find<platform::Workspace>(), platform::services().find<platform::Screens>(),
        platform::services().find<platform::Bundle>(), platform::services().find<platform::GlobalPointer>()});
    // Quits from the loop: the window teardown that quit() starts is not safe inside a handler.
    platform::QuitSignals quitSignals([] { QCoreApplication::quit(); });
    provider->openAppLauncher();

    startmenu::AppLauncher& launcher = provider->launcher();
    QString last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QString line = QString("open: %1").arg(launcher.isOpen() ? 1 : 0);
        if (auto* panel = launcher.panel()) {
            const QRect g = panel->geometry();
            line += QString("\nframe: %1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
            line += QString("\nactive: %1").arg(QApplication::activeWindow() == panel ? 1 : 0);
            QStringList names;
            for (QPushButton* row : launcher.rows())
                names << row->text().trimmed();
            line += "\nrows: " + names.join('|');
        }
        if (line != last) {
            last = line;
            std::printf("%s\n--\n", qPrintable(line));
            std::fflush(stdout);
        }
    });
    poll.start(100);
    return app.exec();
}
