#pragma once
namespace tovrika {

class ModeBuilderTable;

// Adds the builder of the colour mode.
void registerColorModes(ModeBuilderTable& table);

} // namespace tovrika
