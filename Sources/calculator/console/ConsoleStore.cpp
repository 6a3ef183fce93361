#include "calculator/console/ConsoleStore.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tovrika {
namespace {

const QString kFormatName = QStringLiteral("tovrika-console-state");

QString snapshotName(qint64 generation) {
    return QStringLiteral("snapshot-%1.json").arg(generation);
}

QString journalName(qint64 generation) {
    return QStringLiteral("journal-%1.log").arg(generation);
}

// ---------------------------------------------------------------- changes of the fields

struct ListEdit {
    qsizetype drop = 0;
    qsizetype at = 0;
    qsizetype remove = 0;
    QStringList insert;
};

ListEdit listEdit(const QStringList& old, const QStringList& now, qsizetype drop) {
    const qsizetype oldSize = old.size() - drop;
    qsizetype shorter = std::min(oldSize, now.size());
    qsizetype head = 0;
    while (head < shorter && old[drop + head] == now[head])
        ++head;
    shorter -= head;
    qsizetype tail = 0;
    while (tail < shorter && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    return {drop, head, oldSize - head - tail, now.mid(head, now.size() - head - tail)};
}

// The smallest edit. The history keeps only its last entries, so its first ones go as new ones
// come: dropping a few from the front is tried as well.
std::optional<ListEdit> diffList(const QStringList& old, const QStringList& now) {
    auto cost = [](const ListEdit& e) { return e.remove + e.insert.size(); };
    ListEdit best = listEdit(old, now, 0);
    if (cost(best) == 0) return std::nullopt;
    for (qsizetype drop = 1; drop <= std::min<qsizetype>(old.size(), 8) && cost(best) > 1; ++drop)
        if (ListEdit e = listEdit(old, now, drop); cost(e) < cost(best)) best = std::move(e);
    return best;
}

bool applyList(QStringList& list, const ListEdit& e) {
    if (e.drop < 0 || e.drop > list.size()) return false;
    const qsizetype size = list.size() - e.drop;
    if (e.at < 0 || e.at > size || e.remove < 0 || e.remove > size - e.at) return false;
    const qsizetype at = e.drop + e.at;
    list = list.mid(e.drop, e.at) + e.insert + list.mid(at + e.remove);
    return true;
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <typename Map, typename Same>
std::optional<std::pair<Map, QList<typename Map::key_type>>> diffMap(const Map& old, const Map& now,
                                                                     Same same) {
    Map set;
    QList<typename Map::key_type> unset;
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto was = old.constFind(it.key());
        if (was == old.constEnd() || !same(*was, *it)) set.insert(it.key(), *it);
    }
    for (auto it = old.begin(); it != old.end(); ++it)
        if (!now.contains(it.key())) unset.append(it.key());
    if (set.isEmpty() && unset.isEmpty()) return std::nullopt;
    return std::pair{set, unset};
}

template <typename Map> void applyMap(Map& map, const Map& set, const QList<typename Map::key_type>& unset) {
    for (const auto& key : unset)
        map.remove(key);
    for (auto it = set.begin(); it != set.end(); ++it)
        map.insert(it.key(), *it);
}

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
    if (o.size() != 4 || !drop || !at || !remove || !insert) return std::nullopt;
    return ListEdit{*drop, *at, *remove, *insert};
}

QJsonObject snapshotObject(const ConsoleState& s, qint64 generation) {
    ConsoleDocument doc{s.log, s.vars, s.funcs, s.hiddenFrames};
    return QJsonObject{{"format", kFormatName},
                       {"version", ConsoleStore::kFormatVersion},
                       {"generation", double(generation)},
                       {"document", consoledoc::json::document(doc)},
                       {"history", stringArray(s.history)},
                       {"commands", stringArray(s.commands)},
                       {"aligns", stringArray(s.aligns)},
                       {"light", s.light}};
}

std::optional<ConsoleState> snapshotFrom(const QByteArray& bytes, qint64 generation) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject top = json.object();
    if (top.size() != 8 || top.value("format") != QJsonValue(kFormatName) ||
        top.value("version") != QJsonValue(ConsoleStore::kFormatVersion) ||
        count(top.value("generation")) != generation || !top.value("document").isObject() ||
        !top.value("light").isBool())
        return std::nullopt;
    auto doc = consoledoc::json::document(top.value("document").toObject(), false);
    const auto history = stringList(top.value("history")), commands = stringList(top.value("commands")),
               aligns = stringList(top.value("aligns"));
    if (!doc || !history || !commands || !aligns) return std::nullopt;
    return ConsoleState{doc->log, doc->vars, doc->funcs, doc->hiddenFrames,
                        *history, *commands, *aligns,    top.value("light").toBool()};
}

