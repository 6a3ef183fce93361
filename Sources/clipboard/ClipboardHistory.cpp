#include "clipboard/ClipboardHistory.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Services.h"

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
} // namespace

QString ClipboardHistory::defaultStoreFolder() {
    return platform::Paths::applicationSupport() + "/Clipboard";
}

ClipboardHistory::ClipboardHistory() = default;
ClipboardHistory::~ClipboardHistory() {
    // Only from the pasteboard it was added to: a token means nothing to another one.
    if (changeObserver_ && observed_ && pasteboard() == observed_)
        observed_->removeChangeObserver(*changeObserver_);
}

void ClipboardHistory::setStoreFolder(const QString& folder) {
    storeFolder_ = folder;
    store_.reset();
}

Pasteboard* ClipboardHistory::pasteboard() const {
    return platform::services().find<Pasteboard>();
}

void ClipboardHistory::start() {
    if (changeObserver_) return;
    if (!store_)
        store_ =
            std::make_unique<ClipboardStore>(storeFolder_.isEmpty() ? defaultStoreFolder() : storeFolder_);
    entries_.clear();
    const QVariant stored = platform::service<platform::Defaults>().object(storeKey);
    if (stored.typeId() == QMetaType::QVariantList) {
        QStringList strings;
        bool allStrings = true;
        for (const QVariant& v : stored.toList()) {
            if (v.typeId() != QMetaType::QString) allStrings = false;
            strings.append(v.toString());
        }
        if (allStrings) entries_ = strings;
    }
    richEntries_ = store_->load();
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
        platform::service<platform::Scheduler>().async([this, alive] {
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
    const QList<Pasteboard::Item> items = pb->items();
    // Passwords, one-time codes and the suite's own momentary content are never kept.
    if (Pasteboard::isConcealedOrTransient(items)) return;
    captureRichEntry(items);
    const std::optional<QString> text = plainString(items);
    if (!text || text->isEmpty()) return;
    recordText(*text);
}

void ClipboardHistory::recordText(const QString& text) {
    entries_.removeOne(text);
    entries_.prepend(text);
    while (entries_.size() > maxEntries)
        entries_.removeLast();
    platform::service<platform::Defaults>().set(storeKey, QVariant(entries_).toList());
}

void ClipboardHistory::captureRichEntry(const QList<Pasteboard::Item>& items) {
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
    platform::service<platform::Defaults>().remove(QString(storeKey));
    richEntries_.clear();
    if (!store_)
        store_ =
            std::make_unique<ClipboardStore>(storeFolder_.isEmpty() ? defaultStoreFolder() : storeFolder_);
    store_->clear();
}

} // namespace tovrika
