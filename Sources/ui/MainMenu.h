#pragma once
// The application's main menu. X11 has no application-wide menu bar, so the role's delegate
// describes its menus once and each of the role's windows shows them in a menu bar of its own;
// a shortcut then works in whichever of those windows is active. The program makes one and hands
// it to the delegate that installs the menus and to the windows that show them.
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace tovrika {

namespace platform {
class ApplicationHost;
}

class MainMenu {
public:
    MainMenu() = default;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // A command acts on the window whose menu bar ran it.
    using Command = std::function<void(QWidget* window)>;
    struct Item {
        QString title; // shown as written (an "&" is no mnemonic mark)
        QKeySequence keys;
        Command command; // none: a separator
        QString name;    // the action's object name
    };
    struct Menu {
        QString title; // empty for the application menu
        QString name;  // the menu's object name
        QList<Item> items;
    };
    using Menus = QList<Menu>;

    // The role's menus; the windows that already show menus show these from now on.
    void install(Menus menus);
    Menus installed() const { return menus_; }
    // Gives the window a menu bar of its own with the installed menus and answers it; with none
    // installed yet the window gets its bar when they are. A window's bar replaces its earlier one.
    QMenuBar* attach(QWidget* window);

    static Item separator() { return {}; }
    // The standard commands.
    static void closeWindow(QWidget* window);
    static void minimizeWindow(QWidget* window);
    // Hides the application's windows (not its panels, which take no focus, nor its pop-ups);
    // showAll() brings back those it hid.
    void hideApplication();
    void showAll();
    // An edit command for the focused widget (the slot of a text field: "copy", "undo", ...), or for
    // the widget whose focus proxy it is when it has no such slot (a web view).
    static Command toFocus(const char* slot);
    // The menus of a menu-bar application named `appName`: application (Hide, Quit), Edit and
    // Window, their titles translated in this menu's own context. Hide hides through this menu; Quit
    // ends `application`. Both outlive the menus.
    Menus standardMenus(const QString& appName, platform::ApplicationHost& application);

private:
    Menus menus_;
    bool installed_ = false;
    QList<QPointer<QWidget>> windows_; // those showing the menus
    QList<QPointer<QWidget>> hidden_;  // those the last Hide hid
};

} // namespace tovrika
