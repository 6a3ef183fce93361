// The downloads shelf: the newest files of the user's download folder in a popup above the bar.
#include "taskbar/DownloadsPopup.h"
#include "platform/GlobalPointer.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "taskbar/DownloadsShelf.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarStage.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tovrika {

namespace taskbar {

QStringList newestDownloads(QList<DownloadEntry> entries, int limit) {
    std::stable_sort(entries.begin(), entries.end(), [](const DownloadEntry& a, const DownloadEntry& b) {
        if (!b.added) return bool(a.added);
        if (!a.added) return false;
        return *a.added > *b.added;
    });
    QStringList out;
    for (const auto& e : entries) {
        if (out.size() >= limit) break;
        out << e.path;
    }
    return out;
}

QList<DownloadEntry> listDownloads(const QString& folder) {
    QList<DownloadEntry> out;
    QDir dir(folder);
    if (!dir.exists()) return out;
    // Hidden entries (a leading dot) are left out by the filter.
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        DownloadEntry e;
        e.path = info.absoluteFilePath();
        QDateTime added = info.birthTime();
        if (!added.isValid()) added = info.metadataChangeTime();
        if (added.isValid()) e.added = added;
        out.append(e);
    }
    return out;
}

QRectF downloadsPopupFrame(const QRectF& screen, int barHeight, const std::optional<QRectF>& item, int rows) {
    const double height = kDownloadsRowHeight * rows + 44;
    const double y = screen.bottom() - barHeight - 8 - height;
    const double right = screen.x() + screen.width();
    double x = right - 328;
    if (item) x = std::max(screen.x() + 8, std::min(item->x() + item->width() - 300, right - 328));
    return {x, y, kDownloadsWidth, height};
}

} // namespace taskbar

void DownloadsShelf::toggle(std::optional<QRectF> sender) {
    // The item toggles the popup.
    if (popup_) {
        close();
        return;
    }
    const auto screen = taskbar::barScreenFrame(screens_);
    if (!screen) return;
    const QString folder = platform::Paths::downloads();
    if (folder.isEmpty()) return;
    DownloadsPopupModel model;
    model.folder = folder;
    model.files = taskbar::newestDownloads(taskbar::listDownloads(folder));
    model.frame = taskbar::downloadsPopupFrame(*screen, bar_.height(), sender, int(model.files.size()));
    auto popup = bar_.makePopup(PopupKind::downloads);
    if (!popup) return;
    popup->showDownloads(model);
    popup_ = std::move(popup);
    if (auto* pointer = pointer_)
        monitor_ = pointer->addMonitor([this](const platform::PointerEvent& e) {
            if (e.type == platform::PointerEvent::Type::down) pointerDown(e.location);
        });
}

void DownloadsShelf::close() {
    if (monitor_)
        if (auto* pointer = pointer_) pointer->removeMonitor(*monitor_);
    monitor_.reset();
    if (popup_) popup_->close();
    popup_.reset();
}

void DownloadsShelf::pointerDown(const QPointF& global) {
    if (!popup_) return;
    if (popup_->frame().contains(global)) return;
    // On the downloads item the item's own action closes the popup.
    if (const auto item = bar_.trayButtonScreenRect(QStringLiteral("shortcut:downloads"));
        item && item->contains(global))
        return;
    close();
}

bool DownloadsShelf::keyDown(int key) {
    if (!popup_ || key != Qt::Key_Escape) return false;
    close();
    return true;
}

void DownloadsShelf::rowClicked(const QString& path) {
    if (path.isEmpty()) return;
    close();
    workspace_.openFile(path);
}

void DownloadsShelf::openFolder() {
    close();
    const QString folder = platform::Paths::downloads();
    if (folder.isEmpty()) return;
    workspace_.openFile(folder);
}

} // namespace tovrika
