#include "calculator/color/ColorModes.h"
#include "calculator/window/ModeBuilderTable.h"

namespace tovrika {

// The colour mode is not built yet; until it is, its windows show the table's empty body.
void registerColorModes(ModeBuilderTable&) {}

} // namespace tovrika
