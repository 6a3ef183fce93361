#include "updates/BundleInstaller.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace tovrika {

namespace {

bool refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

struct GzReader {
    gzFile file = nullptr;
    explicit GzReader(const QString& path) : file(gzopen(QFile::encodeName(path).constData(), "rb")) {}
    ~GzReader() {
        if (file) gzclose(file);
    }
    bool read(char* out, qint64 n) {
        while (n > 0) {
            const int chunk = int(std::min<qint64>(n, 1 << 20));
            const int got = gzread(file, out, unsigned(chunk));
            if (got <= 0) return false;
            out += got;
            n -= got;
        }
        return true;
    }
    bool skip(qint64 n) {
        char buf[8192];
        while (n > 0) {
            const qint64 c = std::min<qint64>(n, sizeof buf);
            if (!read(buf, c)) return false;
            n -= c;
        }
        return true;
    }
};

std::optional<qint64> octal(const char* field, int width) {
    // Base-256 sizes only appear past 8 GiB, far over any limit.
    if (static_cast<unsigned char>(field[0]) & 0x80) return std::nullopt;
    qint64 v = 0;
    int i = 0;
    while (i < width && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (v > (std::numeric_limits<qint64>::max() >> 3)) return std::nullopt;
        v = v * 8 + (field[i] - '0');
    }
    return v;
}

QByteArray cString(const char* field, int width) {
    return QByteArray(field, int(qstrnlen(field, uint(width))));
}

qint64 padded(qint64 size) {
    return (size + 511) / 512 * 512;
}

// The path's pieces without "." and empty pieces; nullopt for absolute paths and "..".
std::optional<QStringList> safePieces(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return std::nullopt;
    QStringList out;
    for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) return std::nullopt;
        out.append(p);
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// The archive's links, made once every file and folder is in place. Each is followed as the
// system follows it, through the others, and must end under the top folder; a folder it passes
// through must be in the tree. Each link is walked once, so the work stays in proportion to the
// archive.
class LinkTree {
public:
    explicit LinkTree(QByteArray root) : root_(std::move(root)) {}

    bool contains(const QString& rel) const { return targets_.contains(rel); }
    void add(const QString& rel, const QString& target) {
        targets_.insert(rel, target);
        order_.append(rel);
    }
    const QStringList& order() const { return order_; }
    const QString& target(const QString& rel) const { return *targets_.constFind(rel); }

    // Where the link at `rel` leads, as pieces from the top folder; nullopt when it leaves it,
    // passes through something that is no folder, or goes round or through too many links, and
    // `fault()` then says which.
    std::optional<QStringList> resolve(const QString& rel) {
        int hops = 0;
        fault_ = QStringLiteral("a link out of the folder: ");
        // Opening the link follows the link itself first.
        return resolve(rel, BundleInstaller::maxLinkHops - 1, hops);
    }
    const QString& fault() const { return fault_; }

private:
    // `hopsLeft` is how many links the walk may pass through after `rel`; `hops` says how many it did.
    std::optional<QStringList> resolve(const QString& rel, int hopsLeft, int& hops) {
        if (const auto it = done_.constFind(rel); it != done_.cend()) {
            if (it->second > hopsLeft) return tooMany();
            hops = it->second;
            return it->first;
        }
        if (hopsLeft < 0 || walking_.contains(rel)) return tooMany();
        walking_.insert(rel);
        QStringList at = rel.split(QLatin1Char('/'));
        at.removeLast();
        // `here` is `at` joined, kept step by step so that each piece costs its own length.
        QString here = at.join(QLatin1Char('/'));
        const QStringList pieces = targets_.value(rel).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        int used = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString& p = pieces[i];
            if (p == QLatin1String(".")) continue;
            if (p == QLatin1String("..")) {
                if (at.size() <= 1) return std::nullopt;
                here.chop(at.takeLast().size() + 1);
                continue;
            }
            at.append(p);
            here += QLatin1Char('/') + p;
            if (targets_.contains(here)) {
                int inner = 0;
                const auto through = resolve(here, hopsLeft - used - 1, inner);
                if (!through) return std::nullopt;
                used += inner + 1;
                at = *through;
                here = at.join(QLatin1Char('/'));
                continue;
            }
            struct stat st {};
            const bool last = i + 1 == pieces.size();
            if (!last && (lstat((root_ + '/' + QFile::encodeName(here)).constData(), &st) != 0 ||
                          !S_ISDIR(st.st_mode))) {
                fault_ = QStringLiteral("a link through something that is no folder: ");
                return std::nullopt;
            }
        }
        walking_.remove(rel);
        hops = used;
        done_.insert(rel, {at, used});
        return at;
    }

