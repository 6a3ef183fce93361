#include "updates/BundleInstaller.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
#include <vector>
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

// The unpacked tree as the archive made it: a node for each path, found from its folder by name,
// so a path costs its own length however deep it lies. The links are made last, once every file
// and folder is in place: each is followed as the system follows it, through the others, and must
// end under the top folder, passing only through folders of the tree. Each link is followed once.
class EntryTree {
public:
    enum class Kind : quint8 { absent, folder, file, link };
    // The folder unpacked into; the top folder is its only child.
    static constexpr int base = 0;

    EntryTree() { nodes_.push_back({-1, Kind::folder, {}}); }

    int size() const { return int(nodes_.size()); }
    Kind kind(int node) const { return nodes_[std::size_t(node)].kind; }
    // The child of `folder` named `name`, or -1.
    int find(int folder, QByteArrayView name) const {
        return children_.value({folder, QByteArray::fromRawData(name.data(), name.size())}, -1);
    }
    // The child, made with `kind` when it is new; an existing one takes `kind` unless it is absent.
    int add(int folder, const QByteArray& name, Kind kind) {
        int node = find(folder, name);
        if (node < 0) {
            node = size();
            nodes_.push_back({folder, kind, name});
            children_.insert({folder, name}, node);
        } else if (nodes_[std::size_t(node)].kind == Kind::absent) {
            nodes_[std::size_t(node)].kind = kind;
        }
        return node;
    }
    void addLink(int node, QByteArray target) {
        nodes_[std::size_t(node)].kind = Kind::link;
        nodes_[std::size_t(node)].target = int(targets_.size());
        targetBytes_ += target.size();
        targets_.push_back(std::move(target));
        order_.push_back(node);
    }
    qint64 targetBytes() const { return targetBytes_; }
    const std::vector<int>& links() const { return order_; }
    const QByteArray& target(int link) const {
        return targets_[std::size_t(nodes_[std::size_t(link)].target)];
    }
    // The node's path from the folder unpacked into, as the system names it.
    QByteArray path(int node) const {
        QByteArrayList pieces;
        for (; node != base; node = nodes_[std::size_t(node)].parent)
            pieces.prepend(nodes_[std::size_t(node)].name);
        return pieces.join('/');
    }

    // Where the link leads; nullopt when it leaves the top folder, passes through something that
    // is no folder, or goes round or through too many links, and `fault()` then says which.
    std::optional<int> resolve(int link) {
        int hops = 0;
        fault_ = QStringLiteral("a link out of the folder: ");
        // Opening the link follows the link itself first.
        return resolve(link, BundleInstaller::maxLinkHops - 1, hops);
    }
    const QString& fault() const { return fault_; }

private:
    struct Node {
        int parent;
        Kind kind;
        QByteArray name;
        int target = -1;   // links: the index of their target
        int resolved = -1; // links once followed: where they lead
        int hops = 0;      // and through how many links after their own
        bool walking = false;
    };

    // `hopsLeft` is how many links the walk may pass through after `link`; `hops` says how many it did.
    std::optional<int> resolve(int link, int hopsLeft, int& hops) {
        if (const Node& n = nodes_[std::size_t(link)]; n.resolved >= 0) {
            if (n.hops > hopsLeft) return tooMany();
            hops = n.hops;
            return n.resolved;
        }
        if (hopsLeft < 0 || nodes_[std::size_t(link)].walking) return tooMany();
        nodes_[std::size_t(link)].walking = true;
        int at = nodes_[std::size_t(link)].parent;
        const QByteArray way = target(link);
        const auto isSlash = [&](qsizetype i) { return way[i] == '/'; };
        int used = 0;
        for (qsizetype from = 0; from < way.size();) {
            if (isSlash(from)) {
                ++from;
                continue;
            }
            qsizetype to = way.indexOf('/', from);
            if (to < 0) to = way.size();
            const QByteArrayView piece(way.constData() + from, to - from);
            from = to;
            while (from < way.size() && isSlash(from))
                ++from;
            const bool last = from == way.size();
            if (piece == ".") continue;
            if (piece == "..") {
                if (nodes_[std::size_t(at)].parent == base) return std::nullopt;
                at = nodes_[std::size_t(at)].parent;
                continue;
            }
            const int next = find(at, piece);
            if (next >= 0 && kind(next) == Kind::link) {
                int inner = 0;
                const auto through = resolve(next, hopsLeft - used - 1, inner);
                if (!through) return std::nullopt;
                used += inner + 1;
                at = *through;
                continue;
            }
            if (!last && (next < 0 || kind(next) != Kind::folder)) {
                fault_ = QStringLiteral("a link through something that is no folder: ");
                return std::nullopt;
            }
            at = next >= 0 ? next : add(at, piece.toByteArray(), Kind::absent);
        }
        Node& n = nodes_[std::size_t(link)];
        n.walking = false;
        n.resolved = at;
        n.hops = hops = used;
        return at;
    }

