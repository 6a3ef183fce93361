#pragma once
namespace tovrika {

class ModeBuilderTable;

// Adds the builders of the console, shell, table, viewer and matrix modes.
void registerConsoleModes(ModeBuilderTable& table);

} // namespace tovrika