    std::optional<QStringList> tooMany() {
        fault_ = QStringLiteral("a link that goes round or through more than %1 links: ")
                     .arg(BundleInstaller::maxLinkHops);
        return std::nullopt;
    }

    QByteArray root_;
    QString fault_;
    QHash<QString, QString> targets_;
    QStringList order_;
    QSet<QString> walking_;
    QHash<QString, std::pair<QStringList, int>> done_;
};

// A name or link target the system would refuse to make: kept no longer than its path limit.
bool overPathLimit(qsizetype bytes) {
    return bytes >= PATH_MAX;
}

// Reads the records of a pax header ("<len> key=value\n"). False when a path or link target is
// longer than the system's path limit.
bool readPax(const QByteArray& data, QString* path, QString* link) {
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype space = data.indexOf(' ', pos);
        if (space < 0) return true;
        bool ok = false;
        const qsizetype len = data.mid(pos, space - pos).toLongLong(&ok);
        if (!ok || len <= 0 || pos + len > data.size()) return true;
        const QByteArrayView record(data.constData() + space + 1, pos + len - space - 2);
        const qsizetype eq = record.indexOf('=');
        if (eq > 0) {
            const QByteArrayView key = record.first(eq);
            const QByteArrayView value = record.sliced(eq + 1);
            if ((key == "path" || key == "linkpath") && overPathLimit(value.size())) return false;
            if (key == "path")
                *path = QString::fromUtf8(value);
            else if (key == "linkpath")
                *link = QString::fromUtf8(value);
        }
        pos += len;
    }
    return true;
}

int spawn(const QString& program, int confirmFd) {
    const QByteArray exe = QFile::encodeName(program);
    const QByteArray fdText = QByteArray::number(confirmFd);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: its own session, so it outlives the watcher.
    setsid();
    if (confirmFd >= 0) {
        fcntl(confirmFd, F_SETFD, 0);
        setenv(BundleInstaller::confirmFdVariable, fdText.constData(), 1);
    } else {
        unsetenv(BundleInstaller::confirmFdVariable);
    }
    char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
    execv(exe.constData(), argv);
    _exit(127);
}

// The header's checksum, counted with its own field as spaces.
bool checksumMatches(const char* h) {
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? unsigned(' ') : static_cast<unsigned char>(h[i]);
    const auto stored = octal(h + 148, 8);
    return stored && *stored == qint64(sum);
}

// The entry's name from the header itself, with the ustar prefix.
QString headerName(const char* h) {
    QString name = QString::fromUtf8(cString(h, 100));
    if (std::memcmp(h + 257, "ustar", 5) == 0 && h[345])
        name = QString::fromUtf8(cString(h + 345, 155)) + QLatin1Char('/') + name;
    return name;
}

