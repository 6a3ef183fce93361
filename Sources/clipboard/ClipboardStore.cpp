#include "clipboard/ClipboardStore.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace tovrika {

RichEntry RichEntry::makeText(const QString& text) {
    RichEntry e;
    e.kind = Kind::text;
    e.text = text;
    e.id = newId();
    return e;
}
RichEntry RichEntry::makeFile(const QString& path) {
    RichEntry e;
    e.kind = Kind::file;
    e.filePath = path;
    e.id = newId();
    return e;
}
RichEntry RichEntry::makeImage(const QImage& image) {
    RichEntry e;
    e.kind = Kind::image;
    e.image = image;
    e.imageSize = image.size();
    e.id = newId();
    return e;
}
QString RichEntry::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {
// What the user copied is for this account only.
bool writeAtomically(const QString& path, const QByteArray& data) {
    return platform::Paths::writePrivate(path, data);
}
QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}
} // namespace

ClipboardStore::ClipboardStore(QString folder) : folder_(std::move(folder)), writers_(new QThreadPool) {
    // One writer keeps the image files in capture order and the memory of one encoding at a time.
    writers_->setMaxThreadCount(1);
}

ClipboardStore::~ClipboardStore() {
    waitForWrites();
}

QString ClipboardStore::indexPath() const {
    return folder_ + "/index.json";
}
QString ClipboardStore::imagePath(const QString& id) const {
    return folder_ + '/' + id + ".png";
}

QList<RichEntry> ClipboardStore::load() {
    waitForWrites();
    // Older versions left the store readable by every account.
    platform::Paths::ensurePrivate(folder_);
    platform::Paths::tightenPrivate(folder_);
    damaged_ = false;
    QFile file(indexPath());
    if (!file.exists()) return {};
    QByteArray bytes;
    bool tooLarge = file.size() > maxIndexBytes;
    if (tooLarge)
        platform::log(
            QStringLiteral("Tovrika clipboard: index of %1 bytes is over the %2-byte limit; not read")
                .arg(file.size())
                .arg(maxIndexBytes));
    else if (file.open(QIODevice::ReadOnly))
        bytes = file.read(maxIndexBytes + 1);
    // The file may have grown since the size was taken.
    if (bytes.size() > maxIndexBytes) tooLarge = true;
    QJsonParseError error{};
    const QJsonDocument doc = tooLarge ? QJsonDocument() : QJsonDocument::fromJson(bytes, &error);
    bool sound = !tooLarge && file.error() == QFileDevice::NoError &&
                 error.error == QJsonParseError::NoError && doc.isArray();
    const QJsonArray records = doc.array();
    for (const QJsonValue& v : records)
        if (!v.isObject() || !v.toObject().value("type").isString() ||
            !v.toObject().value("value").isString())
            sound = false;
    if (!sound) {
        damaged_ = true;
        QFile::remove(indexPath() + ".damaged");
        if (QFile::copy(indexPath(), indexPath() + ".damaged"))
            QFile::setPermissions(indexPath() + ".damaged", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return {};
    }
    QList<RichEntry> entries;
    for (const QJsonValue& v : records) {
        const QString type = v.toObject().value("type").toString();
        const QString value = v.toObject().value("value").toString();
        if (type == "text") {
            entries.append(RichEntry::makeText(value));
        } else if (type == "file") {
            entries.append(RichEntry::makeFile(value));
        } else if (type == "image") {
            if (!value.endsWith(".png") || value.contains('/')) continue;
            const QString id = value.chopped(4);
            // Only the header is read here; the pixels load when the entry is first shown.
            QImageReader reader(imagePath(id));
            const QSize size = reader.size();
            if (!reader.canRead() || !size.isValid()) continue;
            RichEntry e;
            e.kind = RichEntry::Kind::image;
            e.imageSize = size;
            e.id = id;
            known_.insert(id);
            entries.append(e);
        }
    }
    return entries;
}

void ClipboardStore::save(const QList<RichEntry>& entries, const RichEntry* newImage, const QByteArray& data,
                          const QByteArray& format) {
    platform::Paths::ensurePrivate(folder_);
    if (newImage && newImage->kind == RichEntry::Kind::image) {
        known_.insert(newImage->id);
        const QString path = imagePath(newImage->id);
        const QImage image = newImage->image;
        writers_->start([path, image, data, format] {
            QByteArray png;
            if (data.isEmpty())
                png = encodePng(image);
            else if (format == "png")
                png = data;
            else
                png = encodePng(QImage::fromData(data, format.constData()));
            if (!png.isEmpty()) writeAtomically(path, png);
        });
    }
    writeBehind(entries);
}

void ClipboardStore::clear() {
    platform::Paths::ensurePrivate(folder_);
    // The user asked for everything to go, so this also takes what a damaged index lost.
    damaged_ = false;
    writeBehind({});
    waitForWrites();
}

void ClipboardStore::writeBehind(const QList<RichEntry>& entries) {
    // The index is written (with its disk sync) and old pictures removed on the writer thread, after the
    // picture queued before it: a copy costs the main thread no disk wait.
    QByteArray index = indexBytes(entries);
    QSet<QString> named;
    for (const RichEntry& e : entries)
        if (e.kind == RichEntry::Kind::image) named.insert(e.id + ".png");
    const QString folder = folder_;
    const QString path = indexPath();
    const bool damaged = damaged_;
    const QSet<QString> known = known_;
    writers_->start([folder, path, index = std::move(index), named = std::move(named), damaged, known] {
        writeAtomically(path, index);
        prune(folder, named, damaged, known);
    });
}

void ClipboardStore::waitForWrites() {
    writers_->waitForDone();
}

QByteArray ClipboardStore::pngData(const RichEntry& entry) const {
    QFile file(imagePath(entry.id));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (!bytes.isEmpty()) return bytes;
    }
    return encodePng(entry.image.isNull() ? loadImage(entry.id) : entry.image);
}

QImage ClipboardStore::loadImage(const QString& id) const {
    return QImage(imagePath(id), "PNG");
}

QByteArray ClipboardStore::indexBytes(const QList<RichEntry>& entries) {
    QJsonArray records;
    for (const RichEntry& e : entries) {
        QJsonObject record;
        switch (e.kind) {
        case RichEntry::Kind::text:
            record = {{"type", "text"}, {"value", e.text}};
            break;
        case RichEntry::Kind::image:
            record = {{"type", "image"}, {"value", e.id + ".png"}};
            break;
        case RichEntry::Kind::file:
            record = {{"type", "file"}, {"value", e.filePath}};
            break;
        }
        records.append(record);
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

void ClipboardStore::prune(const QString& folder, const QSet<QString>& named, bool damaged,
                           const QSet<QString>& known) {
    const QStringList files = QDir(folder).entryList({"*.png"}, QDir::Files);
    for (const QString& name : files) {
        if (named.contains(name)) continue;
        if (damaged && !known.contains(name.chopped(4))) continue;
        QFile::remove(folder + '/' + name);
    }
}

} // namespace tovrika
