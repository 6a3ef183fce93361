#pragma once
// The calculator window's document tool modes: the XML/JSON viewer, matrices and the shell.
#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace tovrika {

class ModeBuilderTable;
class CalculatorWindowController;

struct ToolDialogs;
class WebContent;

namespace platform {
class Pasteboard;
class Processes;
} // namespace platform

// What the tool modes use beyond the calculator windows' services: the viewer's copy and the
// shell's commands.
struct ToolServices {
    platform::Pasteboard& pasteboard;
    platform::Processes& processes;
};

// The modes' panels are the ones given here; they must outlive the table.
void registerToolModes(ModeBuilderTable& table, ToolDialogs& dialogs, ToolServices services);
// The Table mode: the spreadsheet page, built by the web views' plugin with `dialogs` as its
// panels. The plugin is asked for at the mode's first build, so a calculator that never shows the
// page never loads it.
void registerSpreadsheetPage(ModeBuilderTable& table, ToolDialogs& dialogs,
                             std::function<WebContent*()> webContent);

// The panels these modes open, replaceable so tests answer them. An empty path means cancelled.
struct ToolDialogs {
    std::function<QString(QWidget* parent, const QString& title)> openFile;
    std::function<QString(QWidget* parent, const QString& proposedName)> saveFile;
    std::function<QString(QWidget* parent, const QString& start)> chooseDirectory;
    std::function<void(QWidget* parent, const QString& message)> warn;
    // The system's file panels and message box.
    static ToolDialogs system();
};

// The editor background of the calculator's text areas, under the widget's appearance.
QColor calcEditorBackground(const QWidget* widget);

} // namespace tovrika