// Reads a header that names the next entry or its link target (GNU long names, pax).
bool readExtendedHeader(GzReader& in, char type, qint64 size, QString* longName, QString* longLink,
                        QString* why) {
    if (size > 1 << 20) return refuse(why, QStringLiteral("an oversized extended header"));
    QByteArray data(padded(size), '\0');
    if (!in.read(data.data(), data.size())) return refuse(why, QStringLiteral("the archive ends early"));
    data.truncate(size);
    const QByteArray text = cString(data.constData(), int(data.size()));
    if ((type == 'L' || type == 'K') && overPathLimit(text.size()))
        return refuse(why, QStringLiteral("a name longer than the system's path limit"));
    if (type == 'L')
        *longName = QString::fromUtf8(text);
    else if (type == 'K')
        *longLink = QString::fromUtf8(text);
    else if (type == 'x' && !readPax(data, longName, longLink))
        return refuse(why, QStringLiteral("a name longer than the system's path limit"));
    return true;
}

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Writes one regular file of `size` bytes to the new path `path`.
bool writeEntryFile(GzReader& in, const QByteArray& path, qint64 size, qint64 mode, const QString& rel,
                    QString* why, const std::atomic<bool>* stop) {
    // Set-id bits and write access for others never survive.
    const int fd =
        open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode & 0755));
    if (fd < 0) return refuse(why, QStringLiteral("cannot write ") + rel);
    qint64 left = size;
    char buf[65536];
    bool ok = true;
    while (ok && left > 0) {
        if (stopped(stop)) {
            ::close(fd);
            return refuse(why, QStringLiteral("stopped"));
        }
        const qint64 c = std::min<qint64>(left, sizeof buf);
        ok = in.read(buf, c) && ::write(fd, buf, size_t(c)) == c;
        left -= c;
    }
    ::close(fd);
    if (!ok || !in.skip(padded(size) - size)) return refuse(why, QStringLiteral("cannot unpack ") + rel);
    return true;
}

} // namespace

bool BundleInstaller::isArchive(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.peek(2) == QByteArrayLiteral("\x1f\x8b");
}

// The links go last, each followed through the others to a place inside the folder first.
static bool makeLinks(LinkTree& links, const QByteArray& root, QString* why, const std::atomic<bool>* stop) {
    for (const QString& rel : links.order()) {
        if (stopped(stop)) return refuse(why, QStringLiteral("stopped"));
        if (!links.resolve(rel)) return refuse(why, links.fault() + rel);
    }
    for (const QString& rel : links.order()) {
        const QByteArray path = root + '/' + QFile::encodeName(rel);
        if (symlink(QFile::encodeName(links.target(rel)).constData(), path.constData()) != 0)
            return refuse(why, QStringLiteral("cannot make the link ") + rel);
    }
    return true;
}

