// Runs the bar on the X display of $DISPLAY with the real window-system services and a simulated
// rest of the world, for the x11 test. Prints "row: pid pid ..." whenever the row changes and
// "frame: x y w h" (Qt coordinates) once the bar is up, where its clock and downloads item are,
// and whether the calendar and the downloads popup are open. Ends on SIGTERM.
// A window counts as up once the server has shown it, not when Qt was asked to: the window
// manager maps the bar in its own time, and a press sent before that lands on what lies beneath.
#include "app/Settings.h"
#include "platform/Services.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/QuitSignals.h"
#include "platform/linux/SniStatusItems.h"
#include "platform/sim/SimWorld.h"
#include "platform/x11/WindowSystemServices.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"
#include "taskbar/view/TrayMenuView.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

using namespace tovrika;

static bool onScreen(const QWidget* w) {
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::sim::SimWorld world;
    world.install();
    platform::services().install<platform::Scheduler>(
        std::make_shared<platform::linux_backend::QtScheduler>());
    if (!platform::x11::installWindowSystemServices()) {
        std::fprintf(stderr, "no X11 window manager\n");
        return 3;
    }
    // Other programs' tray icons, from the session bus the test gave us.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        platform::services().install<platform::StatusItems>(
            std::make_shared<platform::linux_backend::SniStatusItems>());
    // Quits from the loop: the window teardown that quit() starts is not safe inside a handler.
    platform::QuitSignals quitSignals([] { QCoreApplication::quit(); });
    // Pinned applications, colon-separated, for a look at the bar with pins.
    QVariantList pins;
    for (const QString& p : qEnvironmentVariable("TOVRIKA_BAR_PINS").split(':', Qt::SkipEmptyParts))
        pins << p;
    if (!pins.isEmpty()) world.defaults->set("taskbarPinnedApps", pins);
    if (qEnvironmentVariableIsSet("TOVRIKA_BAR_AUTOHIDE"))
        world.defaults->set("taskbarAutoHideEnabled", true);
    Settings settings{*world.defaults, *world.notifications};
    const auto vpn = test::installedVpnBridge(settings);
    TaskbarComponents parts(settings, *vpn, test::installedTaskbarServices(), taskbarBarParts());
    TaskbarPanel panel(parts);
    panel.start();
    QString last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QStringList pids;
        for (const auto& e : parts.appRow.entries())
            if (e.button.pid) pids << QString::number(*e.button.pid);
        QString line = "row: " + pids.join(' ');
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bar = qobject_cast<TaskbarBar*>(w); bar && onScreen(bar)) {
                const QRect g = bar->geometry();
                line += QString("\nframe: %1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
                for (QWidget* b : bar->rowWidgets()) {
                    const QPoint c = b->mapToGlobal(b->rect().center());
                    line += QString("\nbutton: %1 %2").arg(c.x()).arg(c.y());
                }
                const QPoint clock = bar->clockRect()->center().toPoint();
                line += QString("\nclock: %1 %2").arg(clock.x()).arg(clock.y());
                for (auto* t : bar->trayButtons())
                    if (t->trayKey == "shortcut:downloads") {
                        const QPoint c = t->mapToGlobal(t->rect().center());
                        line += QString("\ndownloads-item: %1 %2").arg(c.x()).arg(c.y());
                    }
                for (TaskbarIconButton* b : bar->trayButtons()) {
                    const QPoint c = b->mapToGlobal(b->rect().center());
                    line += QString("\ntray: %1 %2 %3").arg(c.x()).arg(c.y()).arg(b->trayKey);
                }
            }
        line += QString("\ncalendar: %1\ndownloads: %2")
                    .arg(int(parts.clock.calendarShown()))
                    .arg(int(parts.downloads.isOpen()));
        // Open tray menus: each entry's centre and title.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<TrayMenuWidget*>(w); menu && onScreen(menu))
                for (QAction* a : menu->actions())
                    if (a->isVisible() && !a->isSeparator()) {
                        const QPoint c = menu->mapToGlobal(menu->actionGeometry(a).center());
                        line += QString("\nmenu: %1 %2 %3").arg(c.x()).arg(c.y()).arg(a->text());
                    }
        if (line != last) {
            last = line;
            std::printf("%s\n--\n", qPrintable(line));
            std::fflush(stdout);
        }
    });
    poll.start(100);
    const int rc = app.exec();
    panel.teardown(false);
    return rc;
}
