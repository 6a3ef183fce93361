#include "clipboard/ClipboardHistory.h"
#include "platform/Defaults.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace tovrika {

using platform::Pasteboard;

namespace {
// Image types in the order they are tried; PNG bytes are stored as they came.
struct ImageType {
    const char* type;
    const char* format;
};
const ImageType imageTypes[] = {{"image/png", "png"}, {"image/tiff", "tiff"}, {"image/jpeg", "jpeg"},
                                {"image/bmp", "bmp"}, {"image/gif", "gif"},   {"image/webp", "webp"}};

std::optional<QString> firstFilePath(const QList<Pasteboard::Item>& items) {
    for (const Pasteboard::Item& item : items) {
        if (!item.contains(Pasteboard::uriList)) continue;
        for (const QByteArray& line : item.value(Pasteboard::uriList).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
            const QUrl url = QUrl::fromEncoded(trimmed);
            if (url.isLocalFile()) return url.toLocalFile();
        }
    }
    return std::nullopt;
}

std::optional<QString> plainString(const QList<Pasteboard::Item>& items) {
    for (const Pasteboard::Item& item : items)
        if (item.contains(Pasteboard::plainText)) return QString::fromUtf8(item.value(Pasteboard::plainText));
    return std::nullopt;
}

// A stored text history: an array of strings; anything else counts as none.
QStringList storedStrings(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantList) return {};
    QStringList strings;
    for (const QVariant& v : stored.toList()) {
        if (v.typeId() != QMetaType::QString) return {};
        strings.append(v.toString());
    }
    return strings;
}
} // namespace

QString ClipboardHistory::defaultStoreFolder() {
    return platform::Paths::applicationSupport() + "/Clipboard";
}

ClipboardHistory::ClipboardHistory(platform::Scheduler& scheduler, platform::Defaults& defaults,
                                   platform::Pasteboard* pasteboard)
    : scheduler_(scheduler), defaults_(defaults), pasteboard_(pasteboard) {}
ClipboardHistory::~ClipboardHistory() {
    // Only from the pasteboard it was added to: a token means nothing to another one.
    if (changeObserver_ && observed_ && pasteboard() == observed_)
        observed_->removeChangeObserver(*changeObserver_);
}

void ClipboardHistory::setStoreFolder(const QString& folder) {
    storeFolder_ = folder;
    store_.reset();
}

ClipboardStore& ClipboardHistory::ensureStore() {
    if (!store_) {
        store_ = std::make_unique<ClipboardStore>(
            storeFolder_.isEmpty() ? defaultStoreFolder() : storeFolder_, &scheduler_);
        // Read on the store's writer, under its lock, before it removes a text file: what another
        // copy stored a moment ago counts too. Only the defaults are used, not this history; the store
        // waits for its writer before it goes, and the defaults outlive the history.
        store_->setSettingsTexts([&defaults = defaults_] {
            const QString domain = defaults.applicationDomain();
            defaults.reload(domain);
            return storedStrings(defaults.value(domain, storeKey));
        });
    }
    return *store_;
}

QStringList ClipboardHistory::textsFrom(const QVariant& stored, const QHash<QString, QString>& known) {
    QStringList texts;
    QHash<QString, QString> longTexts;
    for (const QString& s : storedStrings(stored)) {
        const std::optional<QString> key = ClipboardStore::textKey(s);
        if (!key) {
            texts.append(s);
            continue;
        }
        const std::optional<QString> text = ensureStore().resolveText(s, known);
        if (!text) continue;
        longTexts.insert(*key, *text);
        texts.append(*text);
    }
    longTexts_ = std::move(longTexts);
    return texts;
}

void ClipboardHistory::start() {
    if (changeObserver_) return;
    ensureStore();
    entries_ = textsFrom(defaults_.object(storeKey), {});
    richEntries_ = store_->load();
    // Text files of entries that left the histories while their writer was killed.
    store_->removeUnnamedTexts();
    Pasteboard* pb = pasteboard();
    if (!pb) return;
    lastChangeCount_ = pb->changeCount();
    observed_ = pb;
    // The look waits for the next turn of the main queue: a write of our own sets the change count
    // it must skip only after the announcement, and a burst of changes is read once.
    std::weak_ptr<int> alive = alive_;
    changeObserver_ = pb->addChangeObserver([this, alive] {
        if (alive.expired() || pollQueued_) return;
        pollQueued_ = true;
        scheduler_.async([this, alive] {
            if (alive.expired()) return;
            pollQueued_ = false;
            poll();
        });
    });
}

void ClipboardHistory::poll() {
    Pasteboard* pb = pasteboard();
    if (!pb) return;
    const qint64 count = pb->changeCount();
    if (count == lastChangeCount_) return;
    lastChangeCount_ = count;
    // Passwords, one-time codes and the suite's own momentary content are never kept.
    if (pb->ownCopyUnderway()) return;
    const QList<Pasteboard::Item> items = pb->items();
    if (Pasteboard::isConcealedOrTransient(items)) return;
    captureRichEntry(items);
    const std::optional<QString> text = plainString(items);
    if (!text || text->isEmpty()) return;
    recordText(*text);
}

