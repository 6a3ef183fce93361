#pragma once
// The console's plot images, formatting, paper and link handling: the plot providers of the
// formula blocks, installed where the console mode registers (installing again replaces the same
// functions), and the panel's hooks, handed to the console mode.
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace tovrika {

class ConsoleController;
struct ConsolePanelHooks;

void installConsoleModules();
// The panel's formatting, paper, graph-theme and link hooks.
ConsolePanelHooks consoleModuleHooks();

// The font chooser of the "Fonts…" button: the chosen font, or none when cancelled. A modal font
// dialog unless replaced (tests replace it).
std::function<std::optional<QFont>(QWidget* parent, const QFont& current)>& consoleFontPicker();

namespace consolemodules {
// The paper of the stored setting applied to the document view; the images are then drawn for
// the paper's appearance.
void applyDocumentPaper(ConsoleController& console);
void refreshButtons(ConsoleController& console);
} // namespace consolemodules

} // namespace tovrika
