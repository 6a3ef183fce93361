#pragma once
// The rich history on disk: "index.json" (newest first, records of "type" and "value") and one
// PNG file per image entry, named after the entry's id. Copies of the suite that share the home
// folder share the store: every write merges with what the others wrote, under the store's lock.
//
// A long text is kept out of the index (and out of the settings, where the text history lives):
// it goes to a file of its own, "<SHA-256 of its UTF-8>.txt", and the index holds a stand-in, the
// text's start followed by that file's name, which an older version shows as a cut text.
#include "clipboard/RichEntry.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tovrika {

class ClipboardStore {
public:
    // A larger index is not read: the history starts empty, as with a damaged one.
    static constexpr qint64 maxIndexBytes = 64LL * 1024 * 1024;
    // The longest history kept; a merge with other copies' entries is cut to it.
    static constexpr int maxEntries = 20;
    // Texts longer than this (UTF-16 units) get a file of their own and a stand-in.
    static constexpr qsizetype inlineTextLength = 8 * 1024;
    // A text file larger than this is not read, so a text whose UTF-8 is larger is not written: it
    // stays in the history of the running session only.
    static constexpr qint64 maxTextBytes = 64LL * 1024 * 1024;
    // How long the store waits for another copy's lock before it leaves a write to the next save.
    static constexpr int lockTimeoutMs = 30000;

    // The scheduler's wall clock dates abandoned temporaries; without one, the system's.
    ClipboardStore(QString folder, platform::Scheduler* scheduler);
    ~ClipboardStore();

    QString folder() const { return folder_; }
    QString indexPath() const;
    QString imagePath(const QString& id) const;
    QString textPath(const QString& key) const;
    // The lock every copy holds while it writes the store (and while it publishes a text file).
    QString lockPath() const;

    // Reads the index, after making the folder and what is in it owner-only and removing the
    // temporaries of writers that died. A missing index is an empty history; a damaged one is an
    // empty history too, but then no save deletes image files it does not know (they may be the
    // lost entries' pictures), and the damaged file is kept beside as "index.json.damaged".
    QList<RichEntry> load();
    bool indexWasDamaged() const { return damaged_; }

    // `entries` is the history now. On the writer thread, in the order of the calls and under the
    // store's lock, it is merged with what other copies wrote since this one last looked (their
    // new entries stay, what this copy removed goes), the index is replaced and the image and text
    // files no history names any more are removed.
    // `newImage` is the entry just captured: its PNG is written on the writer thread, from the
    // clipboard's bytes (`data` in `format`: stored as they are when PNG, else decoded and
    // encoded as PNG there), or encoded from the entry's image when no bytes are given.
    void save(const QList<RichEntry>& entries, const RichEntry* newImage = nullptr,
              const QByteArray& data = {}, const QByteArray& format = "png");
    // The merged history of the last save once it is on disk; nullopt until then, once it was
    // taken, or when a later save is on its way. The next save starts from it.
    std::optional<QList<RichEntry>> takeMerged();
    // Empties the store: an empty index and no image or text file at all. `alsoUnderLock` runs while
    // the store is locked, so what goes with it (the settings' text history) goes at the same moment.
    void clear(const std::function<void()>& alsoUnderLock = {});
    // Waits for the writes in flight.
    void waitForWrites();
    // The PNG bytes of an image entry: its file, or encoded from the image.
    QByteArray pngData(const RichEntry& entry) const;
    // The pixels of an image entry kept in the store.
    QImage loadImage(const QString& id) const;

    // The stored form of a text: the text itself, or its stand-in when it is long.
    QString storedText(const QString& text);
    // Writes a long text's own file unless it is there; true when the text needs none or has it.
    // Callers other than the store's own writer hold the store's lock, so no copy removes the file
    // before the stand-in that names it is stored.
    bool writeTextFile(const QString& text);
    // The text a stored form stands for: itself, or the file a stand-in names (from `known`, file
    // key to text, when it is there). nullopt when the file is gone or is not that text.
    std::optional<QString> resolveText(const QString& stored,
                                       const QHash<QString, QString>& known = {}) const;
    // The file key of a stand-in; nullopt for any other string.
    static std::optional<QString> textKey(const QString& stored);
    // The stored forms the settings' text history holds now (read under the store's lock, on the
    // writer thread): the text files they name are kept.
    void setSettingsTexts(std::function<QStringList()> read);
    // Removes, behind the caller, the text files neither history names any more.
    void removeUnnamedTexts();

private:
    struct Job;
    void run(const Job& job);
    // The job's picture as PNG bytes; empty for a job without one.
    static QByteArray pngOf(const Job& job);
    // The history after merging this copy's entries with the index as stored now, under the store's
    // lock; `known` gains the stored images, `damaged` says whether the stored index was damaged.
    QList<RichEntry> merge(const Job& job, QSet<QString>& known, bool& damaged);
    // Publishes a merged history to the main thread and keeps only the hashes of texts still in it.
    void publish(const Job& job, const QList<RichEntry>& result);
    QString identity(const RichEntry& entry);
    void removeUnnamedImages(const QList<RichEntry>& entries, bool damaged, const QSet<QString>& known);
    void removeUnnamedTextFiles(const QList<RichEntry>& entries, bool damaged);
    static QByteArray indexBytes(const QList<RichEntry>& entries,
                                 const std::function<QString(const QString&)>& stored);

    QString folder_;
    platform::Scheduler* scheduler_;
    bool damaged_ = false;
    // Image ids this store wrote or read from a sound index: only these may be deleted while the
    // index is damaged.
    QSet<QString> known_;
    // What the next save's entries were made from (the main thread's side).
    QList<RichEntry> base_;
    quint64 saves_ = 0;
    // The writer's side: the base of the first save that could not be written, carried to the next.
    std::optional<QList<RichEntry>> unwrittenBase_;
    std::function<QStringList()> settingsTexts_;

    // Pictures taken while the lock could not be had, written with the next save.
    QList<std::pair<QString, QByteArray>> unwrittenImages_;

    mutable std::mutex mutex_; // guards merged_ and textKeys_
    std::optional<std::pair<quint64, QList<RichEntry>>> merged_;
    // A long text's file key by its characters' address, so it is hashed once; the text is held
    // with it, so the address cannot come back for another text.
    QHash<const void*, std::pair<QString, QString>> textKeys_;
    std::unique_ptr<QThreadPool> writers_;
};

} // namespace tovrika
