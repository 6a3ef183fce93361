#include "platform/linux/LinuxWorkspace.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/DesktopEntry.h"

#include <QFileInfo>
#include <QStandardPaths>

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

QList<RunningApplication> LinuxWorkspace::runningApplications() const {
    QList<RunningApplication> out;
    const qint64 own = service<Processes>().currentPid();
    auto* host = services().find<ApplicationHost>();
    for (const ProcessInfo& p : service<Processes>().list()) {
        QString bundle = bundlePathForExecutable(p.executablePath);
        if (bundle.isEmpty()) continue;
        RunningApplication app;
        app.pid = p.pid;
        app.bundlePath = bundle;
        app.executablePath = p.executablePath;
        app.name = QFileInfo(bundle).completeBaseName();
        auto info = PropertyList::readFile(bundle + "/Contents/Info.plist");
        if (info && info->typeId() == QMetaType::QVariantMap)
            app.bundleIdentifier = info->toMap().value("CFBundleIdentifier").toString();
        // This program runs as an accessory most of the time: it is no taskbar application then.
        if (p.pid == own && host) app.activationPolicy = host->activationPolicy();
        out.append(app);
    }
    return out;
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

bool LinuxWorkspace::openSettingsPane(const QUrl& url) {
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
    return service<Processes>().startDetached(settings->first, settings->second).has_value();
}

bool LinuxWorkspace::openUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.scheme().startsWith("x-apple.systempreferences", Qt::CaseInsensitive))
        return openSettingsPane(url);
    return service<Processes>().startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)}).has_value();
}

bool LinuxWorkspace::openFile(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    return service<Processes>().startDetached("xdg-open", {QFileInfo(path).absoluteFilePath()}).has_value();
}

std::optional<qint64> LinuxWorkspace::openApplication(const QString& bundlePath,
                                                      const QStringList& arguments) {
    if (bundlePath.endsWith(".desktop")) {
        // The Exec line as an argument list, run directly: no shell ever sees it.
        auto entry = DesktopEntry::read(bundlePath);
        auto argv = entry ? entry->arguments(arguments) : std::nullopt;
        if (!argv) return std::nullopt;
        return service<Processes>().startDetached(argv->first(), argv->mid(1));
    }
    const QString exe = bundleExecutable(bundlePath);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) return std::nullopt;
    return service<Processes>().startDetached(exe, arguments);
}

bool LinuxWorkspace::reveal(const QString& path) {
    QFileInfo fi(path);
    if (!fi.exists()) return false;
    return service<Processes>().startDetached("xdg-open", {fi.absolutePath()}).has_value();
}

bool LinuxWorkspace::terminate(qint64 pid) {
    return service<Processes>().terminate(pid, false);
}

} // namespace tovrika::platform::linux_backend
