// The application row's context menus and what their entries do.
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventTaps.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "taskbar/AppRow.h"
#include "taskbar/TaskbarModel.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

constexpr const char* kPinned = "taskbarPinnedApps";
constexpr const char* kTrayExtras = "taskbarTrayExtraApps";
constexpr quint16 kKeyN = 45;

QString tr(const char* text) {
    return QCoreApplication::translate("TaskbarAppMenu", text);
}
QStringList storedPaths(platform::Defaults& defaults, const char* key) {
    QStringList out;
    for (const QVariant& v : defaults.object(key).toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
bool containsResolved(const QStringList& list, const QString& path) {
    const QString resolved = taskbar::resolvedPath(path);
    for (const QString& p : list)
        if (taskbar::resolvedPath(p) == resolved) return true;
    return false;
}
std::optional<platform::RunningApplication> runningApp(platform::Workspace& workspace, qint64 pid) {
    for (const auto& a : workspace.runningApplications())
        if (a.pid == pid && !a.terminated) return a;
    return std::nullopt;
}
// A represented object of the expected kind, else nothing: a wrong type does nothing.
std::optional<QString> pathOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}
std::optional<qint64> pidOf(const QVariant& v) {
    if (v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toLongLong();
}
// Appends `path` unless the stored list holds exactly it; true when it was added.
bool appendUnlessPresent(platform::Defaults& defaults, const char* key, const QString& path) {
    bool added = false;
    defaults.update(defaults.applicationDomain(), key, [&](const QVariant& stored) -> QVariant {
        QVariantList list = stored.toList();
        if (list.contains(QVariant(path))) return stored;
        list << path;
        added = true;
        return list;
    });
    return added;
}
// Writes the list without every entry that resolves to `path`, even when none does.
void removeResolved(platform::Defaults& defaults, const char* key, const QString& path) {
    const QString resolved = taskbar::resolvedPath(path);
    defaults.update(defaults.applicationDomain(), key, [&](const QVariant& stored) -> QVariant {
        QVariantList kept;
        for (const QVariant& v : stored.toList())
            if (v.typeId() != QMetaType::QString || taskbar::resolvedPath(v.toString()) != resolved)
                kept << v;
        return kept;
    });
}

} // namespace

// ---------------------------------------------------------------- windows of an application

QList<platform::WindowElement> AppRow::standardWindows(qint64 pid) const {
    QList<platform::WindowElement> out;
    auto* ax = accessibility_;
    if (!ax) return out;
    const auto windows = ax->readableWindows(pid);
    if (!windows) return out;
    for (const auto& w : *windows)
        if (w.standard) out.append(w);
    return out;
}

bool AppRow::appHasStandardWindow(qint64 pid) const {
    for (const auto& w : standardWindows(pid))
        if (!w.minimized) return true;
    return false;
}

void AppRow::activateBringingWindow(qint64 pid) {
    auto& ws = workspace_;
    ws.unhide(pid);
    if (auto* ax = accessibility_)
        for (const auto& w : ax->windows(pid))
            if (w.minimized) ax->setMinimized(w.number, false);
    // Opening the application's entry again would start a second process here, not bring the
    // running one forward: activating it is what brings its windows up.
    ws.activate(pid);
}

// ---------------------------------------------------------------- the menu

QList<AppMenuItem> AppRow::makeContextMenu(const QString& path,
                                           const std::optional<platform::RunningApplication>& app) const {
    QList<AppMenuItem> menu;
    auto command = [&](const QString& title, const char* action, const QVariant& object) {
        AppMenuItem item;
        item.title = title;
        item.action = QString::fromLatin1(action);
        item.representedObject = object;
        menu.append(item);
    };
    auto separator = [&] { menu.append(AppMenuItem{true, {}, {}, {}, {}}); };
    if (app) {
        const auto windows = standardWindows(app->pid);
        for (const auto& w : windows) {
            const QString title = !w.title.isEmpty()     ? w.title
                                  : !app->name.isEmpty() ? app->name
                                                         : QStringLiteral("—");
            command(title, "focusWindowFromMenu:", QVariant::fromValue(AXWindowMenuRef{app->pid, w.number}));
            if (w.minimized) menu.last().image = QStringLiteral("diamond");
        }
        if (!windows.isEmpty()) separator();
        command(tr("New window"), "newWindowFromMenu:", QVariant(app->pid));
        separator();
    }
    if (!path.isEmpty()) {
        if (containsResolved(storedPaths(defaults_, kPinned), path))
            command(tr("Unpin from taskbar"), "unpinApp:", path);
        else
            command(tr("Pin to taskbar"), "pinApp:", path);
        if (app) {
            if (containsResolved(storedPaths(defaults_, kTrayExtras), path))
                command(tr("Remove from tray"), "removeTrayExtra:", path);
            else
                command(tr("Show in tray near clock"), "addTrayExtra:", path);
        }
    }
    if (!path.isEmpty() || app) separator();
    if (!path.isEmpty()) command(tr("Show in file manager"), "revealInFinder:", path);
    if (app) {
        command(tr("Hide"), "hideAppFromMenu:", QVariant(app->pid));
        command(tr("Quit"), "quitApp:", QVariant(app->pid));
    }
    return menu;
}

QList<AppMenuItem> AppRow::contextMenuFor(const QString& path, std::optional<qint64> pid) const {
    // Looked up afresh at each right click, so the windows and titles are current.
    return makeContextMenu(path, pid ? runningApp(workspace_, *pid) : std::nullopt);
}

void AppRow::performMenuAction(const QString& action, const QVariant& object) {
    if (action == QLatin1String("focusWindowFromMenu:"))
        focusWindowFromMenu(object);
    else if (action == QLatin1String("newWindowFromMenu:"))
        newWindowFromMenu(object);
    else if (action == QLatin1String("revealInFinder:"))
        revealInFinder(object);
    else if (action == QLatin1String("hideAppFromMenu:"))
        hideAppFromMenu(object);
    else if (action == QLatin1String("quitApp:"))
        quitApp(object);
    else if (action == QLatin1String("pinApp:"))
        pinApp(object);
    else if (action == QLatin1String("unpinApp:"))
        unpinApp(object);
    else if (action == QLatin1String("addTrayExtra:")) {
        if (auto path = pathOf(object); path && appendUnlessPresent(defaults_, kTrayExtras, *path)) rebuild();
    } else if (action == QLatin1String("removeTrayExtra:")) {
        if (auto path = pathOf(object)) {
            removeResolved(defaults_, kTrayExtras, *path);
            rebuild();
        }
    }
}

// ---------------------------------------------------------------- the menu's commands

void AppRow::focusWindowFromMenu(const QVariant& object) {
    if (object.userType() != qMetaTypeId<AXWindowMenuRef>()) return;
    const auto ref = object.value<AXWindowMenuRef>();
    auto* ax = accessibility_;
    if (!ax) return;
    if (auto w = ax->window(ref.window); w && w->minimized) ax->setMinimized(ref.window, false);
    if (!runningApp(workspace_, ref.pid)) return;
    workspace_.unhide(ref.pid);
    workspace_.activate(ref.pid);
    ax->raise(ref.window);
}

void AppRow::newWindowFromMenu(const QVariant& object) {
    const auto pid = pidOf(object);
    if (!pid || !runningApp(workspace_, *pid)) return;
    workspace_.unhide(*pid);
    workspace_.activate(*pid);
    scheduler_.after(0.25, [taps = eventTaps_] {
        // Command-N reaches the application just made frontmost: it has the keyboard focus.
        if (!taps) return;
        const auto source = taps->createSource();
        for (bool down : {true, false}) {
            platform::Event e = platform::Event::keyboard(source.get(), kKeyN, down);
            e.setFlags(platform::EventFlags::Command);
            taps->post(e);
        }
    });
}

void AppRow::revealInFinder(const QVariant& object) {
    if (auto path = pathOf(object)) workspace_.reveal(*path);
}

void AppRow::hideAppFromMenu(const QVariant& object) {
    if (auto pid = pidOf(object); pid && runningApp(workspace_, *pid)) workspace_.hide(*pid);
}

void AppRow::quitApp(const QVariant& object) {
    if (auto pid = pidOf(object); pid && runningApp(workspace_, *pid)) workspace_.terminate(*pid);
}

void AppRow::pinApp(const QVariant& object) {
    if (auto path = pathOf(object); path && appendUnlessPresent(defaults_, kPinned, *path)) rebuild();
}

void AppRow::unpinApp(const QVariant& object) {
    const auto path = pathOf(object);
    if (!path) return;
    removeResolved(defaults_, kPinned, *path);
    rebuild();
}

} // namespace tovrika
