#include "platform/linux/LinuxWorkspace.h"
#include "platform/Bundle.h"
#include "platform/Processes.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/DesktopEntry.h"

#include <QFileInfo>

namespace tovrika::platform::linux_backend {

QString bundleExecutable(const QString& bundlePath) {
    QString name;
    auto info = PropertyList::readFile(bundlePath + "/Contents/Info.plist");
    if (info && info->typeId() == QMetaType::QVariantMap) name = info->toMap().value("CFBundleExecutable").toString();
    if (name.isEmpty()) name = QFileInfo(bundlePath).completeBaseName();
    // Only a plain file name: the executable must stay inside the bundle.
    if (name.contains('/') || name == "." || name == "..") return {};
    return bundlePath + "/Contents/MacOS/" + name;
}

QList<RunningApplication> LinuxWorkspace::runningApplications() const {
    QList<RunningApplication> out;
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
        out.append(app);
    }
    return out;
}

bool LinuxWorkspace::openUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    return service<Processes>().startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)}).has_value();
}

bool LinuxWorkspace::openFile(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    return service<Processes>().startDetached("xdg-open", {QFileInfo(path).absoluteFilePath()}).has_value();
}

std::optional<qint64> LinuxWorkspace::openApplication(const QString& bundlePath, const QStringList& arguments) {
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

bool LinuxWorkspace::terminate(qint64 pid) { return service<Processes>().terminate(pid, false); }

} // namespace tovrika::platform::linux_backend
