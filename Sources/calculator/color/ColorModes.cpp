#include "calculator/color/ColorModes.h"
#include "calculator/color/ColorModeBody.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"

namespace tovrika {

void registerColorModes(ModeBuilderTable& table) {
    ModeBuilder color;
    color.build = [](CalculatorWindowController& window, QWidget* body) {
        ColorMode::of(window).buildColorBody(body);
    };
    table.add(CalcMode::color, std::move(color));
}

} // namespace tovrika