    std::optional<int> tooMany() {
        fault_ = QStringLiteral("a link that goes round or through more than %1 links: ")
                     .arg(BundleInstaller::maxLinkHops);
        return std::nullopt;
    }

    std::vector<Node> nodes_;
    QHash<std::pair<int, QByteArray>, int> children_;
    std::vector<QByteArray> targets_;
    std::vector<int> order_;
    qint64 targetBytes_ = 0;
    QString fault_;
};

// A name or link target the system would refuse to make: kept no longer than its path limit.
bool overPathLimit(qsizetype bytes) {
    return bytes >= PATH_MAX;
}

// What extended headers say of the entry after them.
struct NextEntry {
    QString name, link;
    std::optional<qint64> size;
};

// A pax size: decimal digits, no larger than an archive may unpack to.
QString readPaxSize(QByteArrayView value, std::optional<qint64>* size) {
    if (value.isEmpty()) return QStringLiteral("a damaged header");
    qint64 v = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return QStringLiteral("a damaged header");
        if (v > BundleInstaller::maxUnpackedBytes) return QStringLiteral("an entry too large");
        v = v * 10 + (c - '0');
    }
    if (v > BundleInstaller::maxUnpackedBytes) return QStringLiteral("an entry too large");
    *size = v;
    return {};
}

// Reads the records of a pax header ("<len> key=value\n"). Empty, or why the archive is refused.
QString readPax(const QByteArray& data, NextEntry* next) {
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype space = data.indexOf(' ', pos);
        if (space < 0) return {};
        bool ok = false;
        const qsizetype len = data.mid(pos, space - pos).toLongLong(&ok);
        if (!ok || len <= 0 || pos + len > data.size()) return {};
        const QByteArrayView record(data.constData() + space + 1, pos + len - space - 2);
        const qsizetype eq = record.indexOf('=');
        if (eq > 0) {
            const QByteArrayView key = record.first(eq);
            const QByteArrayView value = record.sliced(eq + 1);
            if ((key == "path" || key == "linkpath") && overPathLimit(value.size()))
                return QStringLiteral("a name longer than the system's path limit");
            if (key == "path") {
                next->name = QString::fromUtf8(value);
            } else if (key == "linkpath") {
                next->link = QString::fromUtf8(value);
            } else if (key == "size") {
                if (QString why = readPaxSize(value, &next->size); !why.isEmpty()) return why;
            }
        }
        pos += len;
    }
    return {};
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

