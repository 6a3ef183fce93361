#pragma once
#include <memory>

namespace tovrika {

class ModeBuilderTable;
struct ColorDialogs;

// Adds the builder of the colour mode, whose windows ask through these dialogs (the standard
// modal ones when none).
void registerColorModes(ModeBuilderTable& table, std::shared_ptr<const ColorDialogs> dialogs = {});

} // namespace tovrika
