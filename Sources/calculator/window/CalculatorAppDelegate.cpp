#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWindow>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CalculatorAppDelegate", text);
}

// Edit actions go to the focused text field, as the menu's first-responder actions would.
void sendToFocus(const char* slot) {
    if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, slot);
}

QAction* addItem(QMenu* menu, const QString& title, const QKeySequence& keys, std::function<void()> action) {
    QAction* a = menu->addAction(title);
    if (!keys.isEmpty()) a->setShortcut(keys);
    QObject::connect(a, &QAction::triggered, a, [action = std::move(action)] { action(); });
    return a;
}

// Each window carries the role's menu bar.
class StandaloneMenus : public CalculatorWindowMenus {
public:
    void installMenus(QMainWindow* window) override { CalculatorAppDelegate::buildMenu(window); }
};

} // namespace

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
        if (applicationShouldTerminateAfterLastWindowClosed())
            platform::service<platform::ApplicationHost>().terminate();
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
    CalculatorWindowController::standalone = true;
    platform::install<CalculatorWindowMenus>(std::make_shared<StandaloneMenus>());
    CalculatorWindowController::openOrFocus();
    platform::service<platform::ApplicationHost>().activate();
}

bool CalculatorAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) CalculatorWindowController::openOrFocus();
    return true;
}

void CalculatorAppDelegate::newCalculatorWindow() {
    CalculatorWindowController::openNew();
}

void CalculatorAppDelegate::buildMenu(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    const QString name = QStringLiteral("Ostrevan Calculator");

    QMenu* app = bar->addMenu(name);
    addItem(app, tr("About") + " " + name, {}, [window, name] {
        QMessageBox::about(window, tr("About") + " " + name,
                           name + " " + QCoreApplication::applicationVersion());
    });
    app->addSeparator();
    addItem(app, tr("Hide"), QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        for (auto* c : CalculatorWindowController::openControllers())
            if (c->window()) c->window()->showMinimized();
    });
    addItem(app, tr("Hide Others"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), [] {
        auto& workspace = platform::service<platform::Workspace>();
        const qint64 self = QCoreApplication::applicationPid();
        for (const auto& other : workspace.runningApplications())
            if (other.pid != self) workspace.hide(other.pid);
    });
    addItem(app, tr("Show All"), {}, [] {
        auto& workspace = platform::service<platform::Workspace>();
        for (const auto& other : workspace.runningApplications())
            if (other.hidden) workspace.unhide(other.pid);
        for (auto* c : CalculatorWindowController::openControllers())
            if (c->window() && c->window()->isMinimized()) c->window()->showNormal();
    });
    app->addSeparator();
    addItem(app, tr("Quit") + " " + name, QKeySequence(Qt::CTRL | Qt::Key_Q),
            [] { platform::service<platform::ApplicationHost>().terminate(); });

    QMenu* file = bar->addMenu(tr("File"));
    addItem(file, tr("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N),
            [] { CalculatorWindowController::openNew(); });
    addItem(file, tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [window] { window->close(); });

    QMenu* edit = bar->addMenu(tr("Edit"));
    addItem(edit, tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendToFocus("undo"); });
    addItem(edit, tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] { sendToFocus("redo"); });
    edit->addSeparator();
    addItem(edit, tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocus("cut"); });
    addItem(edit, tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocus("copy"); });
    addItem(edit, tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendToFocus("paste"); });
    addItem(edit, tr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { sendToFocus("selectAll"); });
}

} // namespace tovrika
