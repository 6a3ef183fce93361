#pragma once
// The console's saved state on disk: a snapshot and, beside it, an append-only journal with one
// record per save that holds only what the save changed. A save costs what it changed, and a
// program killed at any moment loses at most the save it was making.
//
// One folder (ConsoleStore::defaultFolder()) holds, for generations G = 0, 1, 2, ...:
//   snapshot-G.json  the whole state at the start of generation G (there is none for G = 0: that
//                    generation starts from the empty state, and a state too large for a snapshot
//                    goes on in the journals); written as "snapshot-G.json.new-PID-N"
//                    (platform/FileReplacement.h), renamed, then synced
//   journal-G.log    the saves made in generation G, in order: one record per line, each compact
//                    UTF-8 JSON ended by a line feed; a new generation starts with its empty journal
//   lock             held (flock) by the copy of the program that reads or writes the folder, for
//                    the time of one read or save; copies of one account take turns.
// Only regular files are opened: a folder, FIFO or link under one of these names is renamed away
// ("NAME.not-a-file") and logged, so it neither blocks a read nor fails every save.
//
// Nothing waits for the lock. A copy that cannot have it when it starts shows the folder as it
// reads without the lock (never changing a file); one that cannot have it for a save goes on
// showing what it has. Either keeps its saves, and takes the lock when the kernel tells that it
// may be free (FileLockWatch), or at the next save that finds it free; then it reads what the
// others saved under the lock and makes the kept saves on top of it. Meanwhile each console's kept
// saves are also on disk, as "kept-TOKEN-N.json" (the state it started from and the state it saved
// last), TOKEN being the store's own random name; the store holds "kept-TOKEN.lock" (flock) while
// it lives. They are written, and removed once made, off the main thread in the order asked, and
// that lock is let go after the removals. A copy that takes the folder's lock makes the kept saves
// whose writer's lock is free: that writer ended (killed or closed while the lock was held),
// whatever its process id was. A link (or anything but a regular file) under a writer's lock name
// is nobody's lock: it is moved aside. The saves of all the copies that ended are made together, in
// one change, each at the cost of its own size (those that did more than enter lines at the end go
// through the merge one by one). A store made with Ended::readAside claims those files (holding
// their writers' locks) and reads them on a worker thread; the change is then made on top of what
// the folder holds by then.
// The state is the newest snapshot that reads, then its journal and every later one in turn. A
// snapshot only repeats what the journals before it say, so one that was never finished loses
// nothing. A record without its line feed was cut short by a kill and is cut off. A record or a
// field that does not read is left out and everything else applied; the journal is then copied
// aside ("journal-G.log.damaged") and the console says so once. Fields a newer version adds are
// ignored. Whatever the writer writes the reader reads: a journal never grows past the reader's
// bound (the writer goes on in the next generation), a record never either (a long change of the
// document is split), and a snapshot too large to be read is not written.
//
// Copies of the program that share the folder all save into it: before each save a copy reads
// what the others saved since it last looked, and its own change goes on top of theirs
// (consolestore::merge), so no copy's lines are lost. A block id that another copy gave its own
// block first is saved under a new one (consolestore::savedIds), so ids stay unique in the folder.
// The consoles of one copy (its windows) share one store and each is merged the same way: each
// saves its own changes on top of what the folder holds, never its whole console over the others'.
//
// snapshot: {"format": "tovrika-console-state", "version": 1, "generation": G,
//            "document": DOCUMENT, "history": [...], "commands": [...], "aligns": [...],
//            "light": true, "entered": {"ID": MS}}
//   "entered" (when any) gives the time each block's line was entered, in ms since the epoch: the
//   lines two copies entered meanwhile are merged in that order. Older versions wrote none.
//   DOCUMENT is the object of an "nml" document (ConsoleDocument.h): log, vars, funcs and
//   hiddenFrames.
// record:   {"seq": N, ...} with N = 1, 2, ... in each journal, and only the fields that changed
//           (a change too long for one record goes on in the next ones, each with "text" only):
//   "text":     {"at": A, "remove": R, "insert": TEXT, "length": L}  the document's characters
//               [A, A + R) replaced by TEXT, the text object of the "nml" format; L is the
//               document's length before (a reader whose document differs places the change
//               from the end when it is nearer the end; older records have no L)
//   "vars":     {"set": {name: number}, "unset": [name]}
//   "funcs":    {"set": {name: body}, "unset": [name]}
//   "frames":   {"set": [{"id": I, "text": TEXT}], "unset": [I]}
//   "history", "commands", "aligns":
//               {"drop": D, "at": A, "remove": R, "insert": [string]}  the first D entries
//               dropped, then the entries [A, A + R) replaced
//   "light":    Boolean
//   "entered":  {"set": {"ID": MS}, "unset": [ID]}
#include "calculator/console/ConsoleDocument.h"
#include "calculator/console/ConsoleStoreChanges.h"
#include "calculator/console/ConsoleText.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

