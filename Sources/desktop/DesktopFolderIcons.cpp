#include "desktop/DesktopFolderIcons.h"
#include "desktop/WorkspaceIcons.h"
#include "platform/Defaults.h"
#include "platform/FolderIcons.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace tovrika {

namespace {

const QString kLog = QStringLiteral("Tovrika DesktopFolderIcons: ");

bool isPackageExtension(const QString& suffix) {
    // A constant table, built once.
    static const QSet<QString> packages = {"app", "bundle", "framework", "plugin", "kext"};
    return packages.contains(suffix.toLower());
}

// Files of our tiles for one folder are named after a hash of its path.
QString iconPrefix(const QString& folder) {
    return QString::fromLatin1(
               QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)) +
           '-';
}

void removeTiles(const QString& folder, const QString& keep = {}) {
    QDir dir(DesktopFolderIcons::iconsFolder());
    for (const QString& name : dir.entryList({iconPrefix(folder) + "*.png"}, QDir::Files))
        if (name != keep) dir.remove(name);
}

} // namespace

DesktopFolderIcons::DesktopFolderIcons(platform::Scheduler* scheduler, platform::Defaults* defaults,
                                       platform::FolderIcons* folderIcons)
    : iconSource([folderIcons](const QString& path, int side) {
          return WorkspaceIcons::iconFor(folderIcons, path, side);
      }),
      scheduler_(scheduler), defaults_(defaults), folderIcons_(folderIcons) {}

QStringList DesktopFolderIcons::storedList(const char* key) const {
    auto* d = defaults_;
    return d ? d->value(d->applicationDomain(), key).toStringList() : QStringList();
}

// Adds paths to the stored list of folders we changed, in one read-modify-write.
void DesktopFolderIcons::addToStoredList(const QSet<QString>& paths) {
    auto* d = defaults_;
    if (!d || paths.isEmpty()) return;
    d->update(d->applicationDomain(), DesktopFolderIcons::modifiedDefaultsKey, [&](const QVariant& stored) {
        QSet<QString> all(paths);
        for (const QString& p : stored.toStringList())
            all.insert(p);
        QStringList list(all.begin(), all.end());
        list.sort();
        return QVariant(list);
    });
}

DesktopFolderIcons::~DesktopFolderIcons() {
    if (auto* s = scheduler()) {
        if (debounce_) s->cancel(*debounce_);
        if (periodic_) s->cancel(*periodic_);
    }
}

QString DesktopFolderIcons::desktopPath() const {
    const QString reported = platform::Paths::desktop();
    return reported.isEmpty() ? platform::Paths::home() + "/Desktop" : reported;
}

QString DesktopFolderIcons::iconsFolder() {
    return platform::Paths::applicationSupport() + "/FolderIcons";
}

QStringList DesktopFolderIcons::watchedPaths() const {
    return watcher_ ? watcher_->directories() : QStringList();
}

void DesktopFolderIcons::start() {
    if (running_) return;
    running_ = true;
    platform::log(kLog + "start");
    watcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] { scheduleRescan(); });
    if (!watcher_->addPath(desktopPath()))
        platform::log(kLog + "cannot watch " + desktopPath() + "; the 30-second rescan keeps the icons");
    auto* s = scheduler();
    if (!s) return;
    periodic_ = s->repeating(rescanInterval, [this] {
        if (running_) applyAll();
    });
    // A stop before the first pass runs must not leave icons behind it.
    const quint64 generation = generation_;
    s->async([this, generation] {
        if (generation == generation_) applyAll();
    });
}

void DesktopFolderIcons::stop() {
    if (!running_) return;
    running_ = false;
    ++generation_;
    platform::log(kLog + "stop");
    watcher_.reset();
    if (auto* s = scheduler()) {
        if (debounce_) s->cancel(*debounce_);
        if (periodic_) s->cancel(*periodic_);
    }
    debounce_.reset();
    periodic_.reset();
    restoreAll();
}

void DesktopFolderIcons::forceRefresh(const QString& folder) {
    auto* s = scheduler();
    if (!s) return;
    s->async([this, folder] {
        if (!running_) return;
        lastFingerprint_.remove(folder);
        lastApplyAt_.remove(folder);
        if (applyIcon(folder)) addToStoredList({folder});
    });
}