bool BundleInstaller::unpack(const QString& archive, const QString& target, const QString& topName,
                             QString* why, const std::atomic<bool>* stop) {
    GzReader in(archive);
    if (!in.file) return refuse(why, QStringLiteral("cannot open the archive"));
    const QByteArray root = QFile::encodeName(target);
    LinkTree links(root);
    QString longName, longLink;
    qint64 total = 0;
    bool sawTop = false;
    for (int entries = 0;; ++entries) {
        if (stopped(stop)) return refuse(why, QStringLiteral("stopped"));
        if (entries > maxEntries) return refuse(why, QStringLiteral("too many entries"));
        char h[512];
        if (!in.read(h, 512)) return refuse(why, QStringLiteral("the archive ends early"));
        if (std::all_of(h, h + 512, [](char c) { return c == 0; })) break;
        if (!checksumMatches(h)) return refuse(why, QStringLiteral("a damaged header"));
        const auto size = octal(h + 124, 12);
        if (!size || *size > maxUnpackedBytes) return refuse(why, QStringLiteral("an entry too large"));
        const char type = h[156];
        // Headers that describe the next entry.
        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            if (!readExtendedHeader(in, type, *size, &longName, &longLink, why)) return false;
            continue;
        }
        const QString name = longName.isEmpty() ? headerName(h) : longName;
        const QString link = longLink.isEmpty() ? QString::fromUtf8(cString(h + 157, 100)) : longLink;
        longName.clear();
        longLink.clear();
        // The system stops a name at its first NUL byte: what was checked would not be what is made.
        if (name.contains(QChar(0)) || link.contains(QChar(0)))
            return refuse(why, QStringLiteral("a name with a NUL byte"));
        const auto pieces = safePieces(name);
        if (!pieces) return refuse(why, QStringLiteral("an entry outside the folder: ") + name);
        if (pieces->first() != topName)
            return refuse(why, QStringLiteral("an entry outside ") + topName + QStringLiteral(": ") + name);
        if (pieces->size() > maxDepth)
            return refuse(why, QStringLiteral("a path deeper than %1 folders").arg(maxDepth));
        QString rel = pieces->first();
        for (qsizetype i = 1; i < pieces->size(); ++i) {
            if (links.contains(rel)) return refuse(why, QStringLiteral("an entry through a link: ") + name);
            rel += QLatin1Char('/') + pieces->at(i);
        }
        if (links.contains(rel)) return refuse(why, QStringLiteral("an entry where a link is: ") + rel);
        const QByteArray path = root + '/' + QFile::encodeName(rel);
        total += *size;
        if (total > maxUnpackedBytes) return refuse(why, QStringLiteral("the archive unpacks too large"));
        const auto mode = octal(h + 100, 8).value_or(0644);
        if (type == '5') {
            struct stat st {};
            if (mkdir(path.constData(), 0755) != 0 &&
                !(errno == EEXIST && lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)))
                return refuse(why, QStringLiteral("cannot make the folder ") + rel);
            if (pieces->size() == 1) sawTop = true;
            if (!in.skip(padded(*size))) return refuse(why, QStringLiteral("the archive ends early"));
        } else if (type == '0' || type == '\0' || type == '7' || type == '2') {
            if (pieces->size() == 1) return refuse(why, QStringLiteral("the top entry is not a folder"));
            // No links exist yet, so the folders are made where the names say.
            QDir().mkpath(QFile::decodeName(root) + QLatin1Char('/') +
                          pieces->mid(0, pieces->size() - 1).join('/'));
            if (type != '2') {
                if (!writeEntryFile(in, path, *size, mode, rel, why, stop)) return false;
                continue;
            }
            if (link.isEmpty() || link.startsWith(QLatin1Char('/')))
                return refuse(why, QStringLiteral("a link out of the folder: ") + rel);
            links.add(rel, link);
            if (!in.skip(padded(*size))) return refuse(why, QStringLiteral("the archive ends early"));
        } else {
            return refuse(why, QStringLiteral("an entry that is no file, folder or link: ") + rel);
        }
    }
    if (!sawTop && !QFileInfo(QFile::decodeName(root) + QLatin1Char('/') + topName).isDir())
        return refuse(why, QStringLiteral("no ") + topName + QStringLiteral(" in the archive"));
    return makeLinks(links, root, why, stop);
}

QString BundleInstaller::executablePath(const QString& bundlePath) {
    QString name = QFileInfo(bundlePath).completeBaseName();
    if (auto info = platform::PropertyList::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"))) {
        const QVariant exe = info->toMap().value(QStringLiteral("CFBundleExecutable"));
        if (exe.typeId() == QMetaType::QString && !exe.toString().isEmpty() && !exe.toString().contains('/'))
            name = exe.toString();
    }
    return bundlePath + QStringLiteral("/Contents/MacOS/") + name;
}

std::optional<QString> BundleInstaller::prepare(const QString& archive, const QString& bundlePath,
                                                const QString& version, QString* why,
                                                const std::atomic<bool>* stop) {
    const QFileInfo bundle(bundlePath);
    QTemporaryDir staging(bundle.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!staging.isValid()) {
        refuse(why, QStringLiteral("cannot make a folder beside ") + bundlePath);
        return std::nullopt;
    }
    const QString top = bundle.fileName();
    if (!unpack(archive, staging.path(), top, why, stop)) return std::nullopt;
    const QString staged = staging.path() + QLatin1Char('/') + top;
    // Read whole, so it must be a file of the bundle of a plausible size.
    const QFileInfo plist(staged + QStringLiteral("/Contents/Info.plist"));
    const QString plistPath = plist.canonicalFilePath();
    if (!plistPath.startsWith(QFileInfo(staged).canonicalFilePath() + QLatin1Char('/')) ||
        !QFileInfo(plistPath).isFile() || QFileInfo(plistPath).size() > maxInfoBytes) {
        refuse(why, QStringLiteral("the archive holds no usable Info.plist"));
        return std::nullopt;
    }
    const auto info = platform::PropertyList::readFile(plistPath);
    const QVariant v = info ? info->toMap().value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
    if (v.typeId() != QMetaType::QString || v.toString() != version) {
        refuse(why, QStringLiteral("the archive does not hold version ") + version);
        return std::nullopt;
    }
    const QFileInfo exe(executablePath(staged));
    if (!exe.isFile() || exe.isSymLink() || !exe.isExecutable()) {
        refuse(why, QStringLiteral("the archive holds no executable ") + exe.fileName());
        return std::nullopt;
    }
    staging.setAutoRemove(false);
    return staged;
}

