#include "ui/MainMenu.h"
#include "app/MenuText.h"
#include "platform/ApplicationHost.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace tovrika {

namespace {

void fillBar(QMenuBar* bar, QWidget* window, const MainMenu::Menus& menus) {
    bar->clear();
    QPointer<QWidget> target(window);
    for (const MainMenu::Menu& m : menus) {
        QMenu* menu = bar->addMenu(menuTitle(m.title));
        menu->setObjectName(m.name);
        menu->menuAction()->setObjectName(m.name);
        for (const MainMenu::Item& item : m.items) {
            if (!item.command) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(menuTitle(item.title));
            a->setObjectName(item.name);
            if (!item.keys.isEmpty()) a->setShortcut(item.keys);
            QObject::connect(a, &QAction::triggered, a, [target, command = item.command] {
                if (target) command(target);
            });
        }
    }
}

QMenuBar* barOf(QWidget* window) {
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuWidget() ? main->menuBar() : nullptr;
    return window->findChild<QMenuBar*>(QStringLiteral("mainMenuBar"), Qt::FindDirectChildrenOnly);
}

QMenuBar* newBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    // A global menu service would take the bar out of the window; the window keeps it.
    bar->setNativeMenuBar(false);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    return bar;
}

// The application's windows: framed windows and dialogs that take the focus. Panels (the
// taskbar), tool windows and pop-ups stay, as they do when another application hides.
bool isApplicationWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    return !(w->windowFlags() &
             (Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::BypassWindowManagerHint));
}

} // namespace

void MainMenu::install(Menus menus) {
    menus_ = std::move(menus);
    installed_ = true;
    windows_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : windows_)
        fillBar(barOf(w) ? barOf(w) : newBar(w), w, menus_);
}

QMenuBar* MainMenu::attach(QWidget* window) {
    if (!window) return nullptr;
    if (!windows_.contains(window)) windows_.append(window);
    if (!installed_) return nullptr;
    QMenuBar* bar = barOf(window);
    if (!bar || bar->objectName() != QLatin1String("mainMenuBar")) bar = newBar(window);
    fillBar(bar, window, menus_);
    return bar;
}

void MainMenu::closeWindow(QWidget* window) {
    if (window) window->close();
}

// When the window manager restores a minimized window, Qt on X11 keeps the iconic hint it set
// when minimizing: mapped again after Hide, the window would come back minimized. Any change of
// state rewrites the hint, so a hidden window goes through one and back before it is shown.
static void clearIconicHint(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || window->isVisible()) return;
    const Qt::WindowStates states = handle->windowStates() & ~Qt::WindowMinimized;
    handle->setWindowStates(states ^ Qt::WindowFullScreen);
    handle->setWindowStates(states);
}

void MainMenu::minimizeWindow(QWidget* window) {
    if (window) window->showMinimized();
}

void MainMenu::hideApplication() {
    QList<QPointer<QWidget>> hidden;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isApplicationWindow(w)) hidden.append(w);
    for (const QPointer<QWidget>& w : hidden)
        if (w) w->hide();
    hidden_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : hidden)
        if (!hidden_.contains(w)) hidden_.append(w);
}

void MainMenu::showAll() {
    const QList<QPointer<QWidget>> hidden = std::exchange(hidden_, {});
    for (const QPointer<QWidget>& w : hidden)
        if (w) {
            clearIconicHint(w);
            w->show();
        }
}

MainMenu::Command MainMenu::toFocus(const char* slot) {
    return [slot](QWidget* window) {
        const QByteArray signature =
            QMetaObject::normalizedSignature(QByteArray(slot).append("()").constData());
        // A widget whose focus proxy has the focus takes the command when the proxy has no such
        // slot: a web view's page is drawn by a proxy that knows nothing of editing.
        QWidget* w = QApplication::focusWidget();
        // The window's own focus, while the application has no active window (its menu is open).
        if (!w && window) w = window->focusWidget();
        while (w && w->metaObject()->indexOfMethod(signature.constData()) < 0) {
            QWidget* owner = w->parentWidget();
            w = owner && owner->focusProxy() == w ? owner : nullptr;
        }
        if (w) QMetaObject::invokeMethod(w, slot);
    };
}

MainMenu::Menus MainMenu::standardMenus(const QString& appName, platform::ApplicationHost& application) {
    const auto localize = [](const char* title) { return QCoreApplication::translate("MainMenu", title); };
    auto edit = [&](const char* title, QKeySequence keys, const char* slot) {
        return Item{localize(title), keys, toFocus(slot), slot};
    };
    // X11 shows no application name of its own: the application menu carries it.
    return {
        {appName,
         "applicationMenu",
         {Item{localize(QT_TRANSLATE_NOOP("MainMenu", "Hide")) + ' ' + appName,
               QKeySequence(Qt::CTRL | Qt::Key_H), [this](QWidget*) { hideApplication(); }, "hide"},
          separator(),
          Item{localize(QT_TRANSLATE_NOOP("MainMenu", "Quit")) + ' ' + appName,
               QKeySequence(Qt::CTRL | Qt::Key_Q), [app = &application](QWidget*) { app->terminate(); },
               "terminate"}}},
        {localize(QT_TRANSLATE_NOOP("MainMenu", "Edit")),
         "editMenu",
         {edit(QT_TRANSLATE_NOOP("MainMenu", "Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"),
          edit(QT_TRANSLATE_NOOP("MainMenu", "Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo"),
          separator(), edit(QT_TRANSLATE_NOOP("MainMenu", "Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), "cut"),
          edit(QT_TRANSLATE_NOOP("MainMenu", "Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), "copy"),
          edit(QT_TRANSLATE_NOOP("MainMenu", "Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), "paste"),
          edit(QT_TRANSLATE_NOOP("MainMenu", "Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
               "selectAll")}},
        {localize(QT_TRANSLATE_NOOP("MainMenu", "Window")),
         "windowMenu",
         {Item{localize(QT_TRANSLATE_NOOP("MainMenu", "Close")), QKeySequence(Qt::CTRL | Qt::Key_W),
               closeWindow, "performClose"},
          Item{localize(QT_TRANSLATE_NOOP("MainMenu", "Minimize")), QKeySequence(Qt::CTRL | Qt::Key_M),
               minimizeWindow, "miniaturize"}}},
    };
}

} // namespace tovrika
