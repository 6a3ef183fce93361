#pragma once
#include <QString>

namespace tovrika {

class ModeBuilderTable;

// Adds the builders of the console, shell, table, viewer and matrix modes. The consoles save into
// a store in `consoleStoreFolder` (ConsoleStore::defaultFolder() for the program), or into the
// defaults alone without one.
void registerConsoleModes(ModeBuilderTable& table, const QString& consoleStoreFolder = {});

} // namespace tovrika
