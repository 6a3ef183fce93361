#include "calculator/console/ConsoleStore.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovrika {
namespace {

const QString kFormatName = QStringLiteral("tovrika-console-state");

QString snapshotName(qint64 generation) {
    return QStringLiteral("snapshot-%1.json").arg(generation);
}

QString journalName(qint64 generation) {
    return QStringLiteral("journal-%1.log").arg(generation);
}

using consolestore::applyList;
using consolestore::applyMap;
using consolestore::diffList;
using consolestore::diffMap;
using consolestore::ListEdit;

// ---------------------------------------------------------------- JSON

QJsonArray stringArray(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list)
        out.append(s);
    return out;
}

std::optional<QStringList> stringList(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isString()) return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

std::optional<qint64> count(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!(d >= 0 && d <= double(std::numeric_limits<int>::max())) || std::floor(d) != d) return std::nullopt;
    return qint64(d);
}

QJsonObject listObject(const ListEdit& e) {
    return QJsonObject{{"drop", double(e.drop)},
                       {"at", double(e.at)},
                       {"remove", double(e.remove)},
                       {"insert", stringArray(e.insert)}};
}

std::optional<ListEdit> listFrom(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto drop = count(o.value("drop")), at = count(o.value("at")), remove = count(o.value("remove"));
    const auto insert = stringList(o.value("insert"));
    if (!drop || !at || !remove || !insert) return std::nullopt;
    return ListEdit{*drop, *at, *remove, *insert};
}

// Block id -> the time its line was entered.
QJsonObject timesObject(const QMap<qint64, qint64>& times) {
    QJsonObject out;
    for (auto it = times.begin(); it != times.end(); ++it)
        out.insert(QString::number(it.key()), double(it.value()));
    return out;
}

std::optional<QMap<qint64, qint64>> timesFrom(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    QMap<qint64, qint64> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        const double time = it.value().toDouble(-1);
        if (!ok || id < 0 || !it.value().isDouble() || !(time >= 0 && time < 1e15) ||
            std::floor(time) != time)
            return std::nullopt;
        out.insert(id, qint64(time));
    }
    return out;
}

QJsonObject snapshotObject(const ConsoleState& s, qint64 generation) {
    ConsoleDocument doc{s.log, s.vars, s.funcs, s.hiddenFrames};
    QJsonObject out{{"format", kFormatName},
                    {"version", ConsoleStore::kFormatVersion},
                    {"generation", double(generation)},
                    {"document", consoledoc::json::document(doc)},
                    {"history", stringArray(s.history)},
                    {"commands", stringArray(s.commands)},
                    {"aligns", stringArray(s.aligns)},
                    {"light", s.light}};
    if (!s.entered.isEmpty()) out.insert("entered", timesObject(s.entered));
    return out;
}

// Fields a newer version adds are ignored.
std::optional<ConsoleState> snapshotFrom(const QByteArray& bytes, qint64 generation) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject top = json.object();
    const auto version = count(top.value("version"));
    if (top.value("format") != QJsonValue(kFormatName) || !version || *version < 1 ||
        count(top.value("generation")) != generation || !top.value("document").isObject() ||
        !top.value("light").isBool())
        return std::nullopt;
    auto doc = consoledoc::json::document(top.value("document").toObject(), false);
    const auto history = stringList(top.value("history")), commands = stringList(top.value("commands")),
               aligns = stringList(top.value("aligns"));
    if (!doc || !history || !commands || !aligns) return std::nullopt;
    ConsoleState state{doc->log, doc->vars, doc->funcs, doc->hiddenFrames,
                       *history, *commands, *aligns,    top.value("light").toBool(),
                       {}};
    // Older versions kept no times; times that do not read only lose the order by time.
    if (const auto times = timesFrom(top.value("entered"))) state.entered = *times;
    return state;
}

std::optional<QList<qint64>> ids(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QList<qint64> out;
    for (const QJsonValue& id : value.toArray()) {
        const auto n = count(id);
        if (!n) return std::nullopt;
        out.append(*n);
    }
    return out;
}

// Where a change of the document lands when the document is not the one it was made on (a record
// before it did not read): a change nearer the end than the start keeps its distance from the end.
// One that does not fit goes where it comes nearest; false then.
bool place(qsizetype size, std::optional<qint64> length, qint64& at, qint64& remove) {
    if (length && *length != size && *length - (at + remove) < at) at += size - *length;
    if (at >= 0 && at <= size && remove <= size - at) return true;
    at = std::clamp<qint64>(at, 0, size);
    remove = std::clamp<qint64>(remove, 0, size - at);
    return false;
}

// Reads one field of a record and, with a state, applies it. False, and the state unchanged, when
// the field does not read or does not fit the state. A field no version of this program knows is
// one a newer version adds: it is skipped.
bool applyField(ConsoleState* state, const QString& key, const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    if (key == QLatin1String("text")) {
        auto at = count(o.value("at")), remove = count(o.value("remove"));
        auto insert = consoledoc::json::text(o.value("insert"));
        if (!v.isObject() || !at || !remove || !insert) return false;
        if (!state) return true;
        // What it inserts is kept even where it does not fit.
        const bool fits = place(state->log.text.size(), count(o.value("length")), *at, *remove);
        return consoletext::apply(state->log, ConsoleTextEdit{*at, *remove, std::move(*insert)}) && fits;
    }
    if (key == QLatin1String("vars") || key == QLatin1String("funcs") || key == QLatin1String("frames")) {
        if (!v.isObject()) return false;
        if (key == QLatin1String("vars")) {
            const auto set = consoledoc::json::vars(o.value("set"));
            const auto unset = stringList(o.value("unset"));
            if (!set || !unset) return false;
            if (state) applyMap(state->vars, *set, *unset);
        } else if (key == QLatin1String("funcs")) {
            const auto set = consoledoc::json::funcs(o.value("set"));
            const auto unset = stringList(o.value("unset"));
            if (!set || !unset) return false;
            if (state) applyMap(state->funcs, *set, *unset);
        } else {
            const auto set = consoledoc::json::frames(o.value("set"));
            const auto unset = ids(o.value("unset"));
            if (!set || !unset) return false;
            if (state) applyMap(state->hiddenFrames, *set, *unset);
        }
        return true;
    }
    if (key == QLatin1String("history") || key == QLatin1String("commands") ||
        key == QLatin1String("aligns")) {
        auto e = listFrom(v);
        if (!e) return false;
        if (!state) return true;
        QStringList& list = key == QLatin1String("history")    ? state->history
                            : key == QLatin1String("commands") ? state->commands
                                                               : state->aligns;
        // Entries that do not fit where they were made go where they come nearest.
        const bool fits = applyList(list, *e);
        if (!fits) {
            e->drop = std::min(e->drop, list.size());
            qint64 at = e->at, remove = e->remove;
            place(list.size() - e->drop, std::nullopt, at, remove);
            e->at = at;
            e->remove = remove;
            applyList(list, *e);
        }
        return fits;
    }
    if (key == QLatin1String("entered")) {
        const auto set = timesFrom(o.value("set"));
        const auto unset = ids(o.value("unset"));
        if (!v.isObject() || !set || !unset) return false;
        if (state) applyMap(state->entered, *set, *unset);
        return true;
    }
    if (key == QLatin1String("light")) {
        if (!v.isBool()) return false;
        if (state) state->light = v.toBool();
        return true;
    }
    return true;
}

// Applies every field of a record that reads and fits; false when one did not.
bool applyRecord(ConsoleState* state, const QJsonObject& record) {
    bool whole = true;
    for (auto it = record.begin(); it != record.end(); ++it)
        if (it.key() != QLatin1String("seq") && !applyField(state, it.key(), it.value())) whole = false;
    return whole;
}

