#include "taskbar/TaskbarBadges.h"
#include "platform/LauncherBadges.h"
#include "platform/Workspace.h"
#include "taskbar/AppRow.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"

#include <QFileInfo>

namespace tovrika {

TaskbarBadges::~TaskbarBadges() {
    if (timer_) scheduler_.cancel(*timer_);
    if (auto* source = launcherBadges_; source && observer_) source->removeObserver(*observer_);
}

void TaskbarBadges::start() {
    auto* source = launcherBadges_;
    if (source && source->announcesChanges()) {
        if (!observer_) observer_ = source->addObserver([this] { updateBadges(); });
    } else if (!timer_) {
        timer_ = scheduler_.repeating(pollInterval, [this] { updateBadges(); });
    }
    updateBadges();
}

void TaskbarBadges::stop() {
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
    if (auto* source = launcherBadges_; source && observer_) source->removeObserver(*observer_);
    observer_.reset();
    shown_.clear();
}

QMap<QString, QString> TaskbarBadges::fetchDockBadges() {
    QMap<QString, QString> map;
    auto* source = launcherBadges_;
    if (!source) return map;
    const bool detailed = debugPolls_ <= 2;
    if (detailed) ++debugPolls_;
    const QMap<QString, QString> byEntry = source->badges();
    if (detailed)
        TaskbarDebugLog::zlog(scheduler_, QStringLiteral("badges: list with %1 items").arg(byEntry.size()));
    for (const auto& app : workspace_.runningApplications()) {
        const QString id = QFileInfo(app.desktopEntryPath).fileName();
        const QString path = taskbar::appPath(app);
        const auto it = byEntry.find(id);
        const bool found = !id.isEmpty() && it != byEntry.end() && !it->isEmpty() && !path.isEmpty();
        if (detailed)
            TaskbarDebugLog::zlog(scheduler_, QStringLiteral("badges: item %1 label=%2 url=%3")
                                                  .arg(id.isEmpty() ? "-" : id, found ? *it : "-",
                                                       path.isEmpty() ? "-" : path));
        if (found) map.insert(taskbar::resolvedPath(path), *it);
    }
    if (detailed) {
        QStringList pairs;
        for (auto it = map.begin(); it != map.end(); ++it)
            pairs << it.key() + "=" + it.value();
        TaskbarDebugLog::zlog(scheduler_, QStringLiteral("badges: result {") + pairs.join(", ") + "}");
    }
    return map;
}

void TaskbarBadges::updateBadges() {
    const QMap<QString, QString> map = fetchDockBadges();
    if (map != last_) {
        QStringList pairs;
        for (auto it = map.begin(); it != map.end(); ++it)
            pairs << it.key() + "=" + it.value();
        TaskbarDebugLog::zlog(scheduler_, QStringLiteral("badges changed: {") + pairs.join(", ") + "}");
        last_ = map;
    }
    apply();
}

void TaskbarBadges::rowRebuilt() {
    shown_ = QList<std::optional<QString>>(row_.entries().size());
    apply();
}

void TaskbarBadges::apply() {
    const QList<RowEntry>& row = row_.entries();
    if (shown_.size() != row.size()) shown_ = QList<std::optional<QString>>(row.size());
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i].separator) continue;
        std::optional<QString> value;
        const QString& path = row[i].button.bundlePath;
        if (!path.isEmpty()) {
            const auto it = last_.find(taskbar::resolvedPath(path));
            if (it != last_.end()) value = *it;
        }
        if (value == shown_[i]) continue; // a steady badge costs nothing
        shown_[i] = value;
        if (auto* view = bar_.view()) view->setBadge(int(i), value);
    }
}

std::optional<QString> TaskbarBadges::badgeValue(int index) const {
    if (index < 0 || index >= shown_.size()) return std::nullopt;
    return shown_[index];
}

} // namespace tovrika
