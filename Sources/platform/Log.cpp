#include "platform/Log.h"
#include "platform/Services.h"

#include <QSet>
#include <cstdio>
#include <mutex>

namespace tovrika::platform {

namespace {
struct LoggedOnce {
    std::mutex mutex;
    QSet<QString> keys;
};
} // namespace

void log(const QString& line) {
    if (auto* l = services().find<Log>()) {
        l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void logOnce(const QString& key, const QString& line) {
    auto& once = processWide<LoggedOnce>();
    {
        std::lock_guard lock(once.mutex);
        if (once.keys.contains(key)) return;
        once.keys.insert(key);
    }
    log(line);
}

void forgetLoggedOnce(const QString& key) {
    auto& once = processWide<LoggedOnce>();
    std::lock_guard lock(once.mutex);
    once.keys.remove(key);
}

} // namespace tovrika::platform