// Whether a snapshot of the state would read back: the document reader's limits.
bool fitsSnapshot(const ConsoleState& s) {
    auto fits = [](const ConsoleText& t) {
        if (t.text.size() > consoledoc::kMaxTextChars || t.spans.size() > consoledoc::kMaxSpans ||
            t.images.size() > consoledoc::kMaxImages)
            return false;
        for (const ConsoleImage& image : t.images)
            if (image.png.size() > consoledoc::kMaxImageBytes) return false;
        return true;
    };
    if (!fits(s.log) || s.hiddenFrames.size() > consoledoc::kMaxFrames ||
        s.vars.size() > consoledoc::kMaxNames || s.funcs.size() > consoledoc::kMaxNames)
        return false;
    for (const ConsoleText& frame : s.hiddenFrames)
        if (!fits(frame)) return false;
    for (auto it = s.funcs.begin(); it != s.funcs.end(); ++it)
        if (it.value().size() > consoledoc::kMaxBodyChars) return false;
    return true;
}

// ---------------------------------------------------------------- files

// Something other than a regular file under one of the store's names (a folder, a FIFO, a link):
// renamed away, so it neither blocks a read nor fails every save. False when it stays.
bool setAsideNotAFile(const QString& path) {
    QString aside = path + QStringLiteral(".not-a-file");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        if (n > 100) return false;
        aside = path + QStringLiteral(".not-a-file-%1").arg(n);
    }
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        platform::log(QStringLiteral("Tovrika console: %1 is not a file and cannot be moved aside: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    platform::log(QStringLiteral("Tovrika console: %1 is not a file; moved it aside as %2").arg(path, aside));
    return true;
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a regular file only, never through a link and never waiting on a FIFO; -1 with errno set
// (EINVAL when the path is something else).
int openRegular(const QString& path, int flags) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

bool isNotAFileError(int error) {
    return error == EINVAL || error == EISDIR || error == ELOOP || error == ENXIO;
}

// Opens a file of the store for reading.
bool openForReading(QFile& f) {
    const int fd = openRegular(f.fileName(), O_RDONLY);
    if (fd < 0) return false;
    if (f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

// Opens a journal for appending: something else in its place is put aside and the file made.
int openForAppend(const QString& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = openRegular(path, O_WRONLY | O_CREAT | O_APPEND);
        if (fd >= 0 || !isNotAFileError(errno) || !setAsideNotAFile(path)) return fd;
    }
    return -1;
}

enum class Read { ok, missing, failed };

Read readFile(const QString& path, qint64 limit, QByteArray& bytes) {
    QFile f(path);
    if (!openForReading(f)) return QFileInfo(path).isSymLink() || f.exists() ? Read::failed : Read::missing;
    if (f.size() > limit) return Read::failed;
    bytes = f.read(limit + 1);
    return f.error() == QFileDevice::NoError && bytes.size() <= limit ? Read::ok : Read::failed;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

struct FolderFiles {
    QList<qint64> snapshots; // ascending
    QList<qint64> journals;  // ascending
    // Entries under those names that are not regular files: never opened.
    QStringList others;

    bool operator==(const FolderFiles&) const = default;
};

FolderFiles listFolder(const QString& folder) {
    static const QRegularExpression snapshot(QStringLiteral("^snapshot-(\\d{1,15})\\.json$"));
    static const QRegularExpression journal(QStringLiteral("^journal-(\\d{1,15})\\.log$"));
    FolderFiles out;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const auto m = snapshot.match(name), j = journal.match(name);
        if (!m.hasMatch() && !j.hasMatch()) continue;
        if (!isRegularFile(dir.filePath(name)))
            out.others.append(name);
        else if (m.hasMatch())
            out.snapshots.append(m.captured(1).toLongLong());
        else
            out.journals.append(j.captured(1).toLongLong());
    }
    std::sort(out.snapshots.begin(), out.snapshots.end());
    std::sort(out.journals.begin(), out.journals.end());
    return out;
}

// Removes every snapshot and journal of a generation before `generation`.
void removeBefore(const QString& folder, qint64 generation) {
    const FolderFiles files = listFolder(folder);
    for (qint64 g : files.snapshots)
        if (g < generation) QFile::remove(folder + u'/' + snapshotName(g));
    for (qint64 g : files.journals)
        if (g < generation) QFile::remove(folder + u'/' + journalName(g));
}

bool syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes the file whole under a temporary name and syncs it, then, under the folder's lock (the
// other copies' saves wait only for this part), renames it into place, syncs the folder and removes
// what it replaces: the snapshot replaces the files before it, so it must outlast a power cut as
// well as a kill.
bool writeSnapshot(const QString& folder, qint64 generation, const QByteArray& bytes, const QString& lockFile,
                   const std::atomic<bool>& closing) {
    platform::FileReplacement replacement(folder + u'/' + snapshotName(generation));
    if (!replacement.write(bytes) || !syncPath(replacement.temporaryPath())) return false;
    platform::FileLock lock(lockFile);
    // In short turns, so that a store that closes meanwhile need not wait for another process.
    const QDeadlineTimer deadline(ConsoleStore::kSnapshotLockTimeoutMs);
    while (!lock.acquire(50))
        if (closing || deadline.hasExpired() || lock.error() != EWOULDBLOCK) return false;
    if (!replacement.commit() || !syncPath(folder)) return false;
    removeBefore(folder, generation);
    return true;
}

// Keeps a file that does not read for the user instead of losing it; where it went, when it did.
std::optional<QString> setAside(const QString& path) {
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) return std::nullopt;
    platform::log(QStringLiteral("Tovrika console: kept %1 aside").arg(aside));
    return aside;
}

// The saves a console kept while the store waited for its lock, on disk beside the folder's files
// ("kept-TOKEN-N.json": the state the console started from and the state it saved last), so they
// outlive a copy that ends before the lock frees.
bool writeKept(const QString& path, const ConsoleState& base, const ConsoleState& now) {
    const QJsonObject kept{{"base", snapshotObject(base, 0)}, {"now", snapshotObject(now, 0)}};
    platform::FileReplacement file(path);
    return file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact)) && file.commit();
}

// A copy of a journal that did not read whole, beside it.
std::optional<QString> copyDamaged(const QString& path) {
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::copy(path, aside)) return std::nullopt;
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    platform::log(
        QStringLiteral("Tovrika console: part of %1 did not read; kept a copy as %2").arg(path, aside));
    return aside;
}

std::optional<std::pair<ConsoleState, ConsoleState>> readKept(const QString& path, qint64 limit) {
    QByteArray bytes;
    if (readFile(path, limit, bytes) != Read::ok) return std::nullopt;
    const QJsonObject kept = QJsonDocument::fromJson(bytes).object();
    auto state = [&kept](const char* key) {
        return snapshotFrom(QJsonDocument(kept.value(QLatin1String(key)).toObject()).toJson(), 0);
    };
    auto base = state("base"), now = state("now");
    if (!base || !now) return std::nullopt;
    return std::pair{std::move(*base), std::move(*now)};
}

// The kept files of copies that ended, claimed: each writer's lock stays held until its files are
// made and removed, so no other copy makes them too, and is let go with this.
struct EndedFiles {
    QStringList paths;
    // The claimed writers' lock files, removed once their files are made.
    QStringList lockFiles;
    std::vector<std::unique_ptr<platform::FileLock>> locks;
    // Named by the process id alone by an older version, whose process is gone. No lock guards
    // them: only a copy that holds the folder's lock makes them.
    QStringList older;
};