bool BundleInstaller::swap(const QString& staged, const QString& bundlePath, QString* why) {
    const QString stagingDir = QFileInfo(staged).absolutePath();
    const QByteArray cur = QFile::encodeName(bundlePath), old = QFile::encodeName(oldPath(bundlePath));
    QDir(oldPath(bundlePath)).removeRecursively(); // a leftover of an earlier update
    if (::rename(cur.constData(), old.constData()) != 0) {
        QDir(stagingDir).removeRecursively();
        return refuse(why, QStringLiteral("cannot move the running bundle aside: ") +
                               QString::fromLocal8Bit(strerror(errno)));
    }
    if (::rename(QFile::encodeName(staged).constData(), cur.constData()) != 0) {
        const QString error = QString::fromLocal8Bit(strerror(errno));
        ::rename(old.constData(), cur.constData());
        QDir(stagingDir).removeRecursively();
        return refuse(why, QStringLiteral("cannot move the new bundle in: ") + error);
    }
    QDir(stagingDir).removeRecursively();
    return true;
}

bool BundleInstaller::rollBack(const QString& bundlePath, QString* why) {
    const QString failed = bundlePath + QStringLiteral(".failed");
    QDir(failed).removeRecursively();
    const QByteArray cur = QFile::encodeName(bundlePath);
    if (::rename(cur.constData(), QFile::encodeName(failed).constData()) != 0 && errno != ENOENT)
        return refuse(why, QStringLiteral("cannot move the new bundle aside"));
    if (::rename(QFile::encodeName(oldPath(bundlePath)).constData(), cur.constData()) != 0)
        return refuse(why, QStringLiteral("cannot put the old bundle back"));
    QDir(failed).removeRecursively();
    return true;
}

int BundleInstaller::watch(const QString& bundlePath, double timeoutSeconds, qint64 oldPid) {
    // The suite runs once per session: the new one starts after the old one has quit.
    if (oldPid > 0) {
        const int pidFd = int(syscall(SYS_pidfd_open, pid_t(oldPid), 0));
        if (pidFd >= 0) {
            pollfd p{pidFd, POLLIN, 0};
            while (poll(&p, 1, int(timeoutSeconds * 1000)) < 0 && errno == EINTR) {
            }
            ::close(pidFd);
        }
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 2;
    const pid_t child = spawn(executablePath(bundlePath), fds[1]);
    ::close(fds[1]);
    bool confirmed = false;
    if (child > 0) {
        pollfd p{fds[0], POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, int(timeoutSeconds * 1000));
        } while (ready < 0 && errno == EINTR);
        char c = 0;
        // An early exit closes the pipe without a word.
        confirmed = ready > 0 && ::read(fds[0], &c, 1) == 1 && c == 'k';
    }
    ::close(fds[0]);
    if (confirmed) {
        QDir(oldPath(bundlePath)).removeRecursively();
        platform::log(QStringLiteral("Tovrika update: the new version started; the old one is removed"));
        return 0;
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    QString why;
    if (!rollBack(bundlePath, &why)) {
        platform::log(QStringLiteral("Tovrika update: the new version did not start and ") + why);
        return 1;
    }
    platform::log(QStringLiteral("Tovrika update: the new version did not start; the old one is back"));
    spawn(executablePath(bundlePath), -1);
    return 1;
}

void BundleInstaller::confirmStarted() {
    const QByteArray value = qgetenv(confirmFdVariable);
    if (value.isEmpty()) return;
    qunsetenv(confirmFdVariable);
    bool ok = false;
    const int fd = value.toInt(&ok);
    if (!ok || fd < 0) return;
    if (::write(fd, "k", 1) != 1)
        platform::log(QStringLiteral("Tovrika update: could not confirm the start"));
    ::close(fd);
}

} // namespace tovrika