class QThreadPool;

namespace tovrika::platform {
class FileLock;
}

namespace tovrika {

class ConsoleStore {
public:
    static constexpr int kFormatVersion = 1;
    // A journal longer than this, and than half the last snapshot, is folded into a new snapshot.
    static constexpr qint64 kCompactBytes = 4 * 1024 * 1024;
    // Larger files are not read: a snapshot holds at most one document's worth, a journal a few
    // snapshots' worth. The writer keeps to both.
    static constexpr qint64 kMaxSnapshotBytes = consoledoc::kMaxFileBytes + 16 * 1024 * 1024;
    static constexpr qint64 kMaxJournalBytes = 4 * kMaxSnapshotBytes;
    // The entries of the history that are saved.
    static constexpr qsizetype kMaxHistory = 200;
    // How long the worker that writes a snapshot waits for the lock to put it in place; closing
    // the store ends that wait (the journals keep the state).
    static constexpr int kSnapshotLockTimeoutMs = 30000;

    // The reader's bounds, which the writer keeps to.
    struct Limits {
        qint64 snapshotBytes = kMaxSnapshotBytes;
        qint64 journalBytes = kMaxJournalBytes;
    };

    // What a save answers while another process holds the folder's lock: it is kept and made
    // later, so it is no failure to tell the user about.
    static QString busyError() { return QStringLiteral("another process keeps the saved console busy"); }

    // Where the saves of copies that ended are made: in load() and whenever the store takes the
    // lock it waited for, or (readAside) on a worker thread while the window goes on. Then load()
    // only claims their kept files, holding their writers' locks so no other copy makes them too;
    // the worker reads them and puts their lines together, and this thread puts that on top of
    // the folder's state through the merge, in the order the lines were entered, and tells
    // onEndedMerged. A store that closes first drops the worker's result: the files stay, their
    // locks free, for the next start.
    enum class Ended { madeInLoad, readAside };
    // `keptWriteGate`: tests hold the kept files' writer there; it runs on the writer's thread before
    // each write.
    explicit ConsoleStore(QString folder, Ended ended = Ended::madeInLoad,
                          std::function<void(const QString& path)> keptWriteGate = {});
    // Folds a journal that has records into a snapshot and waits for the writes. It never waits
    // for the lock: what it cannot save then stays in its kept files for the next copy.
    ~ConsoleStore();
    ConsoleStore(const ConsoleStore&) = delete;
    ConsoleStore& operator=(const ConsoleStore&) = delete;

    // <data>/Tovrika/Console
    static QString defaultFolder();
    QString folder() const { return folder_; }

    // Reads the folder on the first call: removes the partial snapshots a killed writer left and
    // the files the newest snapshot replaces, and cuts a torn record off. False when the store
    // holds no state (then the older saved state in the defaults is the one).
    bool load();
    // Whether saves can go here: the folder is this account's.
    bool usable() const { return usable_; }
    // The state as the console `writer` saved it last, or adopted it: its changes are taken from
    // it. A console that did neither starts from the state load() read.
    const ConsoleState& saved(const void* writer) const;
    // The same for the console that saved last.
    const ConsoleState& saved() const { return saved(lastWriter_); }
    // The folder's state as this program read it last: its own saves with the other copies'.
    const ConsoleState& stored() const { return stored_; }
    // A console that shows stored() now: saved(writer) becomes it.
    void adopt(const void* writer);
    // The console is gone: a save of it that is still to be made is made when the store closes,
    // or kept on disk. Its wait listener goes.
    void release(const void* writer);
    // Where a file that did not read whole was put or copied aside, once; nothing when none was.
    std::optional<QString> takeDamagedCopy() { return std::exchange(damagedCopy_, std::nullopt); }
    // Why the store could not have the folder's lock at the start or for a save; it keeps the
    // saves until it has it.
    struct LockProblem {
        enum Kind { held, notAFile, denied, failed };
        Kind kind = held;
        std::optional<qint64> holder; // the holding process, as the kernel names it
        QString path;                 // the lock file
        QString error;                // the system's words, for `failed`
    };
    // While the store waits for the lock: why; nothing while it can save.
    std::optional<LockProblem> lockProblem() const;
    // Runs each time the store takes the lock it waited for, after reading the folder and making
    // the saves it kept.
    void onLockTaken(std::function<void()> f) { onLockTaken_ = std::move(f); }
    // Runs when the store starts or ends waiting for the lock, until release(owner).
    void onWaitChanged(const void* owner, std::function<void()> f);
    // Runs on this thread once the lines of copies that ended, read aside, are in stored(), until
    // release(owner).
    void onEndedMerged(const void* owner, std::function<void()> f);

