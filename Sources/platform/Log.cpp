#include "platform/Log.h"
#include "platform/Services.h"

#include <cstdio>

namespace tovrika::platform {

bool Log::firstTimeFor(const QString& key) {
    std::lock_guard lock(onceMutex_);
    if (loggedOnce_.contains(key)) return false;
    loggedOnce_.insert(key);
    return true;
}

void Log::forget(const QString& key) {
    std::lock_guard lock(onceMutex_);
    loggedOnce_.remove(key);
}

void log(const QString& line) {
    if (auto* l = services().find<Log>()) {
        l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void logOnce(const QString& key, const QString& line) {
    if (auto* l = services().find<Log>()) {
        if (l->firstTimeFor(key)) l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void forgetLoggedOnce(const QString& key) {
    if (auto* l = services().find<Log>()) l->forget(key);
}

} // namespace tovrika::platform
