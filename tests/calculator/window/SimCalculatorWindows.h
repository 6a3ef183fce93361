#pragma once
// The calculator windows of the simulated world: made on first use from the world's settings and
// mode table, closed and made afresh with the next world.
#include "app/Settings.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Services.h"

#include <memory>

namespace tovrika::test {

inline CalculatorWindows& simCalculatorWindows() {
    return platform::processWide<CalculatorWindows>(
        [] { return std::make_unique<CalculatorWindows>(Settings::shared(), ModeBuilderTable::shared()); });
}

} // namespace tovrika::test
