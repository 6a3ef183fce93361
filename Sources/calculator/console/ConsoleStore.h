#pragma once
// The console's saved state on disk: a snapshot and, beside it, an append-only journal with one
// record per save that holds only what the save changed. A save costs what it changed, and a
// program killed at any moment loses at most the save it was making.
//
// One folder (ConsoleStore::defaultFolder()) holds, for generations G = 0, 1, 2, ...:
//   snapshot-G.json  the whole state at the start of generation G (there is none for G = 0: that
//                    generation starts from the empty state); written as
//                    "snapshot-G.json.new-PID-N" (platform/FileReplacement.h), renamed, then
//                    synced
//   journal-G.log    the saves made in generation G, in order: one record per line, each compact
//                    UTF-8 JSON ended by a line feed
//   lock             held (flock) by the one process that writes the folder
// The state is the newest snapshot that reads, then its journal and every later one in turn. A
// snapshot only repeats what the journals before it say, so one that was never finished loses
// nothing. A record without its line feed, or one that does not read, ends the journals there (it
// is cut off before the next record is appended).
//
// snapshot: {"format": "tovrika-console-state", "version": 1, "generation": G,
//            "document": DOCUMENT, "history": [...], "commands": [...], "aligns": [...],
//            "light": true}
//   DOCUMENT is the object of an "nml" document (ConsoleDocument.h): log, vars, funcs and
//   hiddenFrames.
// record:   {"seq": N, ...} with N = 1, 2, ... in each journal, and only the fields that changed:
//   "text":     {"at": A, "remove": R, "insert": TEXT}  the document's characters [A, A + R)
//               replaced by TEXT, the text object of the "nml" format
//   "vars":     {"set": {name: number}, "unset": [name]}
//   "funcs":    {"set": {name: body}, "unset": [name]}
//   "frames":   {"set": [{"id": I, "text": TEXT}], "unset": [I]}
//   "history", "commands", "aligns":
//               {"drop": D, "at": A, "remove": R, "insert": [string]}  the first D entries
//               dropped, then the entries [A, A + R) replaced
//   "light":    Boolean
#include "calculator/console/ConsoleDocument.h"
#include "calculator/console/ConsoleText.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

class QThreadPool;

namespace tovrika {

namespace platform {
class FileLock;
}

// Everything a console saves.
struct ConsoleState {
    ConsoleText log;
    ScriptVars vars;
    ScriptFunctions funcs;
    QMap<qint64, ConsoleText> hiddenFrames;
    QStringList history;
    QStringList commands;
    QStringList aligns;
    bool light = true;

    bool operator==(const ConsoleState&) const = default;
};

class ConsoleStore {
public:
    static constexpr int kFormatVersion = 1;
    // A journal longer than this, and than half the last snapshot, is folded into a new snapshot.
    static constexpr qint64 kCompactBytes = 4 * 1024 * 1024;
    // Larger files are not read: a snapshot holds at most one document's worth, a journal a few
    // snapshots' worth before it is folded.
    static constexpr qint64 kMaxSnapshotBytes = consoledoc::kMaxFileBytes + 16 * 1024 * 1024;
    static constexpr qint64 kMaxJournalBytes = 4 * kMaxSnapshotBytes;

    explicit ConsoleStore(QString folder);
    // Folds a journal that has records into a snapshot and waits for the writes.
    ~ConsoleStore();
    ConsoleStore(const ConsoleStore&) = delete;
    ConsoleStore& operator=(const ConsoleStore&) = delete;

    // <data>/Tovrika/Console
    static QString defaultFolder();
    QString folder() const { return folder_; }

    // Reads the folder on the first call: takes its lock, removes the partial snapshots a killed
    // writer left and the files the newest snapshot replaces, and cuts a torn record off. False
    // when the store holds no state (then the older saved state in the defaults is the one).
    bool load();
    // Whether saves can go here: the folder is this account's and no other process writes it.
    bool usable() const { return usable_; }
    const ConsoleState& saved() const { return saved_; }
    // What the last save named as its writer (a console tracks its own changes since then).
    const void* lastWriter() const { return lastWriter_; }

    // Appends what changed from saved() to `now` as one record and makes `now` the saved state.
    // `now.log` is not read: the document's change is `textEdit` (none when the text is the same).
    // On an error nothing is written and saved() stays as it was.
    Result<bool> save(const ConsoleState& now, const std::optional<ConsoleTextEdit>& textEdit,
                      const void* writer);
    // Starts a new generation: the saved state is written as its snapshot off the main thread.
    // Nothing happens when the journal has no record yet, or when the state is larger than a
    // snapshot may be (the journal then goes on).
    void compact();
    void waitForWrites();

    qint64 journalBytes() const { return journalBytes_; }
    qint64 generation() const { return generation_; }
    // The journal length at which saves fold it (tests and the kill test's typist set it low).
    void setCompactBytes(qint64 bytes) { compactBytes_ = bytes; }

private:
    bool openFolder();
    Result<bool> append(const QByteArray& line);
    void closeJournal();

    QString folder_;
    bool loaded_ = false;
    bool usable_ = false;
    bool hasState_ = false;
    std::unique_ptr<platform::FileLock> lock_;
    int journalFd_ = -1;
    qint64 generation_ = 0;
    qint64 seq_ = 0;
    qint64 journalBytes_ = 0;
    qint64 compactBytes_ = kCompactBytes;
    std::shared_ptr<std::atomic<qint64>> snapshotBytes_ = std::make_shared<std::atomic<qint64>>(0);
    ConsoleState saved_;
    const void* lastWriter_ = nullptr;
    std::unique_ptr<QThreadPool> writers_;
};

} // namespace tovrika
