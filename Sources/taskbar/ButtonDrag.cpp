#include "taskbar/ButtonDrag.h"
#include "platform/Defaults.h"
#include "taskbar/AppRow.h"
#include "taskbar/TaskbarStage.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace tovrika {
namespace taskbar {

std::optional<int> dragTargetIndex(const QList<DragSlot>& stack, int dragged, double x) {
    if (dragged < 0 || dragged >= stack.size() || stack[dragged].separator) return std::nullopt;
    const bool pinned = stack[dragged].pinned;
    QList<int> others; // stack indexes of the other buttons of the dragged one's group
    int position = 0;
    for (int i = 0; i < stack.size(); ++i) {
        if (stack[i].separator || stack[i].pinned != pinned) continue;
        if (i == dragged)
            position = int(others.size());
        else
            others.append(i);
    }
    if (others.isEmpty()) return std::nullopt;
    int t = 0;
    for (int i : others)
        if (stack[i].centerX() < x) ++t;
    if (t == position) return std::nullopt;
    int target;
    if (t < others.size()) {
        const int before = others[t]; // just before this one
        target = before - (dragged < before ? 1 : 0);
    } else {
        const int last = others.last(); // directly after the last of the group
        target = last - (dragged < last ? 1 : 0) + 1;
    }
    return std::min(target, int(stack.size()) - 1);
}

DragOutcome finishDrag(const QList<DragSlot>& stack, int dragged, double lastX, int h,
                       const Resolver& resolve) {
    DragOutcome out;
    QList<const DragSlot*> pinnedButtons;
    for (const DragSlot& s : stack) {
        if (s.separator) continue;
        if (s.pinned) {
            pinnedButtons.append(&s);
            if (!s.path.isEmpty()) out.pinned << s.path;
        }
        if (s.pid) out.knownOrder << *s.pid;
    }
    if (dragged < 0 || dragged >= stack.size()) return out;
    const DragSlot& d = stack[dragged];
    if (d.separator || d.pinned || d.path.isEmpty()) return out;
    double edge;
    if (!pinnedButtons.isEmpty()) {
        edge = pinnedButtons.first()->right();
        for (const DragSlot* s : pinnedButtons)
            edge = std::max(edge, s->right());
    } else {
        const auto sep =
            std::find_if(stack.begin(), stack.end(), [](const DragSlot& s) { return s.separator; });
        edge = sep != stack.end() ? sep->right() : (h - 8) * 1.5;
    }
    if (lastX > edge + (h - 8)) return out; // dropped among the running ones: only their order
    const QString resolved = resolve(d.path);
    for (const QString& p : out.pinned)
        if (resolve(p) == resolved) return out;
    int at = 0;
    for (const DragSlot* s : pinnedButtons)
        if (s->centerX() < lastX) ++at;
    out.pinned.insert(std::min(int(out.pinned.size()), at), d.path);
    return out;
}

bool isApplicationPath(const QString& path) {
    // Applications here are bundles or desktop entries; "APP" in capitals is no application.
    return path.endsWith(QLatin1String(".app")) || path.endsWith(QLatin1String(".desktop"));
}

QString droppedAppPath(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1); // a folder's URL ends with a slash
        const QString extension = QFileInfo(path).fileName().section('.', -1);
        if (path.contains('.') &&
            (extension == QLatin1String("app") || extension == QLatin1String("desktop")))
            return path;
    }
    return {};
}

} // namespace taskbar

// ---------------------------------------------------------------- the panel's side of a drag

void AppRow::finishIconDrag(const QList<taskbar::DragSlot>& stack, int dragged, double lastDragCenterX) {
    if (!bar_.isRunning()) return;
    const taskbar::DragOutcome outcome = taskbar::finishDrag(stack, dragged, lastDragCenterX, bar_.height());
    QVariantList list;
    for (const QString& p : outcome.pinned)
        list << p;
    defaults_.set(QStringLiteral("taskbarPinnedApps"), list);
    knownOrder_ = outcome.knownOrder; // the running group keeps this order while the bar runs
    rebuild();
}

bool AppRow::pinAppByPath(const QString& path) {
    if (!taskbar::isApplicationPath(path)) return false;
    const QString resolved = taskbar::resolvedPath(path);
    bool added = false;
    defaults_.update(defaults_.applicationDomain(), QStringLiteral("taskbarPinnedApps"),
                     [&](const QVariant& stored) -> QVariant {
                         QVariantList list = stored.toList();
                         for (const QVariant& v : list)
                             if (v.typeId() == QMetaType::QString &&
                                 taskbar::resolvedPath(v.toString()) == resolved)
                                 return stored; // already pinned: accepted, nothing changes
                         list << path;
                         added = true;
                         return list;
                     });
    if (added) rebuild();
    return true;
}

} // namespace tovrika
