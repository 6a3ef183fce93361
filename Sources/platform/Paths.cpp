#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrika::platform {

QString Paths::applicationSupport() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tovrika";
}

QString Paths::applicationData() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QStringList Paths::dataFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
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

QString Paths::music() {
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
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

QString Paths::installedDesktopEntry(const QString& id) {
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
}

QString Paths::trash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data.isEmpty() ? QDir::homePath() + "/.local/share" : data) + "/Trash/files";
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

QString Paths::findExecutable(const QString& program) {
    return QStandardPaths::findExecutable(program);
}

QString Paths::recordings() {
    return documents() + "/Ostrevan Files";
}

QString Paths::ensure(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

namespace {
constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;
const QFileDevice::Permissions privateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// mkdir -p where every folder made here is 0700 (mkdir's mode is cut by the umask, so chmod after).
bool makePrivatePath(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    struct stat st {};
    if (::lstat(native(clean).constData(), &st) == 0) return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivatePath(parent)) return false;
    if (::mkdir(native(clean).constData(), privateFolderMode) != 0) return errno == EEXIST;
    return ::chmod(native(clean).constData(), privateFolderMode) == 0;
}
} // namespace

QString Paths::ensurePrivate(const QString& folder) {
    if (folder.isEmpty() || !makePrivatePath(folder)) return {};
    struct stat st {};
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 07777) != privateFolderMode &&
        ::chmod(native(folder).constData(), privateFolderMode) != 0)
        return {};
    return folder;
}

bool Paths::openPrivate(QFile& file, QIODevice::OpenMode mode) {
    // Created (or narrowed) through a descriptor first, so the mode never depends on the umask;
    // QFile then opens the file by name, which it keeps.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    if (mode & QIODevice::WriteOnly) {
        flags |= O_WRONLY;
        if (!(mode & QIODevice::ExistingOnly)) flags |= O_CREAT;
        if (mode & QIODevice::NewOnly) flags |= O_EXCL;
    } else {
        flags |= O_RDONLY;
    }
    const int fd = ::open(native(file.fileName()).constData(), flags, privateFileMode);
    if (fd < 0) return false;
    struct stat st {};
    const bool narrowed = ::fstat(fd, &st) == 0 &&
                          ((st.st_mode & 07777) == privateFileMode || ::fchmod(fd, privateFileMode) == 0);
    ::close(fd);
    return narrowed && file.open(mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly));
}

bool Paths::writePrivate(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The permissions go on the temporary file before a byte is written; the rename keeps them.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFilePermissions)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int Paths::tightenPrivate(const QString& path) {
    int changed = 0;
    auto tighten = [&changed](const QString& entry) {
        struct stat st {};
        if (::lstat(native(entry).constData(), &st) != 0 || st.st_uid != ::geteuid()) return;
        mode_t wanted = 0;
        if (S_ISDIR(st.st_mode))
            wanted = privateFolderMode;
        else if (S_ISREG(st.st_mode))
            wanted = privateFileMode;
        else
            return; // links, sockets, pipes
        if ((st.st_mode & 07777) != wanted && ::chmod(native(entry).constData(), wanted) == 0) ++changed;
    };
    tighten(path);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return changed;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tighten(it.next());
    return changed;
}

QStringList Paths::privateStores() {
    return {applicationSupport() + "/Clipboard", preferences(), recordings(), caches() + "/tovrika-zoom.log"};
}

} // namespace tovrika::platform
