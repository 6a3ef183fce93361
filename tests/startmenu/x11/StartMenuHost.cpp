// Runs the taskbar with its start menu on the X display of $DISPLAY with the real Linux and
// window-system services, for the x11 test. Prints, whenever it changes, the bar's frame, the
// start button's centre, the menu's frame while it is open and the centres of the rows of the
// menu, of its open flyouts and of an open context menu's entries (Qt coordinates) and whether the
// launcher is open, blocks ended by "--". Ends on SIGTERM.
#include "api/ShellActions.h"
#include "app/Settings.h"
#include "desktop/SleepBlocker.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/linux/QuitSignals.h"
#include "shell/BackendTable.h"
#include "shell/StartMenuWiring.h"
#include "startmenu/launcher/AppLauncher.h"
#include "startmenu/launcher/AppLauncherProvider.h"
#include "startmenu/view/StartMenuFlyouts.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <cstdio>

using namespace tovrika;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!installPlatformServices(QCoreApplication::applicationFilePath()).facts.windowSystemX11) {
        std::fprintf(stderr, "no X11 window manager\n");
        return 3;
    }
    // Quits from the loop: the window teardown that quit() starts is not safe inside a handler.
    platform::QuitSignals quitSignals([] { QCoreApplication::quit(); });
    Settings settings{platform::service<platform::Defaults>(),
                      platform::service<platform::NotificationCenter>()};
    SleepBlocker keepAwake(settings, nullptr, platform::service<platform::Scheduler>(),
                           platform::services().find<platform::PowerManagement>(),
                           platform::services().find<platform::NotificationCenter>());
    // The launcher that the menu's "Search apps…" row opens, as the suite hands it over; the host
    // makes no web apps and only reports the request.
    AppLauncherProvider launcher{startmenu::AppLauncherServices{
        platform::services().find<platform::Applications>(), platform::services().find<platform::Scheduler>(),
        platform::services().find<platform::Workspace>(), platform::services().find<platform::Screens>(),
        platform::services().find<platform::Bundle>(), platform::services().find<platform::GlobalPointer>()}};
    struct ReportedWebApps : WebAppCreation {
        void createWebApp() override { std::fprintf(stderr, "createWebApp\n"); }
    } webApps;
    TaskbarParts parts = taskbarBarParts();
    addStartMenu(parts, settings, keepAwake, {launcher, webApps});
    const auto vpn = test::installedVpnBridge(settings);
    TaskbarComponents bar{settings, *vpn, test::installedTaskbarServices(), std::move(parts)};
    TaskbarPanel taskbar{bar};
    taskbar.start();
    QString last;
    QTimer poll;
    auto centre = [](QWidget* w) { return w->mapToGlobal(w->rect().center()); };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QString out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bar = qobject_cast<TaskbarBar*>(w); bar && bar->isVisible()) {
                const QRect g = bar->geometry();
                out += QString("bar: %1 %2 %3 %4\n").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
                const QPoint c = centre(bar->startButton());
                out += QString("start: %1 %2\n").arg(c.x()).arg(c.y());
            }
        auto* holder = dynamic_cast<TaskbarStartMenuHolder*>(taskbar.startMenu());
        startmenu::StartMenu* menu = holder ? &holder->menu() : nullptr;
        if (menu && menu->isVisible() && menu->panel()) {
            const QRect g = menu->panel()->geometry();
            out += QString("menu: %1 %2 %3 %4\n").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
            auto rows = [&](const char* kind, const QList<QPointer<startmenu::StartRowButton>>& list) {
                for (const auto& r : list)
                    if (r && r->isVisible()) {
                        const QPoint c = centre(r);
                        out += QString("%1: %2 %3 %4\n").arg(kind).arg(c.x()).arg(c.y()).arg(r->text());
                    }
            };
            rows("row", menu->panel()->rows);
            for (const auto& level : menu->flyoutStack())
                rows("flyout", level->rows);
        }
        // A context menu open over the menu: its entries' centres.
        if (auto* context = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : context->actions())
                if (!a->isSeparator() && a->isVisible()) {
                    const QPoint c = context->mapToGlobal(context->actionGeometry(a).center());
                    out += QString("context: %1 %2 %3\n").arg(c.x()).arg(c.y()).arg(a->text());
                }
        if (auto* panel = launcher.launcher().panel())
            out += QString("launcher: %1\n").arg(QApplication::activeWindow() == panel ? "active" : "open");
        if (out != last) {
            last = out;
            std::printf("%s--\n", qPrintable(out));
            std::fflush(stdout);
        }
    });
    poll.start(100);
    const int rc = app.exec();
    taskbar.teardown(false);
    return rc;
}
