#include "windows/ComposerGroups.h"
#include "app/Settings.h"

#include <algorithm>
#include <functional>

namespace tovrika {
namespace {

QString groupsKey() {
    return QStringLiteral("composerGroups");
}

ComposerGroupList dedupeKeepFirst(const ComposerGroupList& groups) {
    ComposerGroupList out;
    for (const QStringList& g : groups) {
        QStringList unique;
        for (const QString& id : g)
            if (!unique.contains(id)) unique.append(id);
        if (unique.size() >= 2) out.append(unique);
    }
    return out;
}

} // namespace

ComposerGroupList composerGroups(const Settings& settings) {
    QVariant v = settings.read(groupsKey());
    if (v.typeId() != QMetaType::QVariantList) return {};
    ComposerGroupList out;
    for (const QVariant& g : v.toList()) {
        if (g.typeId() != QMetaType::QVariantList) return {};
        QStringList ids;
        for (const QVariant& id : g.toList()) {
            if (id.typeId() != QMetaType::QString) return {};
            ids.append(id.toString());
        }
        out.append(ids);
    }
    return out;
}

void setComposerGroups(Settings& settings, const ComposerGroupList& groups) {
    QVariantList stored;
    for (const QStringList& g : dedupeKeepFirst(groups))
        stored.append(QVariant(g));
    settings.write(groupsKey(), stored);
}

void composerGroupRemove(Settings& settings, const QString& bundleID) {
    ComposerGroupList groups = composerGroups(settings);
    for (QStringList& g : groups)
        g.removeAll(bundleID);
    setComposerGroups(settings, groups);
}

void composerGroupDissolve(Settings& settings, const QString& bundleID) {
    ComposerGroupList groups = composerGroups(settings);
    groups.removeIf([&](const QStringList& g) { return g.contains(bundleID); });
    setComposerGroups(settings, groups);
}

void composerGroupMerge(Settings& settings, const QString& dropped, const QString& target) {
    if (dropped == target) return;
    ComposerGroupList groups = composerGroups(settings);
    qsizetype d = -1, t = -1;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (d < 0 && groups[i].contains(dropped)) d = i;
        if (t < 0 && groups[i].contains(target)) t = i;
    }
    QStringList merged = t >= 0 ? groups[t] : QStringList{target};
    merged += d >= 0 ? groups[d] : QStringList{dropped};
    merged.removeDuplicates();
    QList<qsizetype> remove;
    if (d >= 0) remove.append(d);
    if (t >= 0 && t != d) remove.append(t);
    std::sort(remove.begin(), remove.end(), std::greater<>());
    for (qsizetype i : remove)
        groups.removeAt(i);
    groups.append(merged);
    setComposerGroups(settings, groups);
}

} // namespace tovrika
