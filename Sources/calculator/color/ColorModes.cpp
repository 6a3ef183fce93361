#include "calculator/color/ColorModes.h"
#include "calculator/color/ColorModeBody.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"

namespace tovrika {

void registerColorModes(ModeBuilderTable& table, const ColorModeServices& services,
                        std::shared_ptr<const ColorDialogs> dialogs) {
    if (!dialogs) dialogs = std::make_shared<const ColorDialogs>(ColorDialogs::standard());
    ModeBuilder color;
    color.build = [dialogs, services](CalculatorWindowController& window, CalculatorWindowParts&,
                                      QWidget* body) {
        ColorMode::of(window, dialogs, services).buildColorBody(body);
    };
    table.add(CalcMode::color, std::move(color));
}

} // namespace tovrika