// `ownToken` is the claiming store's own writer name. Ends early, with what it claimed, when
// `stop` is set.
EndedFiles claimEnded(const QString& folder, const QString& ownToken, const std::atomic<bool>& stop) {
    static const QRegularExpression keptName(
        QStringLiteral("^kept-([0-9a-f]{32})(?:-\\d{1,10}\\.json|\\.lock)$"));
    static const QRegularExpression olderName(QStringLiteral("^kept-(\\d{1,10})-\\d{1,10}\\.json$"));
    EndedFiles ended;
    QMap<QString, QStringList> byWriter; // token -> its kept files
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (const auto m = keptName.match(name); m.hasMatch()) {
            QStringList& files = byWriter[m.captured(1)];
            if (name.endsWith(QLatin1String(".json"))) files.append(name);
        } else if (const auto older = olderName.match(name); older.hasMatch()) {
            const auto pid = pid_t(older.captured(1).toLongLong());
            if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno != EPERM)
                ended.older.append(folder + u'/' + name);
        }
    }
    for (auto it = byWriter.begin(); it != byWriter.end() && !stop.load(); ++it) {
        if (it.key() == ownToken) continue; // the store makes its own
        const QString lockFile = folder + QStringLiteral("/kept-%1.lock").arg(it.key());
        // No copy of the program ever holds a lock on anything but a regular file it made: a link
        // (or anything else) under the lock's name is nobody's lock, moved aside so it strands no file.
        if (QFileInfo(lockFile).isSymLink() || (QFileInfo::exists(lockFile) && !isRegularFile(lockFile)))
            setAsideNotAFile(lockFile);
        // Free: the writer ended, in whatever process namespace it ran. A kept file without its
        // lock file is one whose writer's lock was removed: nobody holds it either.
        // A writer's lock is held for its whole life and its token never comes again: once it is
        // free, its files are nobody's but the copy that claims it.
        auto lock = std::make_unique<platform::FileLock>(lockFile);
        if (!lock->acquire(0)) continue;
        for (const QString& name : it.value())
            ended.paths.append(folder + u'/' + name);
        ended.lockFiles.append(lockFile);
        // A lock without files is only removed: held no longer than a look, as a writer that
        // starts takes its lock before it keeps a file.
        if (!it.value().isEmpty()) ended.locks.push_back(std::move(lock));
    }
    return ended;
}

// ---------------------------------------------------------------- records

// The record's fields for what changed from `old` to `now`, but for the document.
QJsonObject changedFields(const ConsoleState& old, const ConsoleState& now) {
    QJsonObject record;
    if (const auto vars = diffMap(old.vars, now.vars, consolestore::sameNumber))
        record["vars"] =
            QJsonObject{{"set", consoledoc::json::vars(vars->first)}, {"unset", stringArray(vars->second)}};
    if (const auto funcs = diffMap(old.funcs, now.funcs, std::equal_to<QString>()))
        record["funcs"] = QJsonObject{{"set", consoledoc::json::funcs(funcs->first)},
                                      {"unset", stringArray(funcs->second)}};
    if (const auto frames = diffMap(old.hiddenFrames, now.hiddenFrames, std::equal_to<ConsoleText>())) {
        QJsonArray unset;
        for (qint64 id : frames->second)
            unset.append(double(id));
        record["frames"] = QJsonObject{{"set", consoledoc::json::frames(frames->first)}, {"unset", unset}};
    }
    if (const auto history = diffList(old.history, now.history)) record["history"] = listObject(*history);
    if (const auto commands = diffList(old.commands, now.commands))
        record["commands"] = listObject(*commands);
    if (const auto aligns = diffList(old.aligns, now.aligns)) record["aligns"] = listObject(*aligns);
    if (now.light != old.light) record["light"] = now.light;
    if (const auto times = diffMap(old.entered, now.entered, std::equal_to<qint64>())) {
        QJsonArray unset;
        for (qint64 id : times->second)
            unset.append(double(id));
        record["entered"] = QJsonObject{{"set", timesObject(times->first)}, {"unset", unset}};
    }
    return record;
}

// `length`: the document's length before the change, so a reader that lost a record before it can
// still place it.
QJsonObject textObject(const ConsoleTextEdit& e, qsizetype length) {
    return QJsonObject{{"at", double(e.at)},
                       {"remove", double(e.remove)},
                       {"insert", consoledoc::json::text(e.insert)},
                       {"length", double(length)}};
}

// More than the text's JSON can take: every character escaped, every image in base64, every run
// with all its attributes.
qint64 jsonBytesAtMost(const ConsoleText& t) {
    qint64 bytes = 64 + 6 * qint64(t.text.size()) + 1024 * qint64(t.spans.size());
    for (const ConsoleSpan& span : t.spans)
        bytes += 6 * qint64(span.link.size() + span.fontFamily.size() +
                            span.blockSource.value_or(QString()).size() +
                            span.blockPlot.value_or(QString()).size());
    for (const ConsoleImage& image : t.images)
        bytes += 64 + 4 * (qint64(image.png.size()) + 2) / 3;
    return bytes;
}

// Cuts a change of the document into changes one record each can hold (the reader's limits of a
// text, and `maxBytes` of JSON), in order. A surrogate pair is never cut.
void splitEdit(const ConsoleTextEdit& e, qint64 maxBytes, QList<ConsoleTextEdit>& out) {
    const ConsoleText& t = e.insert;
    const qsizetype n = t.text.size();
    const bool fits = n <= consoledoc::kMaxTextChars && t.spans.size() <= consoledoc::kMaxSpans &&
                      t.images.size() <= consoledoc::kMaxImages && jsonBytesAtMost(t) <= maxBytes;
    qsizetype half = n / 2;
    if (half > 0 && t.text[half - 1].isHighSurrogate()) ++half;
    if (fits || half <= 0 || half >= n) {
        out.append(e);
        return;
    }
    splitEdit({e.at, e.remove, consoletext::slice(t, 0, half)}, maxBytes, out);
    splitEdit({e.at + half, 0, consoletext::slice(t, half, n - half)}, maxBytes, out);
}

} // namespace

struct ConsoleStore::Pending {
    ConsoleState now;
    std::optional<ConsoleTextEdit> textEdit;
};

// One console of this copy: what it saved last, and how that stands to the folder's state.
struct ConsoleStore::Console {
    const void* writer = nullptr; // none once the console is gone
    ConsoleState saved;
    // stored_'s count when the console last saw all of it.
    qint64 version = 0;
    // Other saves are in stored_ that the console does not show (it merges until it adopts).
    bool diverged = false;
    // While diverged: its block ids that are saved under other ids, because another console had
    // given them to its own blocks first (consolestore::savedIds).
    QMap<qint64, qint64> savedIds;
    // Its last save that could not be made: made by its next one, or when the store closes.
    std::unique_ptr<Pending> pending;
    // Where its saves kept while the store waited for the lock are on disk (writeKept).
    QString keptFile;
};

// The lock the store waits with, open all the while: trying it again opens and closes nothing, so
// it wakes no one, itself included. The watch tells when a holder closed the lock file.
struct ConsoleStore::LockWait {
    std::unique_ptr<platform::FileLock> lock;
    std::unique_ptr<platform::FileLockWatch> watch;
    // The folder was read without the lock (at the start): it is read again under it.
    bool unread = false;

    // One try for the lock; when it is had, the wait ends and the folder is read under it.
    static std::unique_ptr<platform::FileLock> take(ConsoleStore& store);
    // Makes the saves kept while waiting, under the lock just taken, and tells onLockTaken.
    static void makeKept(ConsoleStore& store, std::unique_ptr<platform::FileLock> lock);
    // The lock could not be had: saves are kept until the kernel tells it may be free.
    // `unread`: the folder was read without the lock, so it is read again when it is had.
    static void start(ConsoleStore& store, std::unique_ptr<platform::FileLock> lock, bool unread);
    // Tells the listeners that the store started or ended waiting.
    static void tell(ConsoleStore& store);
};

// The saves kept on disk while the store waits for the lock, and the lock the store holds on
// "kept-TOKEN.lock" while it lives, once it has kept a save there.
struct ConsoleStore::Kept {
    QString token; // the store's name in its kept files
    std::unique_ptr<platform::FileLock> lock;
    int files = 0;
    // Set while a store that reads them aside closes: it makes none of the ended copies' then.
    bool closed = false;
    // Writes the kept files, removes them and lets go of their lock, in the order asked, off the
    // main thread: a Return while another process has the folder does not wait for the disk.
    QThreadPool writer;
    // The number of each kept file's last job: a write that a later job of its file follows is
    // skipped, and a late write recreates no file once its removal is asked.
    struct Turns {
        std::mutex mutex;
        QHash<QString, quint64> last;
        quint64 next = 0;
        quint64 ask(const QString& path) {
            std::lock_guard guard(mutex);
            return last[path] = ++next;
        }
        bool isLast(const QString& path, quint64 turn) {
            std::lock_guard guard(mutex);
            return last.value(path) == turn;
        }
    };
    std::shared_ptr<Turns> turns = std::make_shared<Turns>();
    std::function<void(const QString&)> gate;

