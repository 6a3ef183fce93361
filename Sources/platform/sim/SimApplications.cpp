#include "platform/sim/SimApplications.h"

#include <QFileInfo>
#include <algorithm>

namespace tovrika::platform::sim {

InstalledApplication& SimApplications::add(const QString& folder, InstalledApplication app) {
    if (!folders_.contains(folder)) folders_ << folder;
    if (app.reference.isEmpty()) app.reference = folder + '/' + app.id + ".desktop";
    const QString reference = app.reference;
    auto& list = entries_[folder];
    list << std::move(app);
    std::stable_sort(list.begin(), list.end(),
                     [](const InstalledApplication& a, const InstalledApplication& b) {
                         return QFileInfo(a.reference).fileName() < QFileInfo(b.reference).fileName();
                     });
    for (auto& a : list)
        if (a.reference == reference) return a;
    return list.back();
}

QList<InstalledApplication> SimApplications::entriesIn(const QString& folder, const QString&) const {
    return entries_.value(folder);
}

std::optional<InstalledApplication> SimApplications::describe(const QString& reference,
                                                              const QString&) const {
    for (const auto& list : entries_)
        for (const auto& a : list)
            if (a.reference == reference) return a;
    return std::nullopt;
}

QString SimApplications::locate(const QStringList& fileNames) const {
    for (const QString& name : fileNames)
        for (const QString& folder : folders_)
            for (const auto& a : entries_.value(folder))
                if (QFileInfo(a.reference).fileName() == name) return a.reference;
    return {};
}

} // namespace tovrika::platform::sim
