// Test helper: the colour memory of one calculator window in a process of its own. It remembers
// <count> colours whose red channel is <red> and whose green channel counts up, into the
// preferences folder <folder>, each through the shared store, as the window does.
#include "calculator/color/ColorMemory.h"
#include "platform/linux/FileDefaults.h"

#include <QCoreApplication>
#include <QStringList>

using namespace tovrika;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    platform::linux_backend::FileDefaults defaults(args[1], QStringLiteral("com.kolbar.ostrevan-calculator"));
    const int red = args[2].toInt(), count = args[3].toInt();
    QStringList window = ColorMemory::load(defaults);
    for (int i = 0; i < count; ++i)
        window = ColorMemory::remember(defaults, Color::rgb(red / 255.0, i / 255.0, 0));
    return window.isEmpty() ? 1 : 0;
}
