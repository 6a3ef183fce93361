#pragma once
// The bar's debug log: one line "date message" in the user's cache folder.
#include <QString>

namespace tovrika {

struct TaskbarDebugLog {
    static void zlog(const QString& message);
    static QString debugLogPath();
};

} // namespace tovrika