    Kept() { writer.setMaxThreadCount(1); }
    // The console's kept file gone, as its saves are in the folder now.
    static void remove(ConsoleStore& store, Console& console);

    // Writes the console's kept saves on disk while the store waits.
    static void keep(ConsoleStore& store, Console& console, const ConsoleState& mine);
    // Lets go of the kept files' lock, and removes it, once no console has a kept file.
    static void dropWhenDone(ConsoleStore& store);

    // With the lock held: the saves that copies which ended while waiting for it kept on disk.
    static void makeEnded(ConsoleStore& store);
    static bool make(ConsoleStore& store, const QString& path);
    // The kept files of copies that ended, in this order; false when one stays.
    static bool makeAll(ConsoleStore& store, const QStringList& paths);
    class Batch;
    struct Made;
    // With the lock held: what a batch made put on top of the folder's state, of which `version`
    // was the count when the batch started from it, and its files removed; false when it could
    // not be written (they stay for the next start).
    static bool write(ConsoleStore& store, Made made, qint64 version);
};

// Kept saves that only entered blocks, put together on top of one state of the folder.
class ConsoleStore::Kept::Batch {
public:
    explicit Batch(ConsoleState from) { restart(std::move(from)); }
    void restart(ConsoleState from);
    // False, and nothing taken, when the saves did more than enter blocks at the end of `base`.
    bool add(const QString& path, const ConsoleState& base, ConsoleState now);
    // What was added, in one change; nothing when nothing was. The batch is spent.
    std::optional<Made> take();

private:
    struct Timed {
        qint64 time = -1;
        ConsoleText text;
        QString entry;
    };
    ConsoleState from_;
    ConsoleState target_;
    QSet<qint64> taken_;
    qint64 next_ = 0;
    QList<Timed> blocks_;
    QList<Timed> history_;
    bool timed_ = true;
    QStringList paths_;
};

struct ConsoleStore::Kept::Made {
    ConsoleState from;    // the folder's state the batch started from
    ConsoleState target;  // with the batch's lines on top
    ConsoleTextEdit edit; // from from's document to target's
    QStringList paths;    // the kept files it holds
};

// The kept files of copies that ended, read on a worker thread while the window goes on.
struct ConsoleStore::Aside {
    // What the worker made of the files it claimed.
    struct Read {
        EndedFiles files;
        std::optional<Kept::Made> batch;
        QStringList others; // they did more than enter lines: made one by one through the merge
        QStringList unread;
    };
    QThreadPool worker;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    // Brings the result and the news to the store's thread; what it still has to bring goes with it.
    QObject context;
    qint64 version = 0; // stored_'s count the worker started from
    bool running = false;
    std::shared_ptr<Read> ready; // read, and waiting for the folder's lock
    std::list<std::pair<const void*, std::function<void()>>> listeners;

    // With the folder's lock held: puts what was read on top, and claims the files of copies
    // that ended since.
    static void withLock(ConsoleStore& store);
    static std::shared_ptr<Read> read(const QString& folder, const QString& ownToken, ConsoleState from,
                                      qint64 limit, const std::atomic<bool>& stop);
    static void arrived(ConsoleStore& store, std::shared_ptr<Read> read);
    static void apply(ConsoleStore& store);
};

ConsoleStore::ConsoleStore(QString folder, Ended ended, std::function<void(const QString&)> keptWriteGate)
    : folder_(std::move(folder)), lockPath_(folder_ + QStringLiteral("/lock")),
      kept_(std::make_unique<Kept>()), writers_(std::make_unique<QThreadPool>()) {
    writers_->setMaxThreadCount(1);
    kept_->gate = std::move(keptWriteGate);
    if (ended == Ended::readAside) {
        aside_ = std::make_unique<Aside>();
        aside_->worker.setMaxThreadCount(1);
    }
}

ConsoleStore::~ConsoleStore() {
    // What the worker read is dropped unmade: the files stay for the next start, their writers'
    // locks held to the end and then let go. Quitting makes none of them.
    const std::unique_ptr<Aside> aside = std::move(aside_);
    if (aside) {
        kept_->closed = true;
        aside->stop->store(true);
        aside->worker.waitForDone();
    }
    // One more look at the lock, never a wait: the saves it cannot make now are in the kept files,
    // which the next copy that has the lock makes.
    if (wait_)
        if (auto lock = LockWait::take(*this)) LockWait::makeKept(*this, std::move(lock));
    for (Console& c : consoles_)
        if (const auto pending = std::move(c.pending)) saveWithin(c, pending->now, pending->textEdit);
    if (usable_ && !wait_ && journalBytes_ > 0) compact();
    closing_->store(true);
    waitForWrites();
    closeJournal();
    // Released last: while it is held nobody makes the kept files, which are this copy's own.
    Kept::dropWhenDone(*this);
    waitForWrites(Writes::kept);
    kept_->lock.reset();
}

void ConsoleStore::Kept::dropWhenDone(ConsoleStore& store) {
    Kept& kept = *store.kept_;
    if (!kept.lock || std::any_of(store.consoles_.begin(), store.consoles_.end(),
                                  [](const Console& c) { return !c.keptFile.isEmpty(); }))
        return;
    // Removed while held: a copy that opens it meanwhile finds no kept file of it. After the files'
    // removals, which the writer makes first: till then no other copy makes them too.
    kept.writer.start([lockFile = store.folder_ + QStringLiteral("/kept-%1.lock").arg(kept.token),
                       lock = std::shared_ptr<platform::FileLock>(std::move(kept.lock))]() mutable {
        QFile::remove(lockFile);
        lock.reset();
    });
    kept.token.clear();
}

void ConsoleStore::Kept::remove(ConsoleStore& store, Console& console) {
    if (console.keptFile.isEmpty()) return;
    Kept& kept = *store.kept_;
    const QString path = std::exchange(console.keptFile, QString());
    const quint64 turn = kept.turns->ask(path);
    // At once when no write of it is under way; again after one that is, which may put it back.
    QFile::remove(path);
    kept.writer.start([path, turn, turns = kept.turns] {
        QFile::remove(path);
        std::lock_guard guard(turns->mutex);
        if (turns->last.value(path) == turn) turns->last.remove(path);
    });
}

QString ConsoleStore::defaultFolder() {
    return platform::Paths::applicationSupport() + QStringLiteral("/Console");
}

ConsoleStore::Console* ConsoleStore::console(const void* writer) {
    const auto it = std::find_if(consoles_.begin(), consoles_.end(),
                                 [writer](const Console& c) { return writer && c.writer == writer; });
    return it == consoles_.end() ? nullptr : &*it;
}

const ConsoleState& ConsoleStore::saved(const void* writer) const {
    const auto it = std::find_if(consoles_.begin(), consoles_.end(),
                                 [writer](const Console& c) { return writer && c.writer == writer; });
    return it == consoles_.end() ? loadedState_ : it->saved;
}

void ConsoleStore::adopt(const void* writer) {
    Console* c = console(writer);
    if (!c) c = &consoles_.emplace_back();
    c->writer = writer;
    c->saved = stored_;
    c->version = storedVersion_;
    c->diverged = false;
    c->savedIds.clear();
}

void ConsoleStore::onWaitChanged(const void* owner, std::function<void()> f) {
    waitListeners_.remove_if([owner](const auto& l) { return l.first == owner; });
    if (f) waitListeners_.emplace_back(owner, std::move(f));
}

