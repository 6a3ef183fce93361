#include "taskbar/TrayArrangement.h"
#include "platform/Defaults.h"
#include "taskbar/MenuBarMenus.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayContents.h"

#include <QCoreApplication>
#include <QSet>

namespace tovrika {
namespace {

QStringList stringList(platform::Defaults& defaults, const char* key) {
    QStringList out;
    for (const QVariant& v : defaults.object(key).toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
void writeList(platform::Defaults& defaults, const char* key, const QStringList& list) {
    QVariantList out;
    for (const QString& s : list)
        out << s;
    defaults.set(key, out);
}
QString trayTr(const char* text) {
    return QCoreApplication::translate("TrayArrangement", text);
}

constexpr const char* kOrder = "trayIconOrder";
constexpr const char* kHidden = "taskbarHiddenTrayApps";
constexpr const char* kExtras = "taskbarTrayExtraApps";

} // namespace

void TrayArrangement::handleDrag(int index, const QPointF& global) {
    auto* view = bar_.view();
    if (!bar_.isRunning() || !view) return;
    const auto arrangement = view->trayArrangement();
    int current = -1;
    QList<int> others;
    for (qsizetype i = 0; i < arrangement.size(); ++i) {
        if (arrangement[i].first == index)
            current = int(i);
        else
            others << arrangement[i].first;
    }
    if (current < 0) return;
    int count = 0;
    for (const auto& [item, frame] : arrangement)
        if (item != index && frame.center().x() < global.x()) ++count;
    if (count == current) return;
    QList<int> order = others;
    order.insert(std::min<qsizetype>(count, order.size()), index);
    view->arrangeTray(order);
}

void TrayArrangement::finishDrag(int index, const QPointF& mouse) {
    auto* view = bar_.view();
    const QList<TrayItem>& tray = tray_.items();
    if (!bar_.isRunning() || !view || index < 0 || index >= tray.size()) return;
    const auto arrangement = view->trayArrangement();
    if (arrangement.isEmpty()) return; // the tray is in no window
    const TrayItem dragged = tray[index];
    if (dragged.key.startsWith("app:") && !dragged.bundlePath.isEmpty()) {
        for (const auto& [item, frame] : arrangement) {
            if (tray.value(item).key != "chevron") continue;
            // A drop on the chevron, or just beside it, hides the application.
            if (frame.adjusted(-4, -10, 4, 10).contains(mouse)) {
                QStringList hidden = stringList(defaults_, kHidden);
                const QString resolved = taskbar::resolvedPath(dragged.bundlePath);
                bool listed = false;
                for (const QString& h : hidden)
                    listed = listed || taskbar::resolvedPath(h) == resolved;
                if (!listed) {
                    hidden << dragged.bundlePath;
                    writeList(defaults_, kHidden, hidden);
                }
                tray_.rebuild();
                return;
            }
            break;
        }
    }
    QStringList keys;
    for (const auto& [item, frame] : arrangement)
        if (!tray.value(item).key.isEmpty()) keys << tray.value(item).key;
    writeList(defaults_, kOrder, keys);
    tray_.rebuild();
}

void TrayArrangement::hideIcon(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    const QString path = value.toString();
    const QString resolved = taskbar::resolvedPath(path);
    const QStringList extras = stringList(defaults_, kExtras);
    QStringList kept;
    for (const QString& e : extras)
        if (taskbar::resolvedPath(e) != resolved) kept << e;
    QStringList hidden = stringList(defaults_, kHidden);
    if (kept.size() != extras.size()) {
        writeList(defaults_, kExtras, kept);
        // Taken off the extras, an application that qualifies anyway (an accessory with an icon of
        // its own) would stay in the tray: hide it as well, so "Hide icon" always hides.
        bool stillShown = false;
        for (const auto& app : tray_.trayApps())
            stillShown = stillShown || taskbar::resolvedPath(taskbar::trayAppPath(app)) == resolved;
        bool listed = false;
        for (const QString& h : hidden)
            listed = listed || taskbar::resolvedPath(h) == resolved;
        if (stillShown && !listed) {
            hidden << path;
            writeList(defaults_, kHidden, hidden);
        }
    } else {
        if (hidden.contains(path)) return;
        hidden << path;
        writeList(defaults_, kHidden, hidden);
    }
    tray_.rebuild();
}

void TrayArrangement::restoreIcon(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    const QString resolved = taskbar::resolvedPath(value.toString());
    QStringList hidden = stringList(defaults_, kHidden);
    hidden.removeIf([&](const QString& h) { return taskbar::resolvedPath(h) == resolved; });
    writeList(defaults_, kHidden, hidden);
    tray_.rebuild();
}

bool TrayArrangement::showHidden(int chevronIndex) {
    if (!bar_.isRunning()) return false;
    QSet<QString> hidden;
    for (const QString& h : stringList(defaults_, kHidden))
        hidden.insert(taskbar::resolvedPath(h));
    TrayMenu menu;
    int listed = 0;
    for (const auto& app : tray_.trayApps()) {
        const QString path = taskbar::trayAppPath(app);
        if (path.isEmpty() || !hidden.contains(taskbar::resolvedPath(path))) continue;
        const QString name = app.name.isEmpty() ? QStringLiteral("?") : app.name;
        TrayMenuEntry open;
        open.title = name;
        open.iconName = app.iconName;
        open.representedObject = app.pid;
        open.action = [this](const QVariant& v) { tray_.openTrayApp(v); };
        TrayMenuEntry restore;
        restore.title = QStringLiteral("↩ ") + name;
        restore.iconName = app.iconName;
        restore.alternate = true;
        restore.representedObject = path;
        restore.action = [this](const QVariant& v) { restoreIcon(v); };
        if (const auto item = menus_.statusItemOf(app.pid); item && !item->icon.isNull())
            open.image = restore.image = item->icon;
        menu.entries << open << restore;
        ++listed;
    }
    TrayMenuEntry note;
    note.enabled = false;
    if (listed > 0) {
        TrayMenuEntry separator;
        separator.separator = true;
        menu.entries << separator;
        note.title = trayTr("Hold Alt to return an icon to the taskbar");
    } else {
        note.title = trayTr("No hidden icons");
    }
    menu.entries << note;
    auto* view = bar_.view();
    if (!view) return false;
    return view->popUpTrayMenu(chevronIndex, menu, 6);
}

} // namespace tovrika