// Applies one record to the state; false, and the state unchanged, when it does not read.
bool applyRecord(ConsoleState& state, const QJsonObject& record) {
    ConsoleState next = state;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue& v = it.value();
        if (key == QLatin1String("seq")) continue;
        if (key == QLatin1String("text")) {
            const QJsonObject o = v.toObject();
            const auto at = count(o.value("at")), remove = count(o.value("remove"));
            auto insert = consoledoc::json::text(o.value("insert"));
            if (o.size() != 3 || !at || !remove || !insert ||
                !consoletext::apply(next.log, ConsoleTextEdit{*at, *remove, *insert}))
                return false;
        } else if (key == QLatin1String("vars") || key == QLatin1String("funcs")) {
            const QJsonObject o = v.toObject();
            const auto unset = stringList(o.value("unset"));
            if (o.size() != 2 || !unset) return false;
            if (key == QLatin1String("vars")) {
                auto set = consoledoc::json::vars(o.value("set"));
                if (!set) return false;
                applyMap(next.vars, *set, *unset);
            } else {
                auto set = consoledoc::json::funcs(o.value("set"));
                if (!set) return false;
                applyMap(next.funcs, *set, *unset);
            }
        } else if (key == QLatin1String("frames")) {
            const QJsonObject o = v.toObject();
            auto set = consoledoc::json::frames(o.value("set"));
            if (o.size() != 2 || !set || !o.value("unset").isArray()) return false;
            QList<qint64> unset;
            for (const QJsonValue& id : o.value("unset").toArray()) {
                const auto n = count(id);
                if (!n) return false;
                unset.append(*n);
            }
            applyMap(next.hiddenFrames, *set, unset);
        } else if (key == QLatin1String("history") || key == QLatin1String("commands") ||
                   key == QLatin1String("aligns")) {
            QStringList& list = key == QLatin1String("history")    ? next.history
                                : key == QLatin1String("commands") ? next.commands
                                                                   : next.aligns;
            const auto e = listFrom(v);
            if (!e || !applyList(list, *e)) return false;
        } else if (key == QLatin1String("light")) {
            if (!v.isBool()) return false;
            next.light = v.toBool();
        } else {
            return false;
        }
    }
    state = std::move(next);
    return true;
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

enum class Read { ok, missing, failed };

