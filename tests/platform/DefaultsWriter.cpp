// A helper for the settings-store tests: writes `count` keys "<prefix><i>" = i to one domain of a
// preferences folder, each as its own write, as a busy process of the suite would.
// With "keep", the changes are coalesced on a clock that never moves, so they are still pending
// when the program ends; it prints "pending" once they are made.
// Usage: tovrika_defaults_writer FOLDER DOMAIN PREFIX COUNT [keep]
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/VirtualScheduler.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

using tovrika::platform::linux_backend::FileDefaults;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool keep = argc == 6 && QByteArray(argv[5]) == "keep";
    if (argc != 5 && !keep) {
        std::fprintf(stderr, "usage: %s FOLDER DOMAIN PREFIX COUNT [keep]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString domain = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    tovrika::platform::sim::VirtualScheduler scheduler;
    FileDefaults defaults(folder, domain,
                          keep ? FileDefaults::Writes::coalesced : FileDefaults::Writes::immediate,
                          keep ? &scheduler : nullptr);
    for (int i = 0; i < count; ++i)
        defaults.setValue(domain, prefix + QString::number(i), i);
    if (keep) {
        std::printf("pending\n");
        std::fflush(stdout);
        // The store's destructor writes what is pending.
        return defaults.hasPendingChanges() ? 0 : 1;
    }
    // Nothing may be left unwritten.
    return defaults.hasPendingChanges() ? 1 : 0;
}
