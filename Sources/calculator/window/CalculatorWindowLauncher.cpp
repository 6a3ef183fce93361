#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/CalculatorWindowController.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QStringList>

namespace tovrika {

std::optional<QString> CalculatorWindowLauncher::calculatorAppURL() {
    QStringList candidates;
    if (auto* bundle = platform::services().find<platform::Bundle>();
        bundle && !bundle->bundlePath().isEmpty())
        candidates << QFileInfo(bundle->bundlePath()).absolutePath() + "/Ostrevan Calculator.app";
    candidates << QStringLiteral("/Applications/Ostrevan Calculator.app");
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return std::nullopt;
}

void CalculatorWindowLauncher::openOrFocus() {
    if (!CalculatorWindowController::standalone) {
        if (auto app = calculatorAppURL()) {
            if (platform::service<platform::Workspace>().openApplication(*app)) return;
            // Opening nothing at all would leave the click unanswered: say so and open one here.
            platform::log("Tovrika calculator: could not launch " + *app +
                          ", opening the calculator in-process");
        }
    }
    CalculatorWindowController::openOrFocus();
}

} // namespace tovrika
