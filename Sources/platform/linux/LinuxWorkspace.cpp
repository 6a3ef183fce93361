#include "platform/linux/LinuxWorkspace.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/PropertyList.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <QStandardPaths>

#include <sys/syscall.h>
#include <unistd.h>

namespace tovrika::platform::linux_backend {

QString bundleExecutable(const QString& bundlePath) {
    QString name;
    auto info = PropertyList::readFile(bundlePath + "/Contents/Info.plist");
    if (info && info->typeId() == QMetaType::QVariantMap)
        name = info->toMap().value("CFBundleExecutable").toString();
    if (name.isEmpty()) name = QFileInfo(bundlePath).completeBaseName();
    // Only a plain file name: the executable must stay inside the bundle.
    if (name.contains('/') || name == "." || name == "..") return {};
    return bundlePath + "/Contents/MacOS/" + name;
}

struct LaunchedBundles::Child {
    RunningApplication app;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Child() {
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }
};

LaunchedBundles::LaunchedBundles(std::function<void()> changed, Processes& processes, const Bundle* bundle,
                                 const ApplicationHost* host)
    : changed_(std::move(changed)), processes_(processes), bundle_(bundle), host_(host) {}
LaunchedBundles::~LaunchedBundles() = default;

LinuxWorkspace::LinuxWorkspace(Processes& processes, const Bundle* bundle, const ApplicationHost* host)
    : launched_([this] { changes_.update(runningApplications()); }, processes, bundle, host) {}
LinuxWorkspace::~LinuxWorkspace() = default;

namespace {
RunningApplication bundleApplication(qint64 pid, const QString& bundle, const QString& executable) {
    RunningApplication app;
    app.pid = pid;
    app.bundlePath = bundle;
    app.executablePath = executable;
    app.name = QFileInfo(bundle).completeBaseName();
    auto info = PropertyList::readFile(bundle + "/Contents/Info.plist");
    if (info && info->typeId() == QMetaType::QVariantMap)
        app.bundleIdentifier = info->toMap().value("CFBundleIdentifier").toString();
    return app;
}
} // namespace

QList<RunningApplication> LaunchedBundles::applications() const {
    QList<RunningApplication> out;
    const Bundle* bundle = bundle_;
    if (bundle && !bundle->bundlePath().isEmpty()) {
        // Read once for each place the bundle is at: asked at every window event.
        if (!own_ || own_->bundlePath != bundle->bundlePath()) {
            const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                             : bundleExecutable(bundle->bundlePath());
            own_ = bundleApplication(processes_.currentPid(), bundle->bundlePath(), exe);
        }
        RunningApplication own = *own_;
        own.pid = processes_.currentPid();
        // This program runs as an accessory most of the time: it is no taskbar application then.
        if (host_) own.activationPolicy = host_->activationPolicy();
        out.append(own);
    }
    for (const auto& [pid, child] : children_)
        out.append(child->app);
    return out;
}

void LaunchedBundles::watchChild(qint64 pid, const QString& bundlePath) {
    // Only the program we started: a number that a simulated or already ended start answered may
    // name some other process of the machine.
    const QString exe = bundleExecutable(bundlePath);
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    if (exe.isEmpty() || running.isEmpty() || running != QFileInfo(exe).canonicalFilePath()) return;
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) return;
    auto child = std::make_unique<Child>();
    child->app = bundleApplication(pid, bundlePath, exe);
    child->fd = fd;
    child->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(child->notifier.get(), &QSocketNotifier::activated, child->notifier.get(),
                     [this, pid] { childEnded(pid); });
    children_[pid] = std::move(child);
    ++generation_;
    if (changed_) changed_();
}

void LaunchedBundles::childEnded(qint64 pid) {
    auto it = children_.find(pid);
    if (it == children_.end()) return;
    // Deleted after this notifier's signal has returned.
    QSocketNotifier* notifier = it->second->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    children_.erase(it);
    ++generation_;
    if (changed_) changed_();
}

