#include "calculator/console/ConsoleModes.h"
#include "calculator/console/ConsoleModules.h"
#include "calculator/console/ConsolePanel.h"
#include "calculator/window/ModeBuilderTable.h"

namespace tovrika {

// The shell, table, viewer and matrix modes register from the tools folder.
void registerConsoleModes(ModeBuilderTable& table, const platform::Defaults& defaults,
                          const QString& consoleStoreFolder) {
    registerConsoleMode(table, consoleModuleHooks(),
                        std::make_shared<const ConsolePlotImages>(consoleModulePlots(defaults)),
                        consoleStoreFolder);
}

} // namespace tovrika
