#pragma once
#include <memory>

namespace tovrika {

class ModeBuilderTable;
struct ColorDialogs;
struct ColorModeServices;

// Adds the builder of the colour mode, whose windows ask through these dialogs (the standard
// modal ones when none) and copy and sample with these services.
void registerColorModes(ModeBuilderTable& table, const ColorModeServices& services,
                        std::shared_ptr<const ColorDialogs> dialogs = {});

} // namespace tovrika
