#include "taskbar/TaskbarLog.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tovrika {

QString TaskbarDebugLog::debugLogPath() {
    return platform::Paths::caches() + QStringLiteral("/tovrika-zoom.log");
}

void TaskbarDebugLog::zlog(const platform::Scheduler& clock, const QString& message) {
    // Per user and private: never a fixed name in a shared folder another account could plant.
    const QString folder = platform::Paths::caches();
    if (!QDir().mkpath(folder)) return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(debugLogPath());
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    if (!existed) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDateTime now = clock.currentDateTime();
    const QString stamp =
        now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    file.write((stamp + ' ' + message + '\n').toUtf8());
}

} // namespace tovrika