// Reads a header that describes the next entry (GNU long names, pax).
bool readExtendedHeader(GzReader& in, char type, qint64 size, NextEntry* next, QString* why) {
    if (size > 1 << 20) return refuse(why, QStringLiteral("an oversized extended header"));
    QByteArray data(padded(size), '\0');
    if (!in.read(data.data(), data.size())) return refuse(why, QStringLiteral("the archive ends early"));
    data.truncate(size);
    const QByteArray text = cString(data.constData(), int(data.size()));
    if ((type == 'L' || type == 'K') && overPathLimit(text.size()))
        return refuse(why, QStringLiteral("a name longer than the system's path limit"));
    if (type == 'L') {
        next->name = QString::fromUtf8(text);
    } else if (type == 'K') {
        next->link = QString::fromUtf8(text);
    } else if (type == 'x') {
        if (const QString fault = readPax(data, next); !fault.isEmpty()) return refuse(why, fault);
    }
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

namespace {

// Reads the archive's entries into the folder, keeping the tree they make; the links go last.
class Unpacker {
public:
    Unpacker(GzReader& in, const QString& target, const QString& topName, QString* why,
             const std::atomic<bool>* stop)
        : in_(in), root_(QFile::encodeName(target)), top_(topName), why_(why), stop_(stop) {}

    bool run() {
        for (int entries = 0;; ++entries) {
            if (stopped(stop_)) return refuse(why_, QStringLiteral("stopped"));
            if (entries > BundleInstaller::maxEntries)
                return refuse(why_, QStringLiteral("too many entries"));
            char h[512];
            if (!in_.read(h, 512)) return refuse(why_, QStringLiteral("the archive ends early"));
            if (std::all_of(h, h + 512, [](char c) { return c == 0; })) break;
            if (!checksumMatches(h)) return refuse(why_, QStringLiteral("a damaged header"));
            const auto size = octal(h + 124, 12);
            if (!size || *size > BundleInstaller::maxUnpackedBytes)
                return refuse(why_, QStringLiteral("an entry too large"));
            const char type = h[156];
            // Headers that describe the next entry.
            if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
                if (!readExtendedHeader(in_, type, *size, &next_, why_)) return false;
                continue;
            }
            if (!entry(h, type, next_.size.value_or(*size))) return false;
        }
        if (!sawTop_ && !QFileInfo(QFile::decodeName(root_) + QLatin1Char('/') + top_).isDir())
            return refuse(why_, QStringLiteral("no ") + top_ + QStringLiteral(" in the archive"));
        return makeLinks();
    }

private:
    using Kind = EntryTree::Kind;

    // One entry of `size` bytes whose header is `h`.
    bool entry(const char* h, char type, qint64 size) {
        const QString name = next_.name.isEmpty() ? headerName(h) : next_.name;
        const QString link = next_.link.isEmpty() ? QString::fromUtf8(cString(h + 157, 100)) : next_.link;
        next_ = {};
        // The system stops a name at its first NUL byte: what was checked would not be what is made.
        if (name.contains(QChar(0)) || link.contains(QChar(0)))
            return refuse(why_, QStringLiteral("a name with a NUL byte"));
        const auto pieces = safePieces(name);
        if (!pieces) return refuse(why_, QStringLiteral("an entry outside the folder: ") + name);
        if (pieces->first() != top_)
            return refuse(why_, QStringLiteral("an entry outside ") + top_ + QStringLiteral(": ") + name);
        if (pieces->size() > BundleInstaller::maxDepth)
            return refuse(why_,
                          QStringLiteral("a path deeper than %1 folders").arg(BundleInstaller::maxDepth));
        QByteArrayList bytes;
        for (const QString& piece : *pieces)
            bytes.append(QFile::encodeName(piece));
        const QString rel = pieces->join(QLatin1Char('/'));
        if (!clearOfLinks(bytes, name, rel)) return false;
        const QByteArray path = root_ + '/' + bytes.join('/');
        total_ += size;
        if (total_ > BundleInstaller::maxUnpackedBytes)
            return refuse(why_, QStringLiteral("the archive unpacks too large"));
        if (type == '5') {
            struct stat st {};
            if (mkdir(path.constData(), 0755) != 0 &&
                !(errno == EEXIST && lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)))
                return refuse(why_, QStringLiteral("cannot make the folder ") + rel);
            if (pieces->size() == 1) sawTop_ = true;
            return record(bytes, Kind::folder) >= 0 && skip(padded(size));
        }
        if (type != '0' && type != '\0' && type != '7' && type != '2')
            return refuse(why_, QStringLiteral("an entry that is no file, folder or link: ") + rel);
        if (pieces->size() == 1) return refuse(why_, QStringLiteral("the top entry is not a folder"));
        // No links exist yet, so the folders are made where the names say.
        QDir().mkpath(QFile::decodeName(root_) + QLatin1Char('/') +
                      pieces->mid(0, pieces->size() - 1).join('/'));
        if (type != '2') {
            const auto mode = octal(h + 100, 8).value_or(0644);
            return writeEntryFile(in_, path, size, mode, rel, why_, stop_) && record(bytes, Kind::file) >= 0;
        }
        return addLink(bytes, link, rel) && skip(padded(size));
    }

    // False, with the reason, when a piece on the way to the entry is a link (the system would
    // follow it) or the entry would take a link's place.
    bool clearOfLinks(const QByteArrayList& pieces, const QString& name, const QString& rel) {
        int node = EntryTree::base;
        for (qsizetype i = 0; i < pieces.size() && node >= 0; ++i) {
            node = tree_.find(node, pieces[i]);
            if (node < 0 || tree_.kind(node) != Kind::link) continue;
            return i + 1 < pieces.size() ? refuse(why_, QStringLiteral("an entry through a link: ") + name)
                                         : refuse(why_, QStringLiteral("an entry where a link is: ") + rel);
        }
        return true;
    }

    // The entry's node, its folders on the way made folders; -1 when the tree has grown too large.
    int record(const QByteArrayList& pieces, Kind kind) {
        int node = EntryTree::base;
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            node = tree_.add(node, pieces[i], Kind::folder);
        node = tree_.add(node, pieces.last(), kind);
        if (tree_.size() > BundleInstaller::maxEntries) {
            refuse(why_, QStringLiteral("too many entries"));
            return -1;
        }
        return node;
    }

    bool addLink(const QByteArrayList& pieces, const QString& link, const QString& rel) {
        if (link.isEmpty() || link.startsWith(QLatin1Char('/')))
            return refuse(why_, QStringLiteral("a link out of the folder: ") + rel);
        QByteArray target = QFile::encodeName(link);
        // Kept until the end: without the room the conversion left over.
        target.squeeze();
        if (tree_.targetBytes() + target.size() > BundleInstaller::maxLinkBytes)
            return refuse(why_, QStringLiteral("link targets longer than %1 MiB in all")
                                    .arg(BundleInstaller::maxLinkBytes >> 20));
        const int node = record(pieces, Kind::link);
        if (node < 0) return false;
        // A file or folder made there already: the system makes no link in its place.
        if (tree_.kind(node) != Kind::link)
            return refuse(why_, QStringLiteral("cannot make the link ") + rel);
        tree_.addLink(node, std::move(target));
        return true;
    }

    bool skip(qint64 bytes) {
        return in_.skip(bytes) || refuse(why_, QStringLiteral("the archive ends early"));
    }

    // Each link followed through the others to a place inside the folder first.
    bool makeLinks() {
        for (const int link : tree_.links()) {
            if (stopped(stop_)) return refuse(why_, QStringLiteral("stopped"));
            if (!tree_.resolve(link))
                return refuse(why_, tree_.fault() + QFile::decodeName(tree_.path(link)));
        }
        for (const int link : tree_.links()) {
            const QByteArray rel = tree_.path(link);
            if (symlink(tree_.target(link).constData(), (root_ + '/' + rel).constData()) != 0)
                return refuse(why_, QStringLiteral("cannot make the link ") + QFile::decodeName(rel));
        }
        return true;
    }

    GzReader& in_;
    QByteArray root_;
    QString top_;
    QString* why_;
    const std::atomic<bool>* stop_;
    EntryTree tree_;
    NextEntry next_;
    qint64 total_ = 0;
    bool sawTop_ = false;
};

} // namespace

bool BundleInstaller::unpack(const QString& archive, const QString& target, const QString& topName,
                             QString* why, const std::atomic<bool>* stop) {
    GzReader in(archive);
    if (!in.file) return refuse(why, QStringLiteral("cannot open the archive"));
    return Unpacker(in, target, topName, why, stop).run();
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
