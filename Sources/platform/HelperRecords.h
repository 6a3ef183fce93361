#pragma once
#include "platform/Processes.h"

#include <QList>
#include <QString>

namespace tovrika::platform {

// Helper processes a copy of the suite started, written down in this display session's runtime
// folder with their start times. A later start in the same session ends exactly the helpers an
// ended copy left behind; nothing is ever looked for across the machine.
struct HelperRecords {
    HelperRecords() = delete;
    // This session's folder: one file per copy, named by the copy's pid and start time.
    static QString folder();
    // Processes tells this copy's pid and each process's start time; without it (the services
    // gone while the suite ends) nothing is written down or found.
    // Writes down a child of this process; one whose start time cannot be read is not recorded.
    static void add(Processes* processes, qint64 pid);
    static void remove(Processes* processes, qint64 pid);
    // The pids this process has recorded and not removed.
    static QList<qint64> recordedByThisCopy(Processes* processes);
    // The recorded helpers of copies that have ended and that still run as the same process (same
    // pid and start time, same user). The ended copies' records are deleted.
    static QList<ProcessInfo> takeLeftBehind(Processes& processes);
};

} // namespace tovrika::platform
