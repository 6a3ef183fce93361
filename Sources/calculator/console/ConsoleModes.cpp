#include "calculator/console/ConsoleModes.h"
#include "calculator/window/ModeBuilderTable.h"

namespace tovrika {

// None of these modes is built yet; until one is, its windows show the table's empty body.
void registerConsoleModes(ModeBuilderTable&) {}

} // namespace tovrika
