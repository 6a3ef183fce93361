#pragma once
// Watches the general pasteboard and keeps two histories: plain strings (newest first, at most 30,
// in the defaults) and rich entries (text, image, file; at most 20, in the clipboard store). Copies
// of the suite that share the home folder share both: each copy's writes merge with the others'.
// A long text goes into the settings as the store's stand-in, its characters into the store.
#include "clipboard/ClipboardStore.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovrika {

class ClipboardHistory {
public:
    static constexpr int maxEntries = 30;
    static constexpr int maxRichEntries = ClipboardStore::maxEntries;
    static constexpr const char* storeKey = "TovrikaClipboardHistory";

    // "Tovrika/Clipboard" under the user's application data.
    static QString defaultStoreFolder();

    // Without a pasteboard the history only shows what is stored.
    ClipboardHistory(platform::Scheduler& scheduler, platform::Defaults& defaults,
                     platform::Pasteboard* pasteboard);
    ~ClipboardHistory();

    // Where the rich history lives; set before start() (tests use a temporary folder).
    void setStoreFolder(const QString& folder);
    // Loads both histories, takes the current change count and from then on looks at the
    // pasteboard whenever it announces a change. Once.
    void start();
    bool isRunning() const { return changeObserver_.has_value(); }

    // Records what changed since the last look; a no-op when the change count is the same.
    void poll();
    // Puts the entry back on the pasteboard (not recorded again) and makes it the newest rich entry.
    void copyToPasteboard(const RichEntry& entry);
    // Puts a string on the pasteboard without recording it.
    void copyString(const QString& text);
    void clearHistory();

    const QStringList& entries() const { return entries_; }
    // Other copies' entries join at this copy's next save.
    const QList<RichEntry>& richEntries() const {
        adoptMerged();
        return richEntries_;
    }
    // The pixels of an image entry, read from the store when not in memory yet.
    QImage image(const RichEntry& entry);
    qint64 lastChangeCount() const { return lastChangeCount_; }
    ClipboardStore* store() { return store_.get(); }

    // The application the clipboard menu pastes into.
    std::optional<qint64> prevApp;

private:
    void captureRichEntry(const QList<platform::Pasteboard::Item>& items);
    void recordText(const QString& text);
    void saveRich(const RichEntry* newImage, const QByteArray& data = {}, const QByteArray& format = {});
    // Takes the store's merge of the last save, once it is on disk.
    void adoptMerged() const;
    ClipboardStore& ensureStore();
    // The texts a stored text history stands for (long ones from the store; those whose file is
    // gone are left out); `known` gives long texts at hand by file key.
    QStringList textsFrom(const QVariant& stored, const QHash<QString, QString>& known);
    platform::Pasteboard* pasteboard() const { return pasteboard_; }

    platform::Scheduler& scheduler_;
    platform::Defaults& defaults_;
    platform::Pasteboard* pasteboard_;
    qint64 lastChangeCount_ = -1;
    std::optional<platform::ObserverToken> changeObserver_;
    platform::Pasteboard* observed_ = nullptr;
    bool pollQueued_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    QStringList entries_;
    // The long texts of `entries_` by file key.
    QHash<QString, QString> longTexts_;
    mutable QList<RichEntry> richEntries_;
    QString storeFolder_;
    std::unique_ptr<ClipboardStore> store_;
};

} // namespace tovrika
