#include "platform/ApplicationHost.h"
#include "platform/Processes.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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

X11Workspace::X11Workspace(std::shared_ptr<X11Connection> x, std::shared_ptr<X11Windows> windows,
                           Processes& processes, const Bundle* bundle, const ApplicationHost* host)
    : x_(std::move(x)), windows_(std::move(windows)), processes_(processes), host_(host),
      entries_(linux_backend::installedDesktopEntries()),
      launched_([this] { changes_.update(runningApplications()); }, processes, bundle, host) {
    xcb_ewmh_connection_t* e = x_->ewmh();
    // What can change an application's entry: the lists and the active window on the root, and a
    // window's owner, class, type or state. A burst of them is looked at once, from the loop.
    const xcb_atom_t rootAtoms[] = {e->_NET_CLIENT_LIST, e->_NET_CLIENT_LIST_STACKING, e->_NET_ACTIVE_WINDOW};
    const xcb_atom_t windowAtoms[] = {e->_NET_WM_PID, e->_NET_WM_STATE, e->_NET_WM_WINDOW_TYPE,
                                      XCB_ATOM_WM_CLASS, x_->atom("WM_CLIENT_LEADER")};
    handler_ = x_->addEventHandler([this, rootAtoms, windowAtoms](const xcb_generic_event_t* ev) {
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        const bool relevant =
            p->window == x_->root()
                ? std::find(std::begin(rootAtoms), std::end(rootAtoms), p->atom) != std::end(rootAtoms)
                : std::find(std::begin(windowAtoms), std::end(windowAtoms), p->atom) != std::end(windowAtoms);
        if (relevant) lookSoon();
    });
    changes_.update(runningApplications());
}

X11Workspace::~X11Workspace() {
    x_->removeEventHandler(handler_);
}

void X11Workspace::lookSoon() {
    // Events read while a look brings the model up to date are in that look already.
    if (lookPending_ || looking_) return;
    lookPending_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired()) return;
            lookPending_ = false;
            looking_ = true;
            const QList<RunningApplication> now = runningApplications();
            looking_ = false;
            // Observers may read the server again: what they bring in gets a look of its own.
            changes_.update(now);
        },
        Qt::QueuedConnection);
}

RunningApplication X11Workspace::describe(const ClientWindow& w) const {
    const ProcessFacts& facts = windows_->model().process(w.pid);
    RunningApplication app;
    app.pid = w.pid;
    app.executablePath = facts.executablePath;
    if (!facts.bundlePath.isEmpty()) {
        app.bundlePath = facts.bundlePath;
        app.bundleIdentifier = facts.bundleIdentifier;
        app.name = QFileInfo(facts.bundlePath).completeBaseName();
        return app;
    }
    app.name = !w.wmClass.isEmpty()            ? w.wmClass
               : !app.executablePath.isEmpty() ? QFileInfo(app.executablePath).fileName()
                                               : w.title;
    if (const auto* e = matchEntry(entries_, w.wmClass, w.wmInstance, app.executablePath)) {
        app.bundleIdentifier = e->id;
        app.desktopEntryPath = e->path;
        app.iconName = e->icon;
        if (!e->name.isEmpty()) app.name = e->name;
    }
    return app;
}

QList<RunningApplication> X11Workspace::runningApplications() const {
    DesktopModel& model = windows_->model();
    // The program's own policy changes without any window event (it is set once the loop is about
    // to run, and again while show desktop or the settings window hold it): part of the key.
    const ActivationPolicy policy = host_ ? host_->activationPolicy() : ActivationPolicy::Accessory;
    if (cacheWindows_ == model.applicationsGeneration() && cacheOwn_ == launched_.generation() &&
        cachePolicy_ == policy)
        return cache_;
    cacheWindows_ = model.applicationsGeneration();
    cacheOwn_ = launched_.generation();
    cachePolicy_ = policy;

    QList<RunningApplication> apps = launched_.applications();
    const qint64 activePid = [&] {
        const ClientWindow* w = model.window(model.activeWindow());
        return w ? w->pid : qint64(0);
    }();
    const qint64 own = processes_.currentPid();
    bool ownShowsWindow = false;
    QHash<qint64, std::pair<int, int>> counts; // pid -> (windows, minimised windows)
    QHash<qint64, const ClientWindow*> firstWindow;
    const std::vector<ClientWindow>& clients = model.windows();
    for (const ClientWindow& w : clients) {
        if (w.pid <= 0 || w.layer == dockLayer || w.layer == desktopLayer || w.skipTaskbar) continue;
        auto& c = counts[w.pid];
        ++c.first;
        if (w.minimized) ++c.second;
        if (!firstWindow.contains(w.pid)) firstWindow.insert(w.pid, &w);
        if (w.pid == own && w.standard) ownShowsWindow = true;
    }
    QSet<qint64> listed;
    for (const RunningApplication& a : apps)
        listed.insert(a.pid);
    // Owners that left are forgotten: their number may come back as another program.
    for (auto it = described_.begin(); it != described_.end();)
        it = firstWindow.contains(it.key()) ? std::next(it) : described_.erase(it);
    for (const ClientWindow& w : clients) {
        if (firstWindow.value(w.pid) != &w || listed.contains(w.pid)) continue;
        auto known = described_.find(w.pid);
        if (known == described_.end()) known = described_.insert(w.pid, describe(w));
        listed.insert(w.pid);
        apps.append(*known);
    }
    for (RunningApplication& a : apps) {
        const auto c = counts.value(a.pid, {0, 0});
        a.hidden = c.first > 0 && c.first == c.second;
        a.active = a.pid == activePid;
        // Here an application is what shows windows: with none of its own (its bar is a dock),
        // this program is no application of the bar, whatever its policy.
        if (a.pid == own && !ownShowsWindow) a.activationPolicy = ActivationPolicy::Accessory;
    }
    cache_ = apps;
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

bool X11Workspace::terminate(qint64 pid) {
    if (!DesktopModel::isWindowGroup(pid)) return launched_.terminate(pid);
    // No process to signal: its windows are asked to close.
    const QList<WindowElement> mine = windows_->windows(pid);
    for (const WindowElement& w : mine)
        windows_->close(w.number);
    return !mine.isEmpty();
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

} // namespace tovrika::platform::x11