void DesktopFolderIcons::scheduleRescan() {
    auto* s = scheduler();
    if (!s || !running_) return;
    if (debounce_) s->cancel(*debounce_);
    debounce_ = s->after(debounceDelay, [this] {
        debounce_.reset();
        applyAll();
    });
}

void DesktopFolderIcons::applyAll() {
    const QString desktop = desktopPath();
    QDir dir(desktop);
    // The rescan retries every 30 s; a missing folder is worth one line until it comes back.
    const QString unreadable = kLog + "cannot read " + desktop;
    if (!dir.exists() || !QFileInfo(desktop).isReadable()) {
        platform::logOnce(unreadable, unreadable);
        return;
    }
    platform::forgetLoggedOnce(unreadable);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QSet<QString> changed;
    QStringList folders;
    int rendered = 0, skipped = 0;
    for (const QFileInfo& entry : entries) {
        // A link is not itself a folder, whatever it points at.
        if (entry.isSymLink() || !entry.isDir() || isPackageExtension(entry.suffix())) continue;
        const QString path = entry.absoluteFilePath();
        folders << path;
        if (applyIcon(path)) {
            changed.insert(path);
            ++rendered;
        } else {
            ++skipped;
        }
    }
    addToStoredList(changed);
    if (running_) updateWatched(folders);
    platform::log(kLog + QString("applyAll done — rendered=%1 skipped=%2 of %3 items")
                             .arg(rendered)
                             .arg(skipped)
                             .arg(entries.size()));
}

void DesktopFolderIcons::updateWatched(const QStringList& folders) {
    if (!watcher_) return;
    // Each Desktop folder too: a change inside one changes its tile.
    const QSet<QString> wanted(folders.begin(), folders.end());
    for (const QString& path : watcher_->directories())
        if (path != desktopPath() && !wanted.contains(path)) watcher_->removePath(path);
    const QStringList current = watcher_->directories();
    QStringList added;
    for (const QString& path : folders)
        if (!current.contains(path)) added << path;
    if (!added.isEmpty()) watcher_->addPaths(added);
}

bool DesktopFolderIcons::applyIcon(const QString& folder) {
    auto* s = scheduler();
    auto* icons = folderIcons_;
    if (!s || !icons) return false;
    const double now = s->now();
    if (auto it = lastApplyAt_.find(folder); it != lastApplyAt_.end() && now - *it < cooldown) return false;

    const QStringList entries = topLevelEntries(folder);
    const qint64 print = fingerprint(entries);
    if (auto it = lastFingerprint_.find(folder); it != lastFingerprint_.end() && *it == print) return false;

    QList<QImage> drawn;
    for (const QString& entry : entries.mid(0, 4))
        drawn << iconSource(entry, 256);
    const QImage tile = renderComposite(drawn, QSizeF(tileSide, tileSide));

    const QString fileName = iconPrefix(folder) + QString::number(quint64(print), 16) + ".png";
    const QString file = platform::Paths::ensure(iconsFolder()) + '/' + fileName;
    QString error;
    // Light compression: the tile is mostly flat colour, and the encoding runs on the main thread.
    bool ok = tile.save(file, "PNG", 90);
    if (!ok) error = "cannot write " + file;
    if (ok) {
        // The user's own icon is kept to give back on stop.
        const std::optional<QString> current = icons->customIcon(folder);
        if (current && !isOwnIcon(*current))
            if (auto* d = defaults_)
                d->update(d->applicationDomain(), savedIconsDefaultsKey, [&](const QVariant& stored) {
                    QVariantMap map = stored.toMap();
                    map.insert(folder, *current);
                    return QVariant(map);
                });
        ok = icons->setCustomIcon(folder, QUrl::fromLocalFile(file).toString(), &error);
    }
    if (!ok) {
        platform::log(
            kLog +
            QString("✗ setIcon failed for %1 (%2 items): %3").arg(folder).arg(drawn.size()).arg(error));
        QFile::remove(file);
        return false;
    }
    removeTiles(folder, fileName);
    platform::log(kLog + QString("✓ %1 (%2 items)").arg(QFileInfo(folder).fileName()).arg(drawn.size()));
    lastFingerprint_.insert(folder, print);
    lastApplyAt_.insert(folder, now);
    // The folder's modification date stays as it was: the icon lives in the metadata store.
    return true;
}

