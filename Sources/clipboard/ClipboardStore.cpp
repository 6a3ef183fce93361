#include "clipboard/ClipboardStore.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

// A stand-in is the text's start, "…", a line break and "[<key>.txt]".
constexpr qsizetype kStandInStart = 1024;
constexpr qsizetype kKeyLength = 64;
constexpr qsizetype kStandInTail = 3 + kKeyLength + 5;
// Temporaries of older versions carry no lock to tell a live writer by; any write is long over
// after this.
constexpr qint64 kUnheldTemporaryAge = 600;

struct Record {
    QString type, value;
};

// What the user copied is for this account only; the temporary is locked while it exists.
bool writeReplacing(const QString& path, const QByteArray& data) {
    platform::FileReplacement replacement(path);
    return replacement.write(data) && replacement.commit();
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

bool isTextFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}\\.txt$"));
    return pattern.match(name).hasMatch();
}

// The index's records; nullopt when there is none or it is not a sound array of records.
std::optional<QList<Record>> readRecords(const QString& path, bool& damaged) {
    damaged = false;
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    QByteArray bytes;
    bool tooLarge = file.size() > ClipboardStore::maxIndexBytes;
    if (tooLarge)
        platform::log(
            QStringLiteral("Tovrika clipboard: index of %1 bytes is over the %2-byte limit; not read")
                .arg(file.size())
                .arg(ClipboardStore::maxIndexBytes));
    else if (file.open(QIODevice::ReadOnly))
        bytes = file.read(ClipboardStore::maxIndexBytes + 1);
    // The file may have grown since the size was taken.
    if (bytes.size() > ClipboardStore::maxIndexBytes) tooLarge = true;
    QJsonParseError error{};
    const QJsonDocument doc = tooLarge ? QJsonDocument() : QJsonDocument::fromJson(bytes, &error);
    bool sound = !tooLarge && file.error() == QFileDevice::NoError &&
                 error.error == QJsonParseError::NoError && doc.isArray();
    QList<Record> records;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        if (!v.isObject() || !o.value("type").isString() || !o.value("value").isString()) {
            sound = false;
            break;
        }
        records.append({o.value("type").toString(), o.value("value").toString()});
    }
    if (!sound) {
        damaged = true;
        return std::nullopt;
    }
    return records;
}

// A three-way merge of histories (newest first, entries by identity): `mine` was made from `base`,
// `theirs` is the store now. What this copy put at the front since `base` comes first, then the
// store's entries in the store's order, without those this copy removed.
QStringList mergeOrder(const QStringList& base, const QStringList& mine, const QStringList& theirs) {
    // The longest tail of `mine` in `base`'s order is what this copy left where it was.
    qsizetype front = mine.size() - 1;
    for (qsizetype j = base.size() - 1; front >= 0 && j >= 0; --j)
        if (mine[front] == base[j]) --front;
    QStringList out = mine.mid(0, front + 1);
    QSet<QString> taken(out.begin(), out.end());
    const QSet<QString> kept(mine.begin(), mine.end());
    const QSet<QString> before(base.begin(), base.end());
    for (const QString& key : theirs) {
        if (taken.contains(key) || (before.contains(key) && !kept.contains(key))) continue;
        taken.insert(key);
        out.append(key);
    }
    return out;
}

} // namespace

struct ClipboardStore::Job {
    QList<RichEntry> base, mine;
    quint64 save = 0; // 0: only removes text files nobody names
    std::optional<RichEntry> image;
    QByteArray data, format;
    bool damaged = false;
    QSet<QString> known;
};

