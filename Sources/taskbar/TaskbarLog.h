#pragma once
// The bar's debug log: one line "date message" in the user's cache folder.
#include <QString>

namespace tovrika {

namespace platform {
class Scheduler;
}

struct TaskbarDebugLog {
    // Stamped with the scheduler's clock.
    static void zlog(const platform::Scheduler& clock, const QString& message);
    static QString debugLogPath();
};

} // namespace tovrika
