#pragma once
// The console's plot images, formatting, paper and link handling: the plot providers of the
// formula blocks and the panel's hooks, both handed to the console mode where it registers.
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace tovrika {

class ConsoleController;

namespace platform {
class Defaults;
} // namespace platform
struct ConsolePanelHooks;
struct ConsolePlotImages;

// The function and special plot images.
ConsolePlotImages consoleModulePlots(const platform::Defaults& defaults);
// The panel's formatting, paper, graph-theme and link hooks.
ConsolePanelHooks consoleModuleHooks();

namespace consolemodules {
// The paper of the stored setting applied to the document view; the images are then drawn for
// the paper's appearance.
void applyDocumentPaper(ConsoleController& console);
void refreshButtons(ConsoleController& console);
} // namespace consolemodules

} // namespace tovrika
