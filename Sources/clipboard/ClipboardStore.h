#pragma once
// The rich history on disk: "index.json" (newest first, records of "type" and "value") and one
// PNG file per image entry, named after the entry's id.
#include "clipboard/RichEntry.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace tovrika {

class ClipboardStore {
public:
    // A larger index is not read: the history starts empty, as with a damaged one.
    static constexpr qint64 maxIndexBytes = 64LL * 1024 * 1024;

    explicit ClipboardStore(QString folder);
    ~ClipboardStore();

    QString folder() const { return folder_; }
    QString indexPath() const;
    QString imagePath(const QString& id) const;

    // Reads the index, after making the folder and what is in it owner-only. A missing index is an empty
    // history; a damaged one is an empty history too, but then no save deletes image files it does not know
    // (they may be the lost entries' pictures), and the damaged file is kept beside as "index.json.damaged".
    QList<RichEntry> load();
    bool indexWasDamaged() const { return damaged_; }

    // Writes the index atomically and removes image files of entries that left the history, both on the
    // writer thread in the order of the calls.
    // `newImage` is the entry just captured: its PNG is written on a worker thread, from the
    // clipboard's bytes (`data` in `format`: stored as they are when PNG, else decoded and
    // encoded as PNG there), or encoded from the entry's image when no bytes are given.
    void save(const QList<RichEntry>& entries, const RichEntry* newImage = nullptr,
              const QByteArray& data = {}, const QByteArray& format = "png");
    // Empties the store: an empty index and no image file at all.
    void clear();
    // Waits for the writes in flight.
    void waitForWrites();
    // The PNG bytes of an image entry: its file, or encoded from the image.
    QByteArray pngData(const RichEntry& entry) const;
    // The pixels of an image entry kept in the store.
    QImage loadImage(const QString& id) const;

private:
    void writeBehind(const QList<RichEntry>& entries);
    static QByteArray indexBytes(const QList<RichEntry>& entries);
    static void prune(const QString& folder, const QSet<QString>& named, bool damaged,
                      const QSet<QString>& known);

    QString folder_;
    bool damaged_ = false;
    // Image ids this store wrote or read from a sound index: only these may be deleted while the
    // index is damaged.
    QSet<QString> known_;
    std::unique_ptr<QThreadPool> writers_;
};

} // namespace tovrika
