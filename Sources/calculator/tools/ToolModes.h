#pragma once
// The calculator window's document tool modes: the XML/JSON viewer, matrices and the shell.
#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace tovrika {

class ModeBuilderTable;
class CalculatorWindowController;

void registerToolModes(ModeBuilderTable& table);
// The Table mode: the spreadsheet page, built by the web views' plugin, loaded then.
void registerSpreadsheetPage(ModeBuilderTable& table);

// The panels these modes open, replaceable so tests answer them. An empty path means cancelled.
struct ToolDialogs {
    std::function<QString(QWidget* parent, const QString& title)> openFile;
    std::function<QString(QWidget* parent, const QString& proposedName)> saveFile;
    std::function<QString(QWidget* parent, const QString& start)> chooseDirectory;
    std::function<void(QWidget* parent, const QString& message)> warn;
    static ToolDialogs& shared();
};

// The editor background of the calculator's text areas, under the widget's appearance.
QColor calcEditorBackground(const QWidget* widget);

} // namespace tovrika