Read readFile(const QString& path, qint64 limit, QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return f.exists() ? Read::failed : Read::missing;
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

// Writes the file whole under a temporary name, renames it into place and syncs it: the snapshot
// replaces the files before it, so it must outlast a power cut as well as a kill.
bool writeSnapshot(const QString& folder, qint64 generation, const QByteArray& bytes) {
    const QString path = folder + u'/' + snapshotName(generation);
    platform::FileReplacement replacement(path);
    if (!replacement.write(bytes) || !replacement.commit()) return false;
    for (const QString& synced : {path, folder}) {
        const int fd = ::open(QFile::encodeName(synced).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        if (!ok) return false;
    }
    return true;
}

struct FolderFiles {
    QList<qint64> snapshots; // ascending
    QList<qint64> journals;  // ascending
};

FolderFiles listFolder(const QString& folder) {
    static const QRegularExpression snapshot(QStringLiteral("^snapshot-(\\d{1,15})\\.json$"));
    static const QRegularExpression journal(QStringLiteral("^journal-(\\d{1,15})\\.log$"));
    FolderFiles out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (const auto m = snapshot.match(name); m.hasMatch())
            out.snapshots.append(m.captured(1).toLongLong());
        else if (const auto j = journal.match(name); j.hasMatch())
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

// Keeps a file that does not read for the user instead of losing it.
void setAside(const QString& path) {
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        platform::log(QStringLiteral("Tovrika console: kept %1 aside").arg(aside));
}

} // namespace

ConsoleStore::ConsoleStore(QString folder)
    : folder_(std::move(folder)), writers_(std::make_unique<QThreadPool>()) {
    writers_->setMaxThreadCount(1);
}

ConsoleStore::~ConsoleStore() {
    if (usable_ && seq_ > 0) compact();
    waitForWrites();
    closeJournal();
}

QString ConsoleStore::defaultFolder() {
    return platform::Paths::applicationSupport() + QStringLiteral("/Console");
}

void ConsoleStore::waitForWrites() {
    writers_->waitForDone();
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
    // Held for the store's life: only one process appends to the journal.
    lock_ = std::make_unique<platform::FileLock>(folder_ + QStringLiteral("/lock"));
    if (!lock_->acquire(0)) {
        platform::log(QStringLiteral("Tovrika console: %1 is written by another process").arg(folder_));
        lock_.reset();
        return false;
    }
    return true;
}

bool ConsoleStore::load() {
    if (loaded_) return hasState_;
    loaded_ = true;
    if (!openFolder()) return false;
    usable_ = true;
    // A snapshot a killed writer left half-written may hold text the user has cleared since.
    platform::FileReplacement::removeAbandoned(folder_);
    FolderFiles files = listFolder(folder_);

    ConsoleState state;
    qint64 base = 0;
    for (qsizetype i = files.snapshots.size() - 1; i >= 0 && base == 0; --i) {
        const qint64 g = files.snapshots[i];
        const QString path = folder_ + u'/' + snapshotName(g);
        QByteArray bytes;
        std::optional<ConsoleState> read;
        if (g > 0 && readFile(path, kMaxSnapshotBytes, bytes) == Read::ok) read = snapshotFrom(bytes, g);
        if (read) {
            state = std::move(*read);
            base = g;
            snapshotBytes_->store(bytes.size());
        } else {
            setAside(path);
        }
    }
    const bool chainStarts = base > 0 || files.journals.contains(0);
    if (!chainStarts && !files.journals.isEmpty()) {
        // The journals left continue a snapshot that is gone: they cannot be read on their own.
        for (qint64 g : files.journals)
            setAside(folder_ + u'/' + journalName(g));
        files.journals.clear();
    }
    generation_ = base;
    bool records = false;
    qint64 g = base;
    for (; chainStarts && files.journals.contains(g); ++g) {
        const QString path = folder_ + u'/' + journalName(g);
        QByteArray bytes;
        if (readFile(path, kMaxJournalBytes, bytes) != Read::ok) {
            setAside(path);
            break;
        }
        qint64 seq = 0;
        qsizetype good = 0;
        while (good < bytes.size()) {
            const qsizetype end = bytes.indexOf('\n', good);
            if (end < 0) break;
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(bytes.mid(good, end - good), &error);
            if (error.error != QJsonParseError::NoError || !json.isObject() ||
                count(json.object().value("seq")) != seq + 1 || !applyRecord(state, json.object()))
                break;
            ++seq;
            records = true;
            good = end + 1;
        }
        generation_ = g;
        seq_ = seq;
        journalBytes_ = good;
        if (good < bytes.size()) {
            // A torn or damaged record ends the state here; the next record goes in its place.
            if (::truncate(QFile::encodeName(path).constData(), good) != 0) {
                // A record appended after the damage would never be read: save nothing here.
                platform::log(QStringLiteral("Tovrika console: cannot repair %1").arg(path));
                usable_ = false;
            }
            ++g;
            break;
        }
    }
    // Journals after a gap or a cut continue a state that was not read: they would not fit it.
    for (qint64 later : files.journals)
        if (later >= g && later > generation_) setAside(folder_ + u'/' + journalName(later));
    removeBefore(folder_, base);
    saved_ = std::move(state);
    hasState_ = base > 0 || records;
    return hasState_;
}

Result<bool> ConsoleStore::append(const QByteArray& line) {
    if (journalFd_ < 0) {
        const QByteArray path = QFile::encodeName(folder_ + u'/' + journalName(generation_));
        journalFd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (journalFd_ < 0) return Error{QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(path))};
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

Result<bool> ConsoleStore::save(const ConsoleState& now, const std::optional<ConsoleTextEdit>& textEdit,
                                const void* writer) {
    if (!loaded_) load();
    if (!usable_) return Error{QStringLiteral("the saved console's folder cannot be written")};
    QJsonObject record{{"seq", double(seq_ + 1)}};
    if (textEdit)
        record["text"] = QJsonObject{{"at", double(textEdit->at)},
                                     {"remove", double(textEdit->remove)},
                                     {"insert", consoledoc::json::text(textEdit->insert)}};
    const auto vars = diffMap(saved_.vars, now.vars, sameNumber);
    if (vars)
        record["vars"] =
            QJsonObject{{"set", consoledoc::json::vars(vars->first)}, {"unset", stringArray(vars->second)}};
    const auto funcs = diffMap(saved_.funcs, now.funcs, std::equal_to<QString>());
    if (funcs)
        record["funcs"] = QJsonObject{{"set", consoledoc::json::funcs(funcs->first)},
                                      {"unset", stringArray(funcs->second)}};
    const auto frames = diffMap(saved_.hiddenFrames, now.hiddenFrames, std::equal_to<ConsoleText>());
    if (frames) {
        QJsonArray unset;
        for (qint64 id : frames->second)
            unset.append(double(id));
        record["frames"] = QJsonObject{{"set", consoledoc::json::frames(frames->first)}, {"unset", unset}};
    }
    const auto history = diffList(saved_.history, now.history);
    if (history) record["history"] = listObject(*history);
    const auto commands = diffList(saved_.commands, now.commands);
    if (commands) record["commands"] = listObject(*commands);
    const auto aligns = diffList(saved_.aligns, now.aligns);
    if (aligns) record["aligns"] = listObject(*aligns);
    if (now.light != saved_.light) record["light"] = now.light;

    lastWriter_ = writer;
    if (record.size() == 1) return true;
    ConsoleText log = saved_.log;
    if (textEdit && !consoletext::apply(log, *textEdit))
        return Error{QStringLiteral("the document's change does not fit the saved document")};
    if (auto written = append(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n'); !written) {
        platform::logOnce(QStringLiteral("console-journal"),
                          QStringLiteral("Tovrika console: cannot save: %1").arg(written.error().message));
        return written.error();
    }
    ++seq_;
    saved_ = now;
    saved_.log = std::move(log);
    hasState_ = true;
    if (journalBytes_ > std::max(compactBytes_, snapshotBytes_->load() / 2)) compact();
    return true;
}

void ConsoleStore::compact() {
    if (!usable_ || seq_ == 0 || !fitsSnapshot(saved_)) return;
    closeJournal();
    const qint64 next = ++generation_;
    seq_ = 0;
    journalBytes_ = 0;
    // The copy shares its data with the saved state; the worker only reads it.
    writers_->start([folder = folder_, next, state = saved_, written = snapshotBytes_] {
        const QByteArray bytes = QJsonDocument(snapshotObject(state, next)).toJson(QJsonDocument::Compact);
        if (!writeSnapshot(folder, next, bytes)) return; // the journals still hold everything
        written->store(bytes.size());
        removeBefore(folder, next);
    });
}

} // namespace tovrika
