#include "calculator/window/CalculatorWindowLauncher.h"
#include "api/TaskbarControl.h"
#include "calculator/window/CalculatorWindows.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace tovrika {

std::optional<QString> CalculatorWindowLauncher::calculatorAppURL(const platform::Bundle* bundle) {
    QStringList candidates;
    if (bundle && !bundle->bundlePath().isEmpty())
        candidates << QFileInfo(bundle->bundlePath()).absolutePath() + "/Ostrevan Calculator.app";
    candidates << QStringLiteral("/Applications/Ostrevan Calculator.app");
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return std::nullopt;
}

QString CalculatorWindowLauncher::trayButtonArgument(const QRectF& button) {
    return QStringLiteral("--tray-button=%1,%2,%3,%4")
        .arg(button.x())
        .arg(button.y())
        .arg(button.width())
        .arg(button.height());
}

std::optional<QRectF> CalculatorWindowLauncher::trayButtonFromArguments(const QStringList& arguments) {
    static const QString prefix = QStringLiteral("--tray-button=");
    for (const QString& a : arguments) {
        if (!a.startsWith(prefix)) continue;
        const QStringList parts = a.mid(prefix.size()).split(',');
        if (parts.size() != 4) return std::nullopt;
        double v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = parts[i].toDouble(&ok);
            if (!ok || !std::isfinite(v[i])) return std::nullopt;
        }
        if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
        return QRectF(v[0], v[1], v[2], v[3]);
    }
    return std::nullopt;
}

void CalculatorWindowLauncher::openOrFocus() {
    if (!windows_.standalone) {
        if (auto app = calculatorAppURL(windows_.platformServices().bundle)) {
            // The other process cannot see the bar: tell it where the tray's button is.
            QStringList arguments;
            if (TrayButtonLocator* taskbar = windows_.taskbar())
                if (const auto button = taskbar->trayButtonScreenRect(QStringLiteral("shortcut:calculator")))
                    arguments << trayButtonArgument(*button);
            if (windows_.platformServices().workspace.openApplication(*app, arguments)) return;
            // Opening nothing at all would leave the click unanswered: say so and open one here.
            platform::log("Tovrika calculator: could not launch " + *app +
                          ", opening the calculator in-process");
        }
    }
    windows_.openOrFocus();
}

} // namespace tovrika