ClipboardStore::ClipboardStore(QString folder, platform::Scheduler* scheduler)
    : folder_(std::move(folder)), scheduler_(scheduler), writers_(new QThreadPool) {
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
QString ClipboardStore::textPath(const QString& key) const {
    return folder_ + '/' + key + ".txt";
}
QString ClipboardStore::lockPath() const {
    // Hidden, so a look into the folder finds the history's files only.
    return folder_ + "/.lock";
}

QString ClipboardStore::storedText(const QString& text) {
    if (text.size() <= inlineTextLength) return text;
    QString key;
    {
        std::lock_guard lock(mutex_);
        const auto it = textKeys_.constFind(text.constData());
        if (it != textKeys_.cend() && it->first.size() == text.size()) key = it->second;
    }
    if (key.isEmpty()) {
        key =
            QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
        std::lock_guard lock(mutex_);
        if (textKeys_.size() >= 4 * maxEntries) textKeys_.clear();
        textKeys_.insert(text.constData(), {text, key});
    }
    qsizetype start = kStandInStart;
    if (text.at(start - 1).isHighSurrogate()) --start; // never half a character
    return text.left(start) + QChar(0x2026) + "\n[" + key + ".txt]";
}

std::optional<QString> ClipboardStore::textKey(const QString& stored) {
    if (stored.size() < kStandInTail || !stored.endsWith(QLatin1String(".txt]"))) return std::nullopt;
    const QStringView tail = QStringView(stored).right(kStandInTail);
    if (tail[0] != QChar(0x2026) || tail[1] != '\n' || tail[2] != '[') return std::nullopt;
    const QStringView key = tail.mid(3, kKeyLength);
    for (QChar c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return key.toString();
}

bool ClipboardStore::writeTextFile(const QString& text) {
    if (text.size() <= inlineTextLength) return true;
    const QString path = textPath(*textKey(storedText(text)));
    // Named after its content and written whole: a file of that name holds this text already.
    if (QFileInfo::exists(path)) return true;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maxTextBytes) {
        platform::logOnce(
            "clipboard-text-over-limit",
            QStringLiteral("Tovrika clipboard: a copied text of %1 bytes is kept for this session "
                           "only; texts over %2 bytes are not stored")
                .arg(utf8.size())
                .arg(maxTextBytes));
        return false;
    }
    platform::Paths::ensurePrivate(folder_);
    return writeReplacing(path, utf8);
}

std::optional<QString> ClipboardStore::resolveText(const QString& stored,
                                                   const QHash<QString, QString>& known) const {
    const std::optional<QString> key = textKey(stored);
    if (!key) return stored;
    if (auto it = known.constFind(*key); it != known.cend()) return *it;
    QFile file(textPath(*key));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxTextBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxTextBytes + 1);
    if (bytes.size() > maxTextBytes || file.error() != QFileDevice::NoError) return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    if (!text.startsWith(QStringView(stored).left(stored.size() - kStandInTail))) return std::nullopt;
    return text;
}

void ClipboardStore::setSettingsTexts(std::function<QStringList()> read) {
    settingsTexts_ = std::move(read);
}

