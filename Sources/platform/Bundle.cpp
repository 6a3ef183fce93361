#include "platform/Bundle.h"

#include <QDir>
#include <QFileInfo>

namespace tovrika::platform {

QString bundlePathForExecutable(const QString& executablePath) {
    // Works on the path text alone: the bundle may not exist on disk (yet).
    const QStringList parts = QDir::cleanPath(QFileInfo(executablePath).absoluteFilePath()).split('/');
    const qsizetype n = parts.size();
    if (n < 4 || parts[n - 2] != "MacOS" || parts[n - 3] != "Contents" || !parts[n - 4].endsWith(".app") ||
        parts[n - 4] == ".app")
        return {};
    return parts.mid(0, n - 3).join('/');
}

} // namespace tovrika::platform
