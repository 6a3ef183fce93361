#include "startmenu/LauncherModel.h"

namespace tovrika::startmenu {

void LauncherModel::setApps(QList<AppInfo> apps) {
    allApps_ = std::move(apps);
    lowerNames_.clear();
    for (const AppInfo& a : allApps_)
        lowerNames_ << a.name.toLower();
    clear();
}

void LauncherModel::updateResults(const QString& query) {
    const QString q = query.trimmed().toLower();
    matches_.clear();
    selected_ = 0;
    if (q.isEmpty()) return;
    QList<const AppInfo*> contains;
    for (qsizetype i = 0; i < allApps_.size(); ++i) {
        const AppInfo& a = allApps_[i];
        const QString& name = lowerNames_[i];
        if (name.startsWith(q)) {
            matches_ << a;
            if (matches_.size() == maxRows) return;
        } else if (contains.size() < maxRows && name.contains(q)) {
            contains << &a;
        }
    }
    for (const AppInfo* a : contains) {
        if (matches_.size() == maxRows) break;
        matches_ << *a;
    }
}

void LauncherModel::move(int step) {
    const int n = matches_.size();
    if (n == 0) return;
    selected_ = ((selected_ + step) % n + n) % n;
}

const AppInfo* LauncherModel::selectedApp() const {
    return selected_ >= 0 && selected_ < matches_.size() ? &matches_[selected_] : nullptr;
}

void LauncherModel::clear() {
    matches_.clear();
    selected_ = 0;
}

int LauncherModel::panelHeight() const {
    const int k = std::min<int>(matches_.size(), maxRows);
    return k == 0 ? fieldHeight : k * rowHeight + 68;
}

} // namespace tovrika::startmenu