void ConsoleStore::onEndedMerged(const void* owner, std::function<void()> f) {
    if (!aside_) return;
    aside_->listeners.remove_if([owner](const auto& l) { return l.first == owner; });
    if (f) aside_->listeners.emplace_back(owner, std::move(f));
}

void ConsoleStore::LockWait::tell(ConsoleStore& store) {
    // A listener may go (release) while it is told: each is told from a copy of the list.
    const auto listeners = store.waitListeners_;
    for (const auto& l : listeners)
        if (l.second) l.second();
}

void ConsoleStore::release(const void* writer) {
    waitListeners_.remove_if([writer](const auto& l) { return l.first == writer; });
    if (aside_) aside_->listeners.remove_if([writer](const auto& l) { return l.first == writer; });
    if (lastWriter_ == writer) lastWriter_ = nullptr;
    Console* c = console(writer);
    if (!c) return;
    if (c->pending)
        c->writer = nullptr;
    else
        consoles_.remove_if([c](const Console& other) { return &other == c; });
}

void ConsoleStore::waitForWrites(Writes which) {
    if (which == Writes::all) writers_->waitForDone();
    kept_->writer.waitForDone();
}

void ConsoleStore::closeJournal() {
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
}

bool ConsoleStore::openFolder() {
    if (platform::Paths::ensurePrivate(folder_).isEmpty()) {
        platform::log(QStringLiteral("Tovrika console: cannot use %1 for the saved console").arg(folder_));
        return false;
    }
    // No copy of the program can hold a lock on anything but a file: a folder in its place is
    // nobody's lock.
    const QString lock = lockPath_;
    if ((QFileInfo::exists(lock) || QFileInfo(lock).isSymLink()) && !isRegularFile(lock))
        setAsideNotAFile(lock);
    return true;
}

std::optional<ConsoleStore::LockProblem> ConsoleStore::lockProblem() const {
    if (!wait_) return std::nullopt;
    return lockProblem_;
}

void ConsoleStore::LockWait::start(ConsoleStore& store, std::unique_ptr<platform::FileLock> lock,
                                   bool unread) {
    LockProblem problem;
    problem.path = store.lockPath_;
    problem.kind = lock->notAFile()          ? LockProblem::notAFile
                   : lock->error() == EACCES ? LockProblem::denied
                   : !lock->isOpen()         ? LockProblem::failed
                                             : LockProblem::held;
    problem.holder = lock->holder();
    problem.error = lock->whyNot();
    platform::log(QStringLiteral("Tovrika console: cannot lock %1 (%2%3); saves wait until it can be")
                      .arg(problem.path, problem.error,
                           problem.holder ? QStringLiteral(", process %1").arg(*problem.holder) : QString()));
    store.lockProblem_ = problem;
    store.wait_ = std::make_unique<LockWait>();
    store.wait_->lock = std::move(lock);
    store.wait_->unread = unread;
    store.wait_->watch = std::make_unique<platform::FileLockWatch>(store.lockPath_, [&store] {
        if (auto taken = take(store)) makeKept(store, std::move(taken));
    });
    tell(store);
}

bool ConsoleStore::load() {
    if (loaded_) return hasState_;
    loaded_ = true;
    if (!openFolder()) return false;
    usable_ = true;
    // Copies of the program take turns: the lock is held for one read or one save.
    auto lock = std::make_unique<platform::FileLock>(lockPath_);
    if (lock->acquire(0)) {
        // A snapshot a killed writer left half-written may hold text the user has cleared since.
        platform::FileReplacement::removeAbandoned(folder_);
        readFolder();
        Kept::makeEnded(*this);
        loadedState_ = stored_;
        // Folded into a snapshot, the damaged journal is not read (nor reported) again at every start.
        if (damagedCopy_) startSnapshot();
        return hasState_;
    }
    // The window does not wait: it shows the folder as it reads now, and the saves are kept until
    // the lock is had. A read may meet another copy folding its journal; it is read again then.
    LockWait::start(*this, std::move(lock), true);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const FolderFiles before = listFolder(folder_);
        readFolder(false);
        if (listFolder(folder_) == before) break;
    }
    loadedState_ = stored_;
    // The holder may have let go before the watch began.
    if (auto taken = LockWait::take(*this)) LockWait::makeKept(*this, std::move(taken));
    return hasState_;
}

std::unique_ptr<platform::FileLock> ConsoleStore::LockWait::take(ConsoleStore& store) {
    if (!store.wait_) return nullptr;
    // A lock file that could not be opened (a folder in its place, no permission) is tried anew.
    if (!store.wait_->lock->isOpen()) {
        store.openFolder();
        store.wait_->lock = std::make_unique<platform::FileLock>(store.lockPath_);
    }
    if (!store.wait_->lock->acquire(0)) return nullptr;
    std::unique_ptr<platform::FileLock> lock = std::move(store.wait_->lock);
    const bool unread = store.wait_->unread;
    store.wait_.reset();
    if (unread) {
        platform::FileReplacement::removeAbandoned(store.folder_);
        store.readFolder();
        // Consoles that show the folder as it read without the lock merge their saves from now on.
        if (store.stored_ != store.loadedState_) ++store.storedVersion_;
    } else if (store.catchUp()) {
        ++store.storedVersion_;
    }
    Kept::makeEnded(store);
    return lock;
}

void ConsoleStore::LockWait::makeKept(ConsoleStore& store, std::unique_ptr<platform::FileLock> lock) {
    int made = 0;
    for (Console& c : store.consoles_) {
        std::unique_ptr<Pending> pending = std::move(c.pending);
        if (!pending) continue;
        ConsoleState mine = pending->now;
        mine.log = c.saved.log;
        if (pending->textEdit && !consoletext::apply(mine.log, *pending->textEdit)) continue;
        if (store.saveLocked(c, std::move(mine), pending->textEdit))
            ++made;
        else
            c.pending = std::move(pending); // made by the console's next save, or on closing
    }
    lock.reset();
    platform::log(
        QStringLiteral("Tovrika console: %1 is free; made %2 kept saves").arg(store.folder_).arg(made));
    if (store.damagedCopy_) store.startSnapshot();
    Kept::dropWhenDone(store);
    tell(store);
    if (store.onLockTaken_) store.onLockTaken_();
}

void ConsoleStore::readFolder(bool repair) {
    closeJournal();
    readOnly_ = !repair;
    FolderFiles files = listFolder(folder_);
    for (const QString& name : files.others)
        if (repair) setAsideNotAFile(folder_ + u'/' + name);
    ConsoleState state;
    qint64 base = 0;
    for (qsizetype i = files.snapshots.size() - 1; i >= 0 && base == 0; --i) {
        const qint64 g = files.snapshots[i];
        const QString path = folder_ + u'/' + snapshotName(g);
        QByteArray bytes;
        std::optional<ConsoleState> read;
        if (g > 0 && readFile(path, limits_.snapshotBytes, bytes) == Read::ok) read = snapshotFrom(bytes, g);
        if (read) {
            state = std::move(*read);
            base = g;
            snapshotBytes_->store(bytes.size());
        } else {
            putAside(path);
        }
    }
    const bool chainStarts = base > 0 || files.journals.contains(0);
    if (!chainStarts && !files.journals.isEmpty()) {
        // The journals left continue a snapshot that is gone: they cannot be read on their own.
        for (qint64 g : files.journals)
            putAside(folder_ + u'/' + journalName(g));
        files.journals.clear();
    }
    generation_ = base;
    seq_ = 0;
    journalBytes_ = 0;
    bool records = false;
    qint64 g = base;
    for (; chainStarts && files.journals.contains(g); ++g) {
        generation_ = g;
        seq_ = 0;
        journalBytes_ = 0;
        if (!readJournal(g, state)) {
            putAside(folder_ + u'/' + journalName(g));
            ++g;
            break;
        }
        records = records || seq_ > 0;
    }
    // Journals after a gap or one that did not read continue a state that was not read.
    for (qint64 later : files.journals)
        if (later >= g && later > generation_) putAside(folder_ + u'/' + journalName(later));
    if (repair) removeBefore(folder_, base);
    readOnly_ = false;
    stored_ = std::move(state);
    hasState_ = base > 0 || records;
}

