// A helper for the settings-store tests: writes `count` keys "<prefix><i>" = i to one domain of a
// preferences folder, each as its own write, as a busy process of the suite would.
// Usage: tovrika_defaults_writer FOLDER DOMAIN PREFIX COUNT
#include "platform/linux/FileDefaults.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER DOMAIN PREFIX COUNT\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString domain = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    tovrika::platform::linux_backend::FileDefaults defaults(folder, domain);
    for (int i = 0; i < count; ++i)
        defaults.setValue(domain, prefix + QString::number(i), i);
    // Nothing may be left unwritten.
    return defaults.hasPendingChanges() ? 1 : 0;
}
