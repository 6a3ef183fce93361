#include "capture/RecordingsTree.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>

namespace tovrika {

QString RecordingsTree::stamp(const QDateTime& when) {
    return QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString RecordingsTree::folder(const char* sub) {
    return platform::Paths::documents() + "/" + QString::fromUtf8(sub);
}

std::optional<QString> RecordingsTree::claimFile(const char* sub, const QString& prefix,
                                                 const QString& suffix, const QDateTime& when,
                                                 QString* error) {
    return claimFileIn(folder(sub), prefix, suffix, when, error);
}

std::optional<QString> RecordingsTree::claimFileIn(const QString& dir, const QString& prefix,
                                                   const QString& suffix, const QDateTime& when,
                                                   QString* error) {
    const QString tree = platform::Paths::recordings();
    if (QDir::cleanPath(dir).startsWith(QDir::cleanPath(tree) + "/")) {
        // Recordings are the user's own: the tree is owner-only.
        platform::Paths::ensurePrivate(tree);
        // A folder the user linked elsewhere is still used as it is.
        if (platform::Paths::ensurePrivate(dir).isEmpty() && !QFileInfo(dir).isDir()) {
            if (error) *error = "cannot create " + dir;
            return std::nullopt;
        }
    } else if (!QDir().mkpath(dir)) {
        if (error) *error = "cannot create " + dir;
        return std::nullopt;
    }
    const QString base = dir + "/" + prefix + " " + stamp(when);
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            n == 1 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        QFile file(path);
        if (platform::Paths::openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        if (errno != EEXIST) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        }
    }
    if (error) *error = "too many files named " + base;
    return std::nullopt;
}

} // namespace tovrika
