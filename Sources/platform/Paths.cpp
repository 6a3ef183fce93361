#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace tovrika::platform {

QString Paths::applicationSupport() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tovrika";
}

QString Paths::documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Paths::preferences() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tovrika/Preferences";
}

QString Paths::temporary() {
    return QDir::tempPath();
}

QString Paths::home() {
    return QDir::homePath();
}

QString Paths::ensure(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

} // namespace tovrika::platform