void ClipboardHistory::recordText(const QString& text) {
    ClipboardStore& store = ensureStore();
    const QString stored = store.storedText(text);
    const std::optional<QString> key = ClipboardStore::textKey(stored);
    std::unique_ptr<platform::FileLock> lock;
    if (key && stored != text) {
        // The text's file is there before the stand-in that names it, and no copy removes it in
        // between: both happen under the store's lock.
        lock = std::make_unique<platform::FileLock>(store.lockPath());
        lock->acquire(ClipboardStore::lockTimeoutMs);
        store.writeTextFile(text);
    }
    // Merged with what other copies stored: the list is read and written under the settings' lock.
    auto& defaults = defaults_;
    bool textLeft = false;
    defaults.update(defaults.applicationDomain(), storeKey, [&](const QVariant& current) {
        QStringList list = storedStrings(current);
        list.removeAll(stored);
        list.removeAll(text);
        list.prepend(stored);
        while (list.size() > maxEntries)
            textLeft = ClipboardStore::textKey(list.takeLast()).has_value() || textLeft;
        return QVariant(QVariant(list).toList());
    });
    lock.reset();
    QHash<QString, QString> known = longTexts_;
    if (key && stored != text) known.insert(*key, text);
    entries_ = textsFrom(defaults.value(defaults.applicationDomain(), storeKey), known);
    if (textLeft) store.removeUnnamedTexts();
}

void ClipboardHistory::adoptMerged() const {
    if (!store_) return;
    std::optional<QList<RichEntry>> merged = store_->takeMerged();
    if (!merged) return;
    // Pixels already loaded stay.
    for (RichEntry& e : *merged) {
        if (e.kind != RichEntry::Kind::image || !e.image.isNull()) continue;
        for (const RichEntry& old : std::as_const(richEntries_))
            if (old.id == e.id) {
                e.image = old.image;
                break;
            }
    }
    richEntries_ = std::move(*merged);
}

void ClipboardHistory::captureRichEntry(const QList<Pasteboard::Item>& items) {
    adoptMerged();
    if (const auto path = firstFilePath(items)) {
        richEntries_.removeIf(
            [&](const RichEntry& e) { return e.kind == RichEntry::Kind::file && e.filePath == *path; });
        richEntries_.prepend(RichEntry::makeFile(*path));
    } else {
        // Only the header is read here, on the main thread; decoding and the PNG file are the
        // store worker's job, and the pixels are loaded from that file when first shown.
        for (const auto& [type, format] : imageTypes) {
            for (const Pasteboard::Item& item : items) {
                if (!item.contains(type)) continue;
                QByteArray data = item.value(type);
                QBuffer buffer(&data);
                QImageReader reader(&buffer, format);
                const QSize size = reader.size();
                if (!reader.canRead() || !size.isValid() || size.isEmpty()) continue;
                RichEntry entry;
                entry.kind = RichEntry::Kind::image;
                entry.imageSize = size;
                entry.id = RichEntry::newId();
                richEntries_.prepend(entry);
                while (richEntries_.size() > maxRichEntries)
                    richEntries_.removeLast();
                saveRich(&entry, data, format);
                return;
            }
        }
        const std::optional<QString> text = plainString(items);
        if (!text || text->isEmpty()) return;
        richEntries_.removeIf(
            [&](const RichEntry& e) { return e.kind == RichEntry::Kind::text && e.text == *text; });
        richEntries_.prepend(RichEntry::makeText(*text));
    }
    while (richEntries_.size() > maxRichEntries)
        richEntries_.removeLast();
    saveRich(nullptr);
}

void ClipboardHistory::saveRich(const RichEntry* newImage, const QByteArray& data, const QByteArray& format) {
    if (store_) store_->save(richEntries_, newImage, data, format);
}

QImage ClipboardHistory::image(const RichEntry& entry) {
    if (entry.kind != RichEntry::Kind::image) return {};
    if (!entry.image.isNull()) return entry.image;
    if (store_) store_->waitForWrites();
    adoptMerged();
    for (RichEntry& e : richEntries_) {
        if (e.id != entry.id) continue;
        if (e.image.isNull() && store_) e.image = store_->loadImage(e.id);
        return e.image;
    }
    return store_ ? store_->loadImage(entry.id) : QImage();
}

void ClipboardHistory::copyToPasteboard(const RichEntry& entry) {
    Pasteboard* pb = pasteboard();
    if (!pb) return;
    Pasteboard::Item item;
    switch (entry.kind) {
    case RichEntry::Kind::text:
        item.insert(Pasteboard::plainText, entry.text.toUtf8());
        break;
    case RichEntry::Kind::image:
        if (store_) store_->waitForWrites();
        item.insert("image/png", store_ ? store_->pngData(entry) : QByteArray());
        break;
    case RichEntry::Kind::file: {
        const QByteArray url = QUrl::fromLocalFile(entry.filePath).toEncoded();
        item.insert(Pasteboard::uriList, url + "\r\n");
        item.insert("x-special/gnome-copied-files", "copy\n" + url);
        break;
    }
    }
    pb->clearContents();
    pb->writeItems({item});
    lastChangeCount_ = pb->changeCount();
    adoptMerged();
    for (qsizetype i = 1; i < richEntries_.size(); ++i) {
        if (richEntries_[i].id == entry.id) {
            richEntries_.move(i, 0);
            break;
        }
    }
    saveRich(nullptr);
}

void ClipboardHistory::copyString(const QString& text) {
    Pasteboard* pb = pasteboard();
    if (!pb) return;
    pb->clearContents();
    pb->setString(text);
    lastChangeCount_ = pb->changeCount();
}

void ClipboardHistory::clearHistory() {
    entries_.clear();
    longTexts_.clear();
    richEntries_.clear();
    // Both histories go at one moment for every copy: no copy stores a text in between.
    ensureStore().clear([&defaults = defaults_] { defaults.remove(QString(storeKey)); });
}

} // namespace tovrika
