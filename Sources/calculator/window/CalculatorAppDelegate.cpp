#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/CalculatorWindows.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include "platform/SessionInstances.h"
#include "platform/Workspace.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QWindow>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CalculatorAppDelegate", text);
}

QString instanceName(const platform::Bundle* bundle) {
    const QString id = bundle ? bundle->identifier() : QString();
    return id.isEmpty() ? QStringLiteral("com.kolbar.ostrevan-calculator") : id;
}

void logLine(const QString& line) {
    platform::logToService(line);
}

} // namespace

bool CalculatorAppDelegate::handOverToRunningInstance(CalculatorWindows& windows) {
    platform::SessionInstances* instances = windows.platformServices().instances;
    if (!instances) return false;
    const QString name = instanceName(windows.platformServices().bundle);
    // What a second start asks of this one: what reopening does, whether or not a window is
    // showing, so the last window comes to the front (or a first one opens).
    using Claim = platform::SessionInstances::SoleClaim;
    if (instances->claimSole(name, [&windows] { windows.openOrFocus(); }) != Claim::heldByOther) return false;
    QString error;
    if (instances->activateOwner(name, &error)) return true;
    // A holder that does not answer is no reason to leave the user without a calculator.
    logLine("Ostrevan Calculator: the running calculator did not answer (" + error +
            "); this start opens its own window");
    return false;
}

bool CalculatorAppDelegate::hasVisibleWindows() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->visibility() != QWindow::Minimized && !w->transientParent()) return true;
    return false;
}

void CalculatorAppDelegate::watchApplication() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The platform asks these questions of a delegate; Qt only reports the events.
    watcher_ = std::make_unique<QObject>();
    QObject::connect(app, &QGuiApplication::lastWindowClosed, watcher_.get(), [this] {
        if (applicationShouldTerminateAfterLastWindowClosed()) windows_.platformServices().app.terminate();
    });
    QObject::connect(app, &QGuiApplication::applicationStateChanged, watcher_.get(),
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive) return;
                         applicationDidBecomeActive();
                         if (!hasVisibleWindows()) applicationShouldHandleReopen(false);
                     });
}

void CalculatorAppDelegate::applicationDidFinishLaunching() {
    watchApplication();
    windows_.standalone = true;
    windows_.launchedFromTrayButton =
        CalculatorWindowLauncher::trayButtonFromArguments(QCoreApplication::arguments());
    buildMenu(windows_);
    windows_.openOrFocus();
    windows_.platformServices().app.activate();
}

bool CalculatorAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) windows_.openOrFocus();
    return true;
}

void CalculatorAppDelegate::newCalculatorWindow() {
    windows_.openNew();
}

void CalculatorAppDelegate::buildMenu(CalculatorWindows& windows) {
    const QString name = QStringLiteral("Ostrevan Calculator");
    using Item = MainMenu::Item;
    auto edit = [](const char* title, QKeySequence keys, const char* slot) {
        return Item{tr(title), keys, MainMenu::toFocus(slot), slot};
    };
    MainMenu& menu = windows.platformServices().mainMenu;
    // X11 shows no application name of its own: the application menu carries it.
    menu.install({
        {name,
         "applicationMenu",
         {Item{tr("About") + " " + name,
               {},
               [name](QWidget* window) {
                   QMessageBox::about(window, tr("About") + " " + name,
                                      name + " " + QCoreApplication::applicationVersion());
               },
               "orderFrontStandardAboutPanel"},
          MainMenu::separator(),
          Item{tr("Hide"), QKeySequence(Qt::CTRL | Qt::Key_H), [&menu](QWidget*) { menu.hideApplication(); },
               "hide"},
          Item{tr("Hide Others"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H),
               [&windows](QWidget*) {
                   platform::Workspace& workspace = windows.platformServices().workspace;
                   const qint64 self = QCoreApplication::applicationPid();
                   for (const auto& other : workspace.runningApplications())
                       if (other.pid != self) workspace.hide(other.pid);
               },
               "hideOtherApplications"},
          Item{tr("Show All"),
               {},
               [&windows, &menu](QWidget*) {
                   platform::Workspace& workspace = windows.platformServices().workspace;
                   for (const auto& other : workspace.runningApplications())
                       if (other.hidden) workspace.unhide(other.pid);
                   menu.showAll();
                   for (auto* c : windows.controllers())
                       if (c->window() && c->window()->isMinimized()) c->window()->showNormal();
               },
               "unhideAllApplications"},
          MainMenu::separator(),
          Item{tr("Quit") + " " + name, QKeySequence(Qt::CTRL | Qt::Key_Q),
               [&windows](QWidget*) { windows.platformServices().app.terminate(); }, "terminate"}}},
        {tr("File"),
         "fileMenu",
         {Item{tr("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N),
               [&windows](QWidget*) { windows.openNew(); }, "newCalculatorWindow"},
          Item{tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), MainMenu::closeWindow, "performClose"}}},
        {tr("Edit"),
         "editMenu",
         {edit("Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"),
          edit("Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo"), MainMenu::separator(),
          edit("Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "cut"),
          edit("Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "copy"),
          edit("Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "paste"),
          edit("Select All", QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll")}},
    });
}

} // namespace tovrika