void ConsoleStore::putAside(const QString& path) {
    if (readOnly_) return;
    if (auto aside = setAside(path)) damagedCopy_ = std::move(aside);
}

bool ConsoleStore::readJournal(qint64 generation, ConsoleState& state) {
    const QString path = folder_ + u'/' + journalName(generation);
    QFile f(path);
    if (!openForReading(f)) return !f.exists() && !QFileInfo(path).isSymLink();
    const qint64 size = f.size();
    // The size is checked before anything is read: the writer never goes past the bound.
    if (size < journalBytes_ || size - journalBytes_ > limits_.journalBytes || !f.seek(journalBytes_))
        return false;
    const QByteArray bytes = f.read(size - journalBytes_);
    if (bytes.size() != size - journalBytes_) return false;
    f.close();
    qsizetype good = 0;
    bool damaged = false;
    for (qsizetype end; good < bytes.size() && (end = bytes.indexOf('\n', good)) >= 0; good = end + 1) {
        QJsonParseError error;
        const QJsonDocument json =
            QJsonDocument::fromJson(QByteArray::fromRawData(bytes.constData() + good, end - good), &error);
        // A record that does not read is left out, and so is a field that does not read or does
        // not fit: the rest still applies.
        if (error.error != QJsonParseError::NoError || !json.isObject() ||
            !applyRecord(&state, json.object()))
            damaged = true;
        ++seq_;
    }
    if (damaged && !readOnly_)
        if (auto aside = copyDamaged(path)) damagedCopy_ = std::move(aside);
    journalBytes_ += good;
    // A record without its line feed was cut short by a kill; the next record goes in its place.
    if (!readOnly_ && good < bytes.size() &&
        ::truncate(QFile::encodeName(path).constData(), journalBytes_) != 0) {
        // A record appended after it would never be read: save nothing here.
        platform::log(QStringLiteral("Tovrika console: cannot repair %1").arg(path));
        usable_ = false;
    }
    return true;
}

bool ConsoleStore::catchUp() {
    bool changed = false, unread = false;
    for (;;) {
        const QFileInfo journal(folder_ + u'/' + journalName(generation_));
        if (!journal.exists()) break;
        if (journal.size() != journalBytes_) {
            const qint64 before = seq_;
            if (!readJournal(generation_, stored_)) {
                unread = true;
                break;
            }
            changed = changed || seq_ != before;
        }
        if (!QFile::exists(folder_ + u'/' + journalName(generation_ + 1))) return changed;
        // Another copy started the next generation: this one is complete.
        closeJournal();
        ++generation_;
        seq_ = 0;
        journalBytes_ = 0;
    }
    // This generation's journal is gone (another copy folded it) or never started.
    const FolderFiles files = listFolder(folder_);
    auto later = [this](qint64 g) { return g > generation_; };
    const bool newer = std::any_of(files.snapshots.begin(), files.snapshots.end(), later) ||
                       std::any_of(files.journals.begin(), files.journals.end(), later);
    if (!unread && !newer && journalBytes_ == 0) return changed;
    readFolder();
    return true;
}

void ConsoleStore::startGeneration() {
    closeJournal();
    ++generation_;
    seq_ = 0;
    journalBytes_ = 0;
    // The empty journal tells the other copies that the generation before is complete.
    journalFd_ = openForAppend(folder_ + u'/' + journalName(generation_));
}

Result<bool> ConsoleStore::append(const QByteArray& line) {
    if (journalFd_ < 0) {
        const QString path = folder_ + u'/' + journalName(generation_);
        journalFd_ = openForAppend(path);
        if (journalFd_ < 0) return Error{QStringLiteral("cannot open %1").arg(path)};
    }
    // One write: the page cache keeps it when the process is killed right after.
    if (!writeAll(journalFd_, line)) {
        const int why = errno;
        // Half a record must not stay in front of the next one.
        if (::ftruncate(journalFd_, journalBytes_) != 0) closeJournal();
        return Error{QString::fromLocal8Bit(std::strerror(why))};
    }
    journalBytes_ += line.size();
    return true;
}

