// Test helper: the history side of one calculator window in a process of its own. It makes
// <count> calculations tagged <tag> and stores the window's history after each one, as the window
// does, into the preferences folder <folder>.
#include "calculator/window/CalculationHistory.h"
#include "platform/linux/FileDefaults.h"

#include <QCoreApplication>
#include <QStringList>

using namespace tovrika;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    platform::linux_backend::FileDefaults defaults(args[1], QStringLiteral("com.kolbar.ostrevan-calculator"));
    const int count = args[3].toInt();
    QList<HistoryEntry> window = CalculationHistory::load(defaults);
    for (int i = 0; i < count; ++i) {
        const QList<HistoryEntry> before = window;
        window.prepend({args[2] + QString::number(i), QString::number(i)});
        CalculationHistory::store(defaults, before, window);
    }
    return 0;
}
