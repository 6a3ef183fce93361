#pragma once
#include "calculator/window/CalculatorLauncher.h"

#include <QString>
#include <optional>

namespace tovrika {

// The calculator launcher of the full suite: the stand-alone calculator application when it is
// installed, the calculator windows of this process otherwise.
class CalculatorWindowLauncher : public CalculatorLauncher {
public:
    void openOrFocus() override;

    // Where the stand-alone calculator application is installed: next to the running bundle,
    // then in /Applications.
    static std::optional<QString> calculatorAppURL();
};

} // namespace tovrika
