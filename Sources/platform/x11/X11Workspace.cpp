#include "platform/linux/DesktopEntry.h"
#include "platform/x11/X11WindowSystem.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tovrika::platform::x11 {

namespace {
// The desktop entry of a window's program: by StartupWMClass, then by the entry's id against the
// WM_CLASS parts, then by the Exec program against the executable's name.
const linux_backend::DesktopEntry* matchEntry(const QList<linux_backend::DesktopEntry>& entries,
                                              const QString& cls, const QString& instance,
                                              const QString& exe) {
    const QString exeName = QFileInfo(exe).fileName();
    for (const auto& e : entries)
        if (!e.startupWmClass.isEmpty() && (e.startupWmClass.compare(cls, Qt::CaseInsensitive) == 0 ||
                                            e.startupWmClass.compare(instance, Qt::CaseInsensitive) == 0))
            return &e;
    for (const auto& e : entries) {
        const QString lastPart = e.id.section('.', -1); // reverse-domain ids end in the program's name
        for (const QString& n : {cls, instance})
            if (!n.isEmpty() &&
                (e.id.compare(n, Qt::CaseInsensitive) == 0 || lastPart.compare(n, Qt::CaseInsensitive) == 0))
                return &e;
    }
    for (const auto& e : entries)
        if (!exeName.isEmpty() && QFileInfo(e.program()).fileName() == exeName) return &e;
    return nullptr;
}
} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Connection> x, std::shared_ptr<X11Windows> windows)
    : x_(std::move(x)), windows_(std::move(windows)), entries_(linux_backend::installedDesktopEntries()) {
    xcb_ewmh_connection_t* e = x_->ewmh();
    // The snapshot reads the stacking list, which the manager may update after the client list.
    const xcb_atom_t watched[] = {e->_NET_CLIENT_LIST, e->_NET_CLIENT_LIST_STACKING, e->_NET_ACTIVE_WINDOW};
    handler_ = x_->addEventHandler([this, watched](const xcb_generic_event_t* ev) {
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        if (p->window == x_->root() &&
            std::find(std::begin(watched), std::end(watched), p->atom) != std::end(watched))
            refresh();
    });
    last_ = runningApplications();
}

X11Workspace::~X11Workspace() {
    x_->removeEventHandler(handler_);
}

QList<RunningApplication> X11Workspace::runningApplications() const {
    QList<RunningApplication> apps = LinuxWorkspace::runningApplications();
    const std::vector<ClientWindow> clients = windows_->snapshot();
    const xcb_window_t activeWindow = windows_->activeWindow();
    qint64 activePid = 0;
    QHash<qint64, std::pair<int, int>> counts; // pid -> (windows, minimised windows)
    QHash<qint64, const ClientWindow*> firstWindow;
    for (const ClientWindow& w : clients) {
        if (w.pid <= 0 || w.layer == dockLayer || w.layer == desktopLayer || w.skipTaskbar) continue;
        if (w.id == activeWindow) activePid = w.pid;
        auto& c = counts[w.pid];
        ++c.first;
        if (w.minimized) ++c.second;
        if (!firstWindow.contains(w.pid)) firstWindow.insert(w.pid, &w);
    }
    QHash<qint64, int> index;
    for (int i = 0; i < apps.size(); ++i)
        index.insert(apps[i].pid, i);
    for (auto it = firstWindow.cbegin(); it != firstWindow.cend(); ++it) {
        if (index.contains(it.key())) continue;
        const ClientWindow& w = *it.value();
        RunningApplication app;
        app.pid = w.pid;
        app.executablePath = QFileInfo(QString("/proc/%1/exe").arg(w.pid)).symLinkTarget();
        app.name = w.wmClass.isEmpty() ? QFileInfo(app.executablePath).fileName() : w.wmClass;
        if (const auto* e = matchEntry(entries_, w.wmClass, w.wmInstance, app.executablePath)) {
            app.bundleIdentifier = e->id;
            app.desktopEntryPath = e->path;
            app.iconName = e->icon;
            if (!e->name.isEmpty()) app.name = e->name;
        }
        index.insert(app.pid, int(apps.size()));
        apps.append(app);
    }
    for (RunningApplication& a : apps) {
        const auto c = counts.value(a.pid, {0, 0});
        a.hidden = c.first > 0 && c.first == c.second;
        a.active = a.pid == activePid;
    }
    return apps;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    for (const RunningApplication& a : runningApplications())
        if (a.active) return a;
    return std::nullopt;
}

bool X11Workspace::activate(qint64 pid) {
    const QList<WindowElement> mine = windows_->windows(pid);
    if (mine.isEmpty()) return false;
    // The frontmost of its windows that is on screen, else the frontmost minimised one.
    for (const WindowElement& w : mine)
        if (!w.minimized) return windows_->raise(w.number);
    return windows_->raise(mine.first().number);
}

bool X11Workspace::hide(qint64 pid) {
    const QList<WindowElement> mine = windows_->windows(pid);
    if (mine.isEmpty()) return false;
    for (const WindowElement& w : mine)
        if (!w.minimized) windows_->setMinimized(w.number, true);
    return true;
}

bool X11Workspace::unhide(qint64 pid) {
    const QList<WindowElement> mine = windows_->windows(pid);
    if (mine.isEmpty()) return false;
    // Back to front, so the one that was frontmost ends in front.
    for (auto it = mine.crbegin(); it != mine.crend(); ++it)
        if (it->minimized) windows_->setMinimized(it->number, false);
    return true;
}

void X11Workspace::refresh() {
    const QList<RunningApplication> now = runningApplications();
    QHash<qint64, RunningApplication> before;
    for (const RunningApplication& a : last_)
        before.insert(a.pid, a);
    last_ = now;
    QList<std::pair<Event, RunningApplication>> events;
    for (const RunningApplication& a : now) {
        auto it = before.find(a.pid);
        if (it == before.end()) {
            events.append({Event::launched, a});
            if (a.active) events.append({Event::activated, a});
            continue;
        }
        if (it->active && !a.active)
            events.prepend({Event::deactivated, a}); // deactivation before the activation
        if (!it->active && a.active) events.append({Event::activated, a});
        if (!it->hidden && a.hidden) events.append({Event::hidden, a});
        if (it->hidden && !a.hidden) events.append({Event::unhidden, a});
        before.erase(it);
    }
    for (RunningApplication gone : before) {
        gone.terminated = true;
        gone.active = false;
        events.append({Event::terminated, gone});
    }
    for (const auto& [event, app] : events)
        post(event, app);
}

} // namespace tovrika::platform::x11