void ApplicationChanges::update(const QList<RunningApplication>& now) {
    using Event = Workspace::Event;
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
    // No structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& change : events)
        observers_.forEach([&](const Workspace::Handler& handler) { handler(change.first, change.second); });
}

namespace {

// Desktop settings programs: the desktop names each answers to in XDG_CURRENT_DESKTOP, the program
// and the arguments that open one pane.
struct SettingsProgram {
    QStringList desktops;
    QString program;
    QStringList arguments;
};

const QList<SettingsProgram> accessibilitySettings = {
    {{"GNOME", "Unity", "Budgie"}, "gnome-control-center", {"universal-access"}},
    {{"KDE"}, "systemsettings", {"kcm_access"}},
    {{"KDE"}, "systemsettings5", {"kcm_access"}},
    {{"XFCE"}, "xfce4-accessibility-settings", {}},
};

const QList<SettingsProgram> dateTimeSettings = {
    {{"GNOME", "Unity", "Budgie"}, "gnome-control-center", {"datetime"}},
    {{"KDE"}, "systemsettings", {"kcm_clock"}},
    {{"KDE"}, "systemsettings5", {"kcm_clock"}},
};

// The settings program of the running desktop when it is installed, else the first installed one.
std::optional<std::pair<QString, QStringList>> findSettings(const QList<SettingsProgram>& programs) {
    const QStringList current = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    std::optional<std::pair<QString, QStringList>> anyInstalled;
    for (const SettingsProgram& s : programs) {
        const QString path = QStandardPaths::findExecutable(s.program);
        if (path.isEmpty()) continue;
        for (const QString& desktop : current)
            if (s.desktops.contains(desktop, Qt::CaseInsensitive)) return std::make_pair(path, s.arguments);
        if (!anyInstalled) anyInstalled = std::make_pair(path, s.arguments);
    }
    return anyInstalled;
}

} // namespace

bool LaunchedBundles::openSettingsPane(const QUrl& url) {
    const QString text = url.toString();
    const bool accessibility = text.contains("Privacy_Accessibility") || text.contains("universalaccess");
    const bool dateTime = text.contains("Date-Time", Qt::CaseInsensitive);
    if (!accessibility && !dateTime) {
        log("Tovrika: no settings pane on this desktop for " + text);
        return false;
    }
    const auto settings = findSettings(accessibility ? accessibilitySettings : dateTimeSettings);
    if (!settings) {
        log(accessibility ? QString("Tovrika: no accessibility settings known on this desktop")
                          : QString("Tovrika: no date and time settings known on this desktop"));
        return false;
    }
    return processes_.startDetached(settings->first, settings->second).has_value();
}

bool LaunchedBundles::openUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.scheme().startsWith("x-apple.systempreferences", Qt::CaseInsensitive))
        return openSettingsPane(url);
    return processes_.startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)}).has_value();
}

bool LaunchedBundles::openFile(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    return processes_.startDetached("xdg-open", {QFileInfo(path).absoluteFilePath()}).has_value();
}

std::optional<qint64> LaunchedBundles::openApplication(const QString& bundlePath,
                                                       const QStringList& arguments) {
    if (bundlePath.endsWith(".desktop")) {
        // The Exec line as an argument list, run directly: no shell ever sees it.
        auto entry = DesktopEntry::read(bundlePath);
        auto argv = entry ? entry->arguments(arguments) : std::nullopt;
        if (!argv) return std::nullopt;
        return processes_.startDetached(argv->first(), argv->mid(1));
    }
    const QString exe = bundleExecutable(bundlePath);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) return std::nullopt;
    const auto pid = processes_.startDetached(exe, arguments);
    if (pid) watchChild(*pid, bundlePath);
    return pid;
}

bool LaunchedBundles::reveal(const QString& path) {
    QFileInfo fi(path);
    if (!fi.exists()) return false;
    return processes_.startDetached("xdg-open", {fi.absolutePath()}).has_value();
}

bool LaunchedBundles::terminate(qint64 pid) {
    return processes_.terminate(pid, false);
}

} // namespace tovrika::platform::linux_backend