Result<bool> ConsoleStore::writeRecords(const ConsoleState& target,
                                        const std::optional<ConsoleTextEdit>& edit) {
    const QJsonObject fields = changedFields(stored_, target);
    QList<ConsoleTextEdit> pieces;
    // Half a journal at most, so a journal always holds a record whole.
    if (edit) splitEdit(*edit, limits_.journalBytes / 2, pieces);
    QList<QByteArray> lines;
    qsizetype length = stored_.log.text.size();
    for (qsizetype i = 0; i < std::max<qsizetype>(1, pieces.size()); ++i) {
        QJsonObject record = i == 0 ? fields : QJsonObject();
        if (i < pieces.size()) {
            record["text"] = textObject(pieces[i], length);
            length += pieces[i].insert.text.size() - pieces[i].remove;
        }
        if (record.isEmpty()) continue;
        record["seq"] = double(seq_ + 1 + lines.size());
        // What the reader would not take is not written.
        if (!applyRecord(nullptr, record))
            return Error{QStringLiteral("the change does not fit the saved console")};
        lines.append(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        if (lines.last().size() > limits_.journalBytes)
            return Error{QStringLiteral("the change is too large to save")};
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (journalBytes_ > 0 && journalBytes_ + lines[i].size() > limits_.journalBytes) startGeneration();
        if (auto written = append(lines[i]); !written) {
            // Part of the change is on disk: read it back, so the next save starts from there.
            if (i > 0) {
                readFolder();
                ++storedVersion_;
            }
            return written;
        }
        ++seq_;
    }
    return true;
}

Result<bool> ConsoleStore::save(const ConsoleState& now, const std::optional<ConsoleTextEdit>& textEdit,
                                const void* writer) {
    if (!loaded_) load();
    Console* c = console(writer);
    if (!c) {
        // A console that never adopted the folder's state started from what load() read.
        c = &consoles_.emplace_back();
        c->writer = writer;
        c->saved = loadedState_;
    }
    lastWriter_ = writer;
    return saveWithin(*c, now, textEdit);
}

bool ConsoleStore::takeOver(const ConsoleState& base, const ConsoleState& now) {
    if (!loaded_) load();
    if (!usable_) return false;
    // A console of this store that is gone already: saved on top of the folder's state, or kept.
    Console& c = consoles_.emplace_back();
    c.saved = base;
    c.diverged = true;
    const bool made = saveWithin(c, now, consoletext::diff(base.log, now.log)).ok();
    if (!made) waitForWrites(Writes::kept);
    const bool kept = !made && c.pending && !c.keptFile.isEmpty() && QFileInfo::exists(c.keptFile);
    if (!kept) consoles_.remove_if([&c](const Console& other) { return &other == &c; });
    return made || kept;
}

Result<bool> ConsoleStore::saveWithin(Console& console, const ConsoleState& now,
                                      const std::optional<ConsoleTextEdit>& textEdit) {
    if (!usable_) return Error{QStringLiteral("the saved console's folder cannot be written")};
    if (!textEdit && changedFields(console.saved, now).isEmpty()) {
        console.pending.reset();
        return true;
    }
    ConsoleState mine = now;
    mine.log = console.saved.log;
    if (textEdit && !consoletext::apply(mine.log, *textEdit))
        return Error{QStringLiteral("the document's change does not fit the saved document")};
    // One look at the lock, never a wait: the window must not stop while another process has it.
    bool waited = wait_ != nullptr;
    std::unique_ptr<platform::FileLock> lock;
    if (!waited) {
        if (auto mayLock = std::make_unique<platform::FileLock>(lockPath_); mayLock->acquire(0)) {
            lock = std::move(mayLock);
        } else {
            LockWait::start(*this, std::move(mayLock), false);
            waited = true;
        }
    }
    // Waiting, or just started to: the holder may have let go before the watch began.
    if (waited) lock = LockWait::take(*this);
    if (!lock) {
        // Kept, and carried by the next save (saved() stays as it was) or made when the lock
        // frees; on disk too, as the lock may stay held until this copy ends.
        console.pending = std::make_unique<Pending>(Pending{now, textEdit});
        Kept::keep(*this, console, mine);
        platform::logOnce(
            QStringLiteral("console-journal-busy"),
            QStringLiteral("Tovrika console: %1 is busy; the save waits for the next").arg(folder_));
        return Error{busyError()};
    }
    Result<bool> saved = saveLocked(console, std::move(mine), textEdit);
    // The other consoles' saves kept while the store waited.
    if (waited) LockWait::makeKept(*this, std::move(lock));
    return saved;
}

void ConsoleStore::Kept::keep(ConsoleStore& store, Console& console, const ConsoleState& mine) {
    Kept& kept = *store.kept_;
    const QString& folder = store.folder_;
    if (!kept.lock) {
        // Held before any kept file exists and until this store ends, so that no other copy takes
        // the files for those of one that ended.
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        auto lock = std::make_unique<platform::FileLock>(folder + QStringLiteral("/kept-%1.lock").arg(token));
        if (!lock->acquire(0)) {
            platform::logOnce(
                QStringLiteral("console-kept"),
                QStringLiteral("Tovrika console: cannot keep saves in %1: %2").arg(folder, lock->whyNot()));
            return;
        }
        kept.token = token;
        kept.lock = std::move(lock);
    }
    if (console.keptFile.isEmpty())
        console.keptFile = folder + QStringLiteral("/kept-%1-%2.json").arg(kept.token).arg(++kept.files);
    const QString path = console.keptFile;
    const quint64 turn = kept.turns->ask(path);
    // The states' copies share their data with the console's; the writer only reads them.
    kept.writer.start([path, turn, turns = kept.turns, gate = kept.gate, base = console.saved, mine] {
        if (!turns->isLast(path, turn)) return; // a later write, or the removal, follows
        if (gate) gate(path);
        if (!writeKept(path, base, mine))
            platform::logOnce(QStringLiteral("console-kept"),
                              QStringLiteral("Tovrika console: cannot write %1").arg(path));
    });
}

Result<bool> ConsoleStore::saveLocked(Console& console, ConsoleState mine,
                                      const std::optional<ConsoleTextEdit>& textEdit) {
    if (catchUp()) ++storedVersion_;
    // Another copy, or another console of this one, saved since this console last saw the folder.
    const bool diverged = console.diverged || console.version != storedVersion_;
    std::optional<ConsoleTextEdit> edit = textEdit;
    ConsoleState target = mine;
    QMap<qint64, qint64> chosenIds = console.savedIds;
    if (diverged) {
        // Both sides in the folder's ids, so the merge compares like with like.
        const QMap<qint64, qint64> ids = consolestore::savedIds(chosenIds, console.saved, stored_, mine);
        ConsoleState base = console.saved, ours = mine;
        std::optional<ConsoleTextEdit> ourEdit = textEdit;
        consolestore::renumber(base, ids);
        consolestore::renumber(ours, ids);
        if (ourEdit) consolestore::renumber(ourEdit->insert, ids);
        target = consolestore::merge(base, stored_, ours, ourEdit, edit, kMaxHistory);
        if (edit && !consoletext::apply(target.log, *edit))
            return Error{QStringLiteral("the document's change does not fit the saved document")};
    }
    if (auto written = writeRecords(target, edit); !written) {
        platform::logOnce(QStringLiteral("console-journal"),
                          QStringLiteral("Tovrika console: cannot save: %1").arg(written.error().message));
        return written.error();
    }
    console.pending.reset();
    // Everything it kept is in the folder now.
    Kept::remove(*this, console);
    stored_ = std::move(target);
    console.saved = std::move(mine);
    console.savedIds = std::move(chosenIds);
    console.diverged = diverged;
    console.version = ++storedVersion_;
    hasState_ = true;
    if (journalBytes_ > std::max(compactBytes_, snapshotBytes_->load() / 2)) startSnapshot();
    return true;
}

void ConsoleStore::Kept::makeEnded(ConsoleStore& store) {
    if (!store.usable_ || store.kept_->closed) return;
    if (store.aside_) {
        Aside::withLock(store);
        return;
    }
    const std::atomic<bool> going{false};
    const EndedFiles ended = claimEnded(store.folder_, store.kept_->token, going);
    for (const QString& path : ended.older)
        make(store, path);
    if (makeAll(store, ended.paths))
        for (const QString& lockFile : ended.lockFiles)
            QFile::remove(lockFile);
}

void ConsoleStore::Kept::Batch::restart(ConsoleState from) {
    from_ = std::move(from);
    target_ = from_;
    taken_ = consolestore::blockIds(target_);
    next_ = 0;
    for (qint64 id : taken_)
        next_ = std::max(next_, id);
    blocks_.clear();
    history_.clear();
    timed_ = true;
    paths_.clear();
}

bool ConsoleStore::Kept::Batch::add(const QString& path, const ConsoleState& base, ConsoleState now) {
    const auto edit = consoletext::diff(base.log, now.log);
    if (!edit || edit->remove != 0 || edit->at != base.log.text.size() || now.commands != base.commands ||
        now.aligns != base.aligns)
        return false;
    auto blocks = consolestore::wholeBlocks(edit->insert);
    if (!blocks) return false;
    const QSet<qint64> known = consolestore::blockIds(base);
    for (const auto& block : *blocks) {
        if (known.contains(block.first)) return false;
        next_ = std::max(next_, block.first);
    }
    // A block id another copy gave its own block first is saved under a new one (savedIds).
    QMap<qint64, qint64> ids;
    for (const auto& block : *blocks) {
        const qint64 id = taken_.contains(block.first) ? ++next_ : block.first;
        if (id != block.first) ids.insert(block.first, id);
        taken_.insert(id);
    }
    consolestore::renumber(now, ids);
    if (const auto d = diffMap(base.vars, now.vars, consolestore::sameNumber))
        applyMap(target_.vars, d->first, d->second);
    if (const auto d = diffMap(base.funcs, now.funcs, std::equal_to<QString>()))
        applyMap(target_.funcs, d->first, d->second);
    if (const auto d = diffMap(base.hiddenFrames, now.hiddenFrames, std::equal_to<ConsoleText>()))
        applyMap(target_.hiddenFrames, d->first, d->second);
    if (const auto d = diffMap(base.entered, now.entered, std::equal_to<qint64>()))
        applyMap(target_.entered, d->first, d->second);
    if (now.light != base.light) target_.light = now.light;
    const qsizetype first = blocks_.size();
    for (auto& block : *blocks) {
        consolestore::renumber(block.second, ids);
        const qint64 id = ids.value(block.first, block.first);
        const qint64 time = now.entered.value(id, -1);
        timed_ = timed_ && time >= 0;
        QString source;
        for (const ConsoleSpan& span : block.second.spans)
            if (span.blockSource) source = *span.blockSource;
        blocks_.append({time, std::move(block.second), source});
    }
    // Each history entry the copy added at the time of its block (after the one before, without one).
    qsizetype next = first;
    qint64 time = first < blocks_.size() ? blocks_[first].time : -1;
    for (const QString& entry : now.history.mid(consolestore::knownEntries(base.history, now.history))) {
        for (qsizetype k = next; k < blocks_.size(); ++k)
            if (blocks_[k].entry == entry) {
                time = blocks_[k].time;
                next = k + 1;
                break;
            }
        history_.append({time, {}, entry});
    }
    paths_.append(path);
    return true;
}

std::optional<ConsoleStore::Kept::Made> ConsoleStore::Kept::Batch::take() {
    if (paths_.isEmpty()) return std::nullopt;
    const auto byTime = [](const Timed& a, const Timed& b) { return a.time < b.time; };
    // In the order their lines were entered, when every one says when; else copy after copy.
    if (timed_) {
        std::stable_sort(blocks_.begin(), blocks_.end(), byTime);
        std::stable_sort(history_.begin(), history_.end(), byTime);
    }
    ConsoleText insert;
    for (const Timed& block : blocks_)
        consolestore::appendText(insert, block.text);
    const ConsoleTextEdit edit{target_.log.text.size(), 0, insert};
    consoletext::apply(target_.log, edit);
    for (const Timed& entry : history_)
        target_.history.append(entry.entry);
    target_.history = target_.history.mid(std::max<qsizetype>(0, target_.history.size() - kMaxHistory));
    return Made{std::move(from_), std::move(target_), edit, std::exchange(paths_, {})};
}

bool ConsoleStore::Kept::write(ConsoleStore& store, Made made, qint64 version) {
    // As the console of a copy that saw `from` would save it: when the folder changed since (this
    // copy's own lines entered meanwhile), through the merge, in the order the lines were entered.
    Console batch;
    batch.saved = std::move(made.from);
    batch.version = version;
    if (!store.saveLocked(batch, std::move(made.target), made.edit)) return false;
    for (const QString& path : made.paths)
        QFile::remove(path);
    platform::log(QStringLiteral("Tovrika console: made the saves of %1 kept files").arg(made.paths.size()));
    return true;
}

bool ConsoleStore::Kept::makeAll(ConsoleStore& store, const QStringList& paths) {
    if (paths.isEmpty()) return true;
    // Kept saves that only entered blocks at the end of the state they started from (as good as
    // all of them: a console whose lock was held only ever got lines) go on top of the folder's
    // state together, each at the cost of its own size, and are written as one change; a
    // general merge with the whole folder's state for each would take time growing with the
    // number of files squared. Any other goes through that merge, in turn.
    bool all = true;
    Batch batch(store.stored_);
    const auto write = [&] {
        if (auto made = batch.take()) all = Kept::write(store, std::move(*made), store.storedVersion_) && all;
        batch.restart(store.stored_);
    };
    for (const QString& path : paths) {
        auto states = readKept(path, 2 * store.limits_.snapshotBytes);
        if (states && batch.add(path, states->first, std::move(states->second))) continue;
        write();
        if (!states) {
            store.putAside(path);
            all = !QFileInfo::exists(path) && all;
        } else {
            all = make(store, path) && all;
        }
        batch.restart(store.stored_);
    }
    write();
    return all;
}

bool ConsoleStore::Kept::make(ConsoleStore& store, const QString& path) {
    auto states = readKept(path, 2 * store.limits_.snapshotBytes);
    if (!states) {
        store.putAside(path);
        return !QFileInfo::exists(path);
    }
    // Saved as that copy's console would have saved it: on top of what the folder holds.
    Console ended;
    ended.saved = std::move(states->first);
    ended.diverged = true;
    const auto edit = consoletext::diff(ended.saved.log, states->second.log);
    if (!store.saveLocked(ended, std::move(states->second), edit)) return false; // the next start tries again
    QFile::remove(path);
    platform::log(QStringLiteral("Tovrika console: made the saves %1 kept").arg(path));
    return true;
}

void ConsoleStore::Aside::withLock(ConsoleStore& store) {
    Aside& aside = *store.aside_;
    if (aside.ready) apply(store);
    if (aside.running) return;
    aside.running = true;
    aside.version = store.storedVersion_;
    // The worker has its own copy of the state (shared until one side changes it).
    aside.worker.start([&store, &aside, folder = store.folder_, token = store.kept_->token,
                        from = store.stored_, limit = 2 * store.limits_.snapshotBytes, stop = aside.stop] {
        std::shared_ptr<Read> read = Aside::read(folder, token, from, limit, *stop);
        if (!read) return;
        // The store waits for the worker before it goes, and what is posted to the context goes with it.
        QMetaObject::invokeMethod(
            &aside.context, [&store, read = std::move(read)]() mutable { arrived(store, std::move(read)); },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<ConsoleStore::Aside::Read> ConsoleStore::Aside::read(const QString& folder,
                                                                     const QString& ownToken,
                                                                     ConsoleState from, qint64 limit,
                                                                     const std::atomic<bool>& stop) {
    auto read = std::make_shared<Read>();
    read->files = claimEnded(folder, ownToken, stop);
    Kept::Batch batch(std::move(from));
    for (const QString& path : read->files.paths) {
        if (stop.load()) return nullptr;
        auto states = readKept(path, limit);
        if (!states)
            read->unread.append(path);
        else if (!batch.add(path, states->first, std::move(states->second)))
            read->others.append(path);
    }
    read->batch = batch.take();
    return read;
}

void ConsoleStore::Aside::arrived(ConsoleStore& store, std::shared_ptr<Read> read) {
    Aside& aside = *store.aside_;
    aside.running = false;
    const EndedFiles& files = read->files;
    if (files.paths.isEmpty() && files.older.isEmpty() && files.lockFiles.isEmpty()) return;
    aside.ready = std::move(read);
    // While the store waits for the lock, it is put on top when the lock is had (LockWait::take).
    if (store.wait_) return;
    auto lock = std::make_unique<platform::FileLock>(store.lockPath_);
    if (!lock->acquire(0)) {
        LockWait::start(store, std::move(lock), false);
        if (auto taken = LockWait::take(store)) LockWait::makeKept(store, std::move(taken));
        return;
    }
    apply(store);
}

void ConsoleStore::Aside::apply(ConsoleStore& store) {
    Aside& aside = *store.aside_;
    const std::shared_ptr<Read> read = std::exchange(aside.ready, nullptr);
    bool all = !read->batch || Kept::write(store, std::move(*read->batch), aside.version);
    // Another copy that held the folder's lock may have made an older version's file meanwhile.
    for (const QString& path : read->files.older + read->others)
        if (QFileInfo::exists(path)) all = Kept::make(store, path) && all;
    for (const QString& path : read->unread) {
        store.putAside(path);
        all = !QFileInfo::exists(path) && all;
    }
    if (all)
        for (const QString& lockFile : read->files.lockFiles)
            QFile::remove(lockFile);
    // Told once the folder's lock is let go: a listener saves.
    QMetaObject::invokeMethod(
        &aside.context,
        [&store] {
            const auto listeners = store.aside_->listeners;
            for (const auto& l : listeners)
                if (l.second) l.second();
        },
        Qt::QueuedConnection);
}

void ConsoleStore::compact() {
    // While waiting for the lock, the journals are another copy's to fold.
    if (!usable_ || wait_) return;
    // Not now when another process has the folder: the journal is folded by a later save.
    platform::FileLock lock(lockPath_);
    if (!lock.acquire(0)) return;
    if (catchUp()) ++storedVersion_;
    startSnapshot();
}

void ConsoleStore::startSnapshot() {
    if (!usable_ || journalBytes_ == 0 || !fitsSnapshot(stored_)) return;
    startGeneration();
    // The copy shares its data with the stored state; the worker only reads it.
    writers_->start([folder = folder_, next = generation_, state = stored_, written = snapshotBytes_,
                     limit = limits_.snapshotBytes, lockFile = lockPath_, closing = closing_] {
        const QByteArray bytes = QJsonDocument(snapshotObject(state, next)).toJson(QJsonDocument::Compact);
        // Even when it is not written: the next fold waits until the journals are half as long.
        written->store(bytes.size());
        if (bytes.size() > limit) return; // it would not be read: the journals keep the state
        // When it fails, the journals still hold everything.
        writeSnapshot(folder, next, bytes, lockFile, *closing);
    });
}

QByteArray consolestore::encodeState(const ConsoleState& state) {
    return QJsonDocument(snapshotObject(state, 0)).toJson(QJsonDocument::Compact);
}

std::optional<ConsoleState> consolestore::decodeState(const QByteArray& bytes) {
    return snapshotFrom(bytes, 0);
}

} // namespace tovrika
