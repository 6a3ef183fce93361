#pragma once
// Gives every ordinary folder on the Desktop an icon that previews its contents: a translucent
// rounded tile with the icons of its four newest entries, stored as the folder's custom icon in
// the file manager's metadata.
#include "platform/Scheduler.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace tovrika {

namespace platform {
class Defaults;
class FolderIcons;
} // namespace platform

class DesktopFolderIcons {
public:
    static constexpr const char* modifiedDefaultsKey = "desktopFolderIconsModified";
    // The icons the user had given folders before we replaced them: folder path to icon address.
    static constexpr const char* savedIconsDefaultsKey = "desktopFolderIconsSaved";
    static constexpr double cooldown = 3.0;
    static constexpr double debounceDelay = 0.5;
    static constexpr double rescanInterval = 30.0;
    static constexpr int tileSide = 512;

    // Each service may be absent: without a scheduler nothing is scheduled, without defaults
    // nothing is remembered, without folder icons no icon is set.
    DesktopFolderIcons(platform::Scheduler* scheduler, platform::Defaults* defaults,
                       platform::FolderIcons* folderIcons);
    ~DesktopFolderIcons();

    void start();
    // Stops watching and gives every folder we changed its earlier icon back.
    void stop();
    bool isRunning() const { return running_; }
    // Re-renders one Desktop folder's icon at the next turn, ignoring its cooldown and fingerprint.
    void forceRefresh(const QString& folder);

    // The Desktop changed: one full pass 0.5 s after the last of a burst.
    void scheduleRescan();
    // One full pass over the Desktop.
    void applyAll();
    // Repaints one folder when its entry list changed; true when a new icon was set.
    bool applyIcon(const QString& folder);

    QString desktopPath() const;
    // Where the rendered tiles are kept.
    static QString iconsFolder();
    // The folder's entries, newest first (ties by name), without hidden ones.
    static QStringList topLevelEntries(const QString& folder);
    static qint64 fingerprint(const QStringList& entries);
    // Icon cells of a tile of `size`, in a y-up coordinate system, in drawing order.
    static QList<QRectF> cellLayout(int count, const QSizeF& size);
    static QImage renderComposite(const QList<QImage>& icons, const QSizeF& size);

    // The icon of an entry (the workspace icon unless a test replaces it).
    std::function<QImage(const QString& path, int side)> iconSource;
    // The folders now watched, for the look of tests.
    QStringList watchedPaths() const;

private:
    bool isOwnIcon(const QString& uri) const;
    void restoreAll();
    void updateWatched(const QStringList& folders);
    platform::Scheduler* scheduler() const { return scheduler_; }
    QStringList storedList(const char* key) const;
    void addToStoredList(const QSet<QString>& paths);

    platform::Scheduler* scheduler_;
    platform::Defaults* defaults_;
    platform::FolderIcons* folderIcons_;
    bool running_ = false;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::optional<platform::TimerId> debounce_;
    std::optional<platform::TimerId> periodic_;
    QHash<QString, qint64> lastFingerprint_;
    QHash<QString, double> lastApplyAt_;
    // Bumped by stop(), so a pass queued before it finds itself outdated.
    quint64 generation_ = 0;
};

} // namespace tovrika