QList<RichEntry> ClipboardStore::load() {
    waitForWrites();
    // Older versions left the store readable by every account.
    platform::Paths::ensurePrivate(folder_);
    platform::Paths::tightenPrivate(folder_);
    // A writer that died half-way left its temporary, with what was copied in it.
    platform::FileReplacement::removeAbandoned(folder_);
    const QDateTime cutoff = (scheduler_ ? scheduler_->currentDateTime() : QDateTime::currentDateTime())
                                 .addSecs(-kUnheldTemporaryAge);
    static const QRegularExpression olderTemporary(
        QStringLiteral("^(index\\.json|.+\\.png)\\.[A-Za-z0-9]{6}$"));
    for (const QFileInfo& info : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
        if (olderTemporary.match(info.fileName()).hasMatch() && info.lastModified() < cutoff)
            QFile::remove(info.absoluteFilePath());

    damaged_ = false;
    base_.clear();
    {
        std::lock_guard lock(mutex_);
        merged_.reset();
    }
    const std::optional<QList<Record>> records = readRecords(indexPath(), damaged_);
    if (damaged_) {
        QFile::remove(indexPath() + ".damaged");
        if (QFile::copy(indexPath(), indexPath() + ".damaged"))
            QFile::setPermissions(indexPath() + ".damaged", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!records) return {};
    QList<RichEntry> entries;
    for (const Record& r : *records) {
        if (r.type == "text") {
            if (const std::optional<QString> text = resolveText(r.value))
                entries.append(RichEntry::makeText(*text));
        } else if (r.type == "file") {
            entries.append(RichEntry::makeFile(r.value));
        } else if (r.type == "image") {
            if (!r.value.endsWith(".png") || r.value.contains('/')) continue;
            const QString id = r.value.chopped(4);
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
    base_ = entries;
    return entries;
}

void ClipboardStore::save(const QList<RichEntry>& entries, const RichEntry* newImage, const QByteArray& data,
                          const QByteArray& format) {
    platform::Paths::ensurePrivate(folder_);
    Job job;
    job.base = base_;
    job.mine = entries;
    job.save = ++saves_;
    base_ = entries;
    if (newImage && newImage->kind == RichEntry::Kind::image) {
        known_.insert(newImage->id);
        job.image = *newImage;
        job.data = data;
        job.format = format;
    }
    job.damaged = damaged_;
    job.known = known_;
    // The merge and the writes run on the writer thread, after the picture queued before: a copy
    // costs the main thread no disk wait.
    writers_->start([this, job = std::move(job)] { run(job); });
}

void ClipboardStore::removeUnnamedTexts() {
    Job job;
    job.damaged = damaged_;
    writers_->start([this, job = std::move(job)] { run(job); });
}

std::optional<QList<RichEntry>> ClipboardStore::takeMerged() {
    std::lock_guard lock(mutex_);
    if (!merged_ || merged_->first != saves_) return std::nullopt;
    QList<RichEntry> entries = std::move(merged_->second);
    merged_.reset();
    base_ = entries;
    return entries;
}

QString ClipboardStore::identity(const RichEntry& e) {
    switch (e.kind) {
    case RichEntry::Kind::image:
        return "i:" + e.id;
    case RichEntry::Kind::file:
        return "f:" + e.filePath;
    case RichEntry::Kind::text:
        break;
    }
    return "t:" + storedText(e.text);
}

QByteArray ClipboardStore::pngOf(const Job& job) {
    if (!job.image) return {};
    if (job.data.isEmpty()) return encodePng(job.image->image);
    if (job.format == "png") return job.data;
    return encodePng(QImage::fromData(job.data, job.format.constData()));
}

void ClipboardStore::run(const Job& job) {
    const QByteArray png = pngOf(job);
    platform::FileLock lock(lockPath());
    if (!lock.acquire(lockTimeoutMs)) {
        platform::logOnce(
            "clipboard-store-lock:" + folder_,
            QStringLiteral("Tovrika clipboard: could not lock %1 (%2); the history goes with the next copy")
                .arg(folder_, lock.whyNot()));
        if (job.save && !unwrittenBase_) unwrittenBase_ = job.base;
        // The picture waits in memory: written now, another copy would delete it as unnamed.
        if (!png.isEmpty()) unwrittenImages_.append({job.image->id, png});
        return;
    }
    platform::forgetLoggedOnce("clipboard-store-lock:" + folder_);
    // The pictures go first: no copy prunes while this one holds the lock.
    if (!png.isEmpty()) unwrittenImages_.append({job.image->id, png});
    for (const auto& [id, bytes] : std::as_const(unwrittenImages_))
        writeReplacing(imagePath(id), bytes);
    unwrittenImages_.clear();

    bool damaged = false;
    if (!job.save) {
        QList<RichEntry> named;
        for (const Record& r : readRecords(indexPath(), damaged).value_or(QList<Record>()))
            if (r.type == "text" && textKey(r.value)) named.append(RichEntry::makeText(r.value));
        removeUnnamedTextFiles(named, job.damaged || damaged);
        return;
    }
    QSet<QString> known = job.known;
    const QList<RichEntry> result = merge(job, known, damaged);
    for (const RichEntry& e : result)
        if (e.kind == RichEntry::Kind::text) writeTextFile(e.text);
    if (!writeReplacing(indexPath(),
                        indexBytes(result, [this](const QString& text) { return storedText(text); }))) {
        if (!unwrittenBase_) unwrittenBase_ = job.base;
        return;
    }
    unwrittenBase_.reset();
    // An index that is damaged now (another program wrote it) may have named any file.
    removeUnnamedImages(result, job.damaged || damaged, known);
    removeUnnamedTextFiles(result, job.damaged || damaged);
    publish(job, result);
}

QList<RichEntry> ClipboardStore::merge(const Job& job, QSet<QString>& known, bool& damaged) {
    const QList<Record> theirs = readRecords(indexPath(), damaged).value_or(QList<Record>());
    const QList<RichEntry> base = unwrittenBase_.value_or(job.base);
    QStringList baseKeys, mineKeys, theirKeys;
    QHash<QString, RichEntry> mine;
    QHash<QString, QString> knownTexts; // file key to text, for the stand-ins this copy holds
    for (const RichEntry& e : base)
        baseKeys.append(identity(e));
    for (const RichEntry& e : job.mine) {
        const QString key = identity(e);
        mineKeys.append(key);
        mine.insert(key, e);
        if (e.kind == RichEntry::Kind::text)
            if (const auto file = textKey(key.mid(2))) knownTexts.insert(*file, e.text);
    }
    QHash<QString, Record> stored;
    for (const Record& r : theirs) {
        QString key;
        if (r.type == "text")
            key = "t:" + (textKey(r.value) ? r.value : storedText(r.value));
        else if (r.type == "file")
            key = "f:" + r.value;
        else if (r.type == "image" && r.value.endsWith(".png") && !r.value.contains('/'))
            key = "i:" + r.value.chopped(4);
        else
            continue; // a type of a later version
        if (key.startsWith("i:")) known.insert(key.mid(2));
        theirKeys.append(key);
        stored.insert(key, r);
    }

    QList<RichEntry> result;
    for (const QString& key : mergeOrder(baseKeys, mineKeys, theirKeys)) {
        if (result.size() >= maxEntries) break;
        if (auto it = mine.constFind(key); it != mine.cend()) {
            result.append(*it);
            continue;
        }
        // Another copy's entry, made as a start would make it.
        const Record& r = stored[key];
        if (r.type == "text") {
            if (const std::optional<QString> text = resolveText(r.value, knownTexts))
                result.append(RichEntry::makeText(*text));
        } else if (r.type == "file") {
            result.append(RichEntry::makeFile(r.value));
        } else {
            QImageReader reader(imagePath(key.mid(2)));
            const QSize size = reader.size();
            if (!reader.canRead() || !size.isValid()) continue;
            RichEntry e;
            e.kind = RichEntry::Kind::image;
            e.imageSize = size;
            e.id = key.mid(2);
            result.append(e);
        }
    }
    return result;
}

void ClipboardStore::publish(const Job& job, const QList<RichEntry>& result) {
    std::lock_guard guard(mutex_);
    merged_ = std::make_pair(job.save, result);
    // Only the texts still in the history stay hashed: the cache keeps its texts alive.
    QHash<const void*, std::pair<QString, QString>> keys;
    for (const QList<RichEntry>* list : {&job.mine, static_cast<const QList<RichEntry>*>(&result)})
        for (const RichEntry& e : *list)
            if (auto it = textKeys_.constFind(e.text.constData());
                it != textKeys_.cend() && !e.text.isEmpty())
                keys.insert(it.key(), *it);
    textKeys_ = std::move(keys);
}

void ClipboardStore::removeUnnamedImages(const QList<RichEntry>& entries, bool damaged,
                                         const QSet<QString>& known) {
    QSet<QString> named;
    for (const RichEntry& e : entries)
        if (e.kind == RichEntry::Kind::image) named.insert(e.id + ".png");
    for (const QString& name : QDir(folder_).entryList({"*.png"}, QDir::Files)) {
        if (named.contains(name)) continue;
        if (damaged && !known.contains(name.chopped(4))) continue;
        QFile::remove(folder_ + '/' + name);
    }
}

void ClipboardStore::removeUnnamedTextFiles(const QList<RichEntry>& entries, bool damaged) {
    // A damaged index may have named any of them.
    if (damaged) return;
    QStringList files = QDir(folder_).entryList({"*.txt"}, QDir::Files);
    files.removeIf([](const QString& name) { return !isTextFileName(name); });
    if (files.isEmpty()) return;
    QSet<QString> named;
    for (const RichEntry& e : entries)
        if (e.kind == RichEntry::Kind::text)
            if (const auto key = textKey(storedText(e.text))) named.insert(*key + ".txt");
    // The settings' text history names files too; it is read only now, under the lock.
    if (settingsTexts_)
        for (const QString& stored : settingsTexts_())
            if (const auto key = textKey(stored)) named.insert(*key + ".txt");
    for (const QString& name : std::as_const(files))
        if (!named.contains(name)) QFile::remove(folder_ + '/' + name);
}

void ClipboardStore::clear(const std::function<void()>& alsoUnderLock) {
    waitForWrites();
    platform::Paths::ensurePrivate(folder_);
    platform::FileLock lock(lockPath());
    // The user asked for everything to go: without the lock it goes all the same.
    lock.acquire(lockTimeoutMs);
    if (alsoUnderLock) alsoUnderLock();
    // This also takes what a damaged index lost.
    damaged_ = false;
    base_.clear();
    unwrittenBase_.reset();
    unwrittenImages_.clear();
    {
        std::lock_guard guard(mutex_);
        merged_.reset();
    }
    writeReplacing(indexPath(), "[]");
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({"*.png", "*.txt"}, QDir::Files))
        if (name.endsWith(".png") || isTextFileName(name)) QFile::remove(folder_ + '/' + name);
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

QByteArray ClipboardStore::indexBytes(const QList<RichEntry>& entries,
                                      const std::function<QString(const QString&)>& stored) {
    QJsonArray records;
    for (const RichEntry& e : entries) {
        QJsonObject record;
        switch (e.kind) {
        case RichEntry::Kind::text:
            record = {{"type", "text"}, {"value", stored(e.text)}};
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

} // namespace tovrika