bool DesktopFolderIcons::isOwnIcon(const QString& uri) const {
    const QUrl url(uri);
    return url.isLocalFile() && url.toLocalFile().startsWith(iconsFolder() + '/');
}

void DesktopFolderIcons::restoreAll() {
    auto* icons = folderIcons_;
    auto* d = defaults_;
    if (icons && d) {
        const QVariantMap saved = d->value(d->applicationDomain(), savedIconsDefaultsKey).toMap();
        for (const QString& folder : storedList(modifiedDefaultsKey)) {
            const std::optional<QString> current = icons->customIcon(folder);
            // An icon the user chose after ours stays.
            if (current && !isOwnIcon(*current)) {
            } else if (saved.contains(folder)) {
                icons->setCustomIcon(folder, saved.value(folder).toString());
            } else {
                icons->clearCustomIcon(folder);
            }
            removeTiles(folder);
        }
        d->setValue(d->applicationDomain(), modifiedDefaultsKey, QStringList());
        d->remove(d->applicationDomain(), savedIconsDefaultsKey);
    }
    lastFingerprint_.clear();
    lastApplyAt_.clear();
}

QStringList DesktopFolderIcons::topLevelEntries(const QString& folder) {
    QDir dir(folder);
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QFileInfo& e) {
                                     const QString name = e.fileName();
                                     return name == QStringLiteral("Icon\r") || name.startsWith('.');
                                 }),
                  entries.end());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Item {
        QString path, name;
        qint64 modified;
    };
    QList<Item> items;
    for (const QFileInfo& e : entries) {
        const QDateTime m = e.fileTime(QFileDevice::FileModificationTime);
        // A date that cannot be read counts as the distant past.
        items.append({e.absoluteFilePath(), e.fileName(), m.isValid() ? m.toMSecsSinceEpoch() : LLONG_MIN});
    }
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return collator.compare(a.name, b.name) < 0;
    });
    QStringList out;
    for (const Item& i : items)
        out << i.path;
    return out;
}

qint64 DesktopFolderIcons::fingerprint(const QStringList& entries) {
    QStringList names;
    for (const QString& e : entries)
        names << QFileInfo(e).fileName();
    const QByteArray digest = QCryptographicHash::hash(names.join('\n').toUtf8(), QCryptographicHash::Sha1);
    qint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest[i]);
    return value;
}

QList<QRectF> DesktopFolderIcons::cellLayout(int count, const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const double m = 0.1 * w, g = 0.05 * w;
    const QRectF inner(m, m, w - 2 * m, h - 2 * m);
    const double c = (inner.width() - g) / 2;
    const double minX = inner.left(), minY = inner.top(), maxY = inner.bottom();
    const double midX = inner.center().x(), midY = inner.center().y();
    if (count <= 0) return {};
    if (count == 1) {
        const double side = 0.7 * inner.width();
        return {QRectF(midX - side / 2, midY - side / 2, side, side)};
    }
    if (count == 2) return {QRectF(minX, midY - c / 2, c, c), QRectF(minX + c + g, midY - c / 2, c, c)};
    if (count == 3)
        return {QRectF(minX, maxY - c, c, c), QRectF(minX + c + g, maxY - c, c, c),
                QRectF(midX - c / 2, minY, c, c)};
    return {QRectF(minX, maxY - c, c, c), QRectF(minX + c + g, maxY - c, c, c), QRectF(minX, minY, c, c),
            QRectF(minX + c + g, minY, c, c)};
}

QImage DesktopFolderIcons::renderComposite(const QList<QImage>& icons, const QSizeF& size) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = size.width(), h = size.height();
    const double lw = std::max(0.025 * w, 2.0);
    const double r = 0.22 * w;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h).adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), r, r);
    p.fillPath(outline, QColor(255, 255, 255, qRound(0.6 * 255)));
    const QList<QRectF> cells = cellLayout(int(icons.size()), size);
    for (int i = 0; i < std::min(cells.size(), icons.size()); ++i) {
        const QRectF& c = cells[i];
        // The layout's y axis points up; the image's points down.
        p.drawImage(QRectF(c.x(), h - c.y() - c.height(), c.width(), c.height()), icons[i]);
    }
    p.strokePath(outline, QPen(QColor(255, 255, 255, qRound(0.65 * 255)), lw));
    p.end();
    return image;
}

} // namespace tovrika
