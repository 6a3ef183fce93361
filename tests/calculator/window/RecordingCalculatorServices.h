#pragma once
// Recording doubles of the calculator's provider interface and of what a calculator window asks
// of the program around it.
#include "api/CalculatorLauncher.h"
#include "calculator/window/CalculatorWindowServices.h"

#include <QStringList>

namespace tovrika::test {

// For the tests of subsystems that open the calculator.
class RecordingCalculatorLauncher : public CalculatorLauncher {
public:
    void openOrFocus() override { ++opened; }
    int opened = 0;
};

class RecordingGraphWindowOpener : public GraphWindowOpener {
public:
    void openGraphWindow(const QString& expression) override { expressions << expression; }
    QStringList expressions;
};

} // namespace tovrika::test