    // Appends what changed from saved(writer) to `now` as a record (on top of what other copies saved
    // or this copy's other consoles saved meanwhile) and makes `now` the writer's saved state.
    // `now.log` is not read: the document's change is `textEdit` (none when the text is the same).
    // On an error nothing is written and saved(writer) stays as it was, so the next save carries
    // this one's change.
    Result<bool> save(const ConsoleState& now, const std::optional<ConsoleTextEdit>& textEdit,
                      const void* writer);
    // The saves of a console that could not reach the folder (it could not be used then): `base`
    // is the state it started from, `now` the one it saved last. Made on top of what the folder
    // holds, as the kept saves of a copy that ended are; false when they could neither be made
    // nor kept on disk.
    bool takeOver(const ConsoleState& base, const ConsoleState& now);
    // Starts a new generation: the stored state is written as its snapshot off the main thread.
    // Nothing happens when the journal has no record yet, or when the state is larger than a
    // snapshot may be (the journal then goes on).
    void compact();
    // The writes asked so far are made: all, or only the kept files' (which never wait for another
    // process), whose saves are then on disk.
    enum class Writes { all, kept };
    void waitForWrites(Writes which = Writes::all);

    qint64 journalBytes() const { return journalBytes_; }
    qint64 generation() const { return generation_; }
    // The journal length at which saves fold it (tests and the kill test's typist set it low).
    void setCompactBytes(qint64 bytes) { compactBytes_ = bytes; }
    // Tests set them low.
    void setLimits(Limits limits) { limits_ = limits; }

private:
    struct Pending;
    struct Console;
    Console* console(const void* writer);
    bool openFolder();
    // `repair`: under the lock, files are cut, put aside and removed as reading them shows;
    // without it, nothing on disk changes.
    void readFolder(bool repair = true);
    bool readJournal(qint64 generation, ConsoleState& state);
    bool catchUp();
    void putAside(const QString& path);
    void startGeneration();
    void startSnapshot();
    Result<bool> saveWithin(Console& console, const ConsoleState& now,
                            const std::optional<ConsoleTextEdit>& textEdit);
    // Saves with the folder's lock held.
    Result<bool> saveLocked(Console& console, ConsoleState mine,
                            const std::optional<ConsoleTextEdit>& textEdit);
    Result<bool> writeRecords(const ConsoleState& target, const std::optional<ConsoleTextEdit>& edit);
    Result<bool> append(const QByteArray& line);
    void closeJournal();

    QString folder_;
    QString lockPath_;
    bool loaded_ = false;
    bool usable_ = false;
    bool hasState_ = false;
    // Counts the changes of stored_: a console that saved or adopted at another count does not
    // show all of it.
    qint64 storedVersion_ = 0;
    int journalFd_ = -1;
    qint64 generation_ = 0;
    qint64 seq_ = 0;
    qint64 journalBytes_ = 0;
    qint64 compactBytes_ = kCompactBytes;
    Limits limits_;
    std::shared_ptr<std::atomic<qint64>> snapshotBytes_ = std::make_shared<std::atomic<qint64>>(0);
    // The state load() read.
    ConsoleState loadedState_;
    ConsoleState stored_;
    // Each console's saved state; one whose console is gone stays while its save is pending.
    std::list<Console> consoles_;
    const void* lastWriter_ = nullptr;
    std::optional<QString> damagedCopy_;
    // While the folder is read without the lock: nothing on disk is changed.
    bool readOnly_ = false;
    // While the lock could not be had, at the start or for a save (ConsoleStore.cpp).
    struct LockWait;
    std::unique_ptr<LockWait> wait_;
    std::optional<LockProblem> lockProblem_;
    std::function<void()> onLockTaken_;
    std::list<std::pair<const void*, std::function<void()>>> waitListeners_;
    // The saves kept on disk while the store waits, and those of copies that ended (ConsoleStore.cpp).
    struct Kept;
    std::unique_ptr<Kept> kept_;
    // The saves of copies that ended, read on a worker thread (Ended::readAside; ConsoleStore.cpp).
    struct Aside;
    std::unique_ptr<Aside> aside_;
    // Set when the store closes: a snapshot's worker stops waiting for the lock.
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThreadPool> writers_;
};

namespace consolestore {

// A state as the snapshots hold it, for what is kept elsewhere (the preferences, the kept files).
QByteArray encodeState(const ConsoleState& state);
std::optional<ConsoleState> decodeState(const QByteArray& bytes);

} // namespace consolestore

} // namespace tovrika
