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

QString Paths::desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString Paths::downloads() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString Paths::pictures() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString Paths::movies() {
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString Paths::caches() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Tovrika";
}

QString Paths::runtime() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return (base.isEmpty() ? caches() + "/run" : base + "/Tovrika");
}

QString Paths::userApplications() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
}

QString Paths::autostart() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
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
