#pragma once
// What a calculator window asks of the program around it, handed to CalculatorWindows by the
// program; the graph opener is optional and a window does without it.
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovrika {

class MainMenu;

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
class DistributedNotifications;
class Scheduler;
class Screens;
class SessionInstances;
class Workspace;
} // namespace platform

// The platform services the calculator windows and their parts use, handed in by the program.
struct CalculatorServices {
    platform::Defaults& defaults;
    platform::Scheduler& scheduler;
    platform::ApplicationHost& app;
    platform::Screens& screens;
    platform::Workspace& workspace;
    // The role's menus, shown in each window's menu bar.
    MainMenu& mainMenu;
    // Announces changes of the system's appearance; none leaves the windows as they opened.
    platform::DistributedNotifications* notifications = nullptr;
    // Where the program is installed and what it is called; none: the calculator's own name.
    const platform::Bundle* bundle = nullptr;
    // The session's named instances; none: every start runs on its own.
    platform::SessionInstances* instances = nullptr;
};

// Function-graph windows, for the keypad's graph key and the console's plot links.
class GraphWindowOpener {
public:
    virtual ~GraphWindowOpener() = default;
    // Opens a new graph window plotting this expression in x.
    virtual void openGraphWindow(const QString& expression) = 0;
};

// The calculator windows' modal panels, replaceable so tests answer them.
struct CalculatorDialogs {
    std::function<QString(QWidget* parent, const QString& proposedName, const QString& message)> saveFile;
    std::function<QString(QWidget* parent)> openFile;
    // 0 replace, 1 add, anything else cancel.
    std::function<int(QWidget* parent)> replaceOrAdd;
    std::function<void(QWidget* parent, const QString& message)> warn;
    std::function<void()> beep;
    // The console's "Fonts…" chooser: the chosen font, or none when cancelled.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> chooseFont;

    // The system's file panels, message boxes and beep.
    static CalculatorDialogs system();
};

class CalculatorWindowController;
class ModeBuilderTable;
class Settings;

// What a window asks of the list of windows it belongs to (CalculatorWindows).
class CalculatorWindowHost {
public:
    virtual ~CalculatorWindowHost() = default;
    virtual Settings& settings() const = 0;
    virtual const CalculatorServices& platformServices() const = 0;
    virtual const ModeBuilderTable& modes() const = 0;
    virtual GraphWindowOpener* graphs() const = 0;
    virtual CalculatorDialogs& dialogs() = 0;
    // Choosing a theme in one window reskins them all.
    virtual void reskinAll() = 0;
    virtual CalculatorWindowController* openNew() = 0;
    // A window leaving the list as it closes; true when it was in the list.
    virtual bool forget(CalculatorWindowController* controller) = 0;
};

} // namespace tovrika
