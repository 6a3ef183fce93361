#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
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

const char* kInstancePath = "/Calculator";
const char* kInstanceInterface = "com.kolbar.ostrevan.Calculator";

QString instanceBusName() {
    const auto* bundle = platform::services().find<platform::Bundle>();
    const QString id = bundle ? bundle->identifier() : QString();
    return id.isEmpty() ? QStringLiteral("com.kolbar.ostrevan-calculator") : id;
}

// What a second start asks of the running calculator: what reopening does, whether or not a
// window is showing, so the last window comes to the front (or a first one opens).
class RunningInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kolbar.ostrevan.Calculator")
public Q_SLOTS:
    Q_SCRIPTABLE void Activate() { CalculatorWindowController::openOrFocus(); }
};

void logLine(const QString& line) {
    if (auto* log = platform::services().find<platform::Log>()) log->write(line);
}

} // namespace

bool CalculatorAppDelegate::handOverToRunningInstance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // The object is there before the name, so a start that finds the name finds the object too.
    auto* instance = new RunningInstance;
    instance->setParent(QCoreApplication::instance()); // lives as long as the application
    bus.registerObject(kInstancePath, instance, QDBusConnection::ExportScriptableSlots);
    const QString name = instanceBusName();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceRegistered) return false;
    bus.unregisterObject(kInstancePath);
    delete instance;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(name, kInstancePath, kInstanceInterface, "Activate");
    const QDBusMessage answer = bus.call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ReplyMessage) return true;
    // A holder that does not answer is no reason to leave the user without a calculator.
    logLine("Ostrevan Calculator: the running calculator did not answer (" + answer.errorMessage() +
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

#include "CalculatorAppDelegate.moc"
