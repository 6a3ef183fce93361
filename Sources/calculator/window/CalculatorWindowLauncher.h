#pragma once
#include "api/CalculatorLauncher.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

class CalculatorWindows;
namespace platform {
class Bundle;
}

// The calculator launcher of the full suite: the stand-alone calculator application when it is
// installed, the calculator windows of this process otherwise.
class CalculatorWindowLauncher : public CalculatorLauncher {
public:
    explicit CalculatorWindowLauncher(CalculatorWindows& windows) : windows_(windows) {}
    void openOrFocus() override;

    // Where the stand-alone calculator application is installed: next to the running bundle,
    // then in /Applications.
    static std::optional<QString> calculatorAppURL(const platform::Bundle* bundle);

    // The argument that hands the tray button's rectangle (Qt global coordinates) to the launched
    // calculator, and its reading (nothing when absent or malformed).
    static QString trayButtonArgument(const QRectF& button);
    static std::optional<QRectF> trayButtonFromArguments(const QStringList& arguments);

private:
    CalculatorWindows& windows_;
};

} // namespace tovrika
