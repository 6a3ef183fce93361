#pragma once
#include <QString>

namespace tovrika {

class ModeBuilderTable;

namespace platform {
class Defaults;
} // namespace platform

// Adds the builders of the console, shell, table, viewer and matrix modes. The consoles save into
// a store in `consoleStoreFolder` (ConsoleStore::defaultFolder() for the program), or into the
// defaults alone without one. Their plots take the curve colour stored in `defaults`.
void registerConsoleModes(ModeBuilderTable& table, const platform::Defaults& defaults,
                          const QString& consoleStoreFolder = {});

} // namespace tovrika
