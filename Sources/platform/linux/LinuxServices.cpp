#include "platform/linux/LinuxServices.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/DBusLauncherBadges.h"
#include "platform/linux/DBusSessionInstances.h"
#include "platform/linux/DBusUrlEvents.h"
#include "platform/linux/FileDefaults.h"
#include "platform/linux/GioFolderIcons.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/LogindPower.h"
#include "platform/linux/QtChildProcess.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SniStatusItems.h"
#include "platform/linux/Unsupported.h"
#include "platform/linux/XdgApplications.h"
#include "platform/linux/XdgLoginItems.h"
#include "platform/linux/XdgUrlSchemes.h"
#include <QGuiApplication>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace tovrika::platform::linux_backend {

SystemLog::SystemLog(const char* ident) {
    openlog(ident, LOG_PID, LOG_USER);
}
SystemLog::~SystemLog() {
    closelog();
}

void SystemLog::write(const QString& line) {
    QByteArray utf8 = line.toUtf8();
    syslog(LOG_NOTICE, "%s", utf8.constData());
    std::fprintf(stderr, "%s\n", utf8.constData());
    std::fflush(stderr);
}

ExecutableBundle::ExecutableBundle(const QString& executablePath)
    : path_(bundlePathForExecutable(executablePath)) {
    if (path_.isEmpty()) return;
    auto parsed = PropertyList::readFile(path_ + "/Contents/Info.plist");
    if (parsed && parsed->typeId() == QMetaType::QVariantMap) info_ = parsed->toMap();
}

QtProcesses::QtProcesses() = default;

namespace {

// What a call of the other desktop system's tools was for, in this system's words: the log names
// neither the tool nor the other system's programs and settings domains it was given.
QString foreignCallPurpose(const QString& tool, const QStringList& arguments) {
    const QString first = arguments.value(0);
    if (tool == "defaults") {
        if (first == "read") return QStringLiteral("reading a setting of the other desktop system");
        if (first == "write") return QStringLiteral("writing a setting of the other desktop system");
        if (first == "delete") return QStringLiteral("deleting a setting of the other desktop system");
        return QStringLiteral("the other desktop system's settings tool");
    }
    if (tool == "killall") {
        if (first == "Dock")
            return QStringLiteral("restarting the other desktop system's dock to apply its settings");
        return QStringLiteral("restarting a program of the other desktop system to apply its settings");
    }
    if (tool == "pmset") return QStringLiteral("the other desktop system's power settings");
    if (tool == "osascript") return QStringLiteral("a script for the other desktop system");
    if (tool == "screencapture") return QStringLiteral("the other desktop system's screen capture");
    if (tool == "open") return QStringLiteral("opening through the other desktop system");
    if (tool == "iconutil" || tool == "codesign" || tool == "xattr")
        return QStringLiteral("preparing a bundle for the other desktop system");
    return QStringLiteral("a program of the other desktop system");
}

} // namespace

void QtProcesses::refuse(const QString& program, const QStringList& arguments) {
    // Bounded: the program runs all day and asks again at every start of the bar.
    foreign_.append((QStringList{program} + arguments).join(' '));
    if (foreign_.size() > kForeignKept) foreign_.removeFirst();
    // The taskbar alone reads and writes dozens of the other system's settings at each start; one
    // line per kind of call says all there is.
    const QString purpose = foreignCallPurpose(QFileInfo(program).fileName(), arguments);
    logOnce("not run on Linux: " + purpose,
            QString("Tovrika: not run on Linux: %1 (further such calls are not logged)").arg(purpose));
}

bool QtProcesses::isForeignProgram(const QString& program) {
    static const QSet<QString> names = {"killall",  "defaults", "pmset", "osascript", "screencapture",
                                        "iconutil", "codesign", "xattr", "open"};
    if (program.startsWith("/System/") || program.startsWith("/Library/Apple/")) return true;
    return names.contains(QFileInfo(program).fileName());
}

ProcessResult QtProcesses::run(const QString& program, const QStringList& arguments,
                               const QByteArray& standardInput, double timeoutSeconds) {
    if (isForeignProgram(program)) {
        refuse(program, arguments);
        ProcessResult r;
        r.notSupported = true;
        return r;
    }
    ProcessResult r;
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    if (!standardInput.isEmpty()) p.write(standardInput);
    p.closeWriteChannel();
    // QProcess drains both pipes into its buffers while it waits, so large output cannot block the child.
    int ms = timeoutSeconds > 0 ? int(timeoutSeconds * 1000) : -1;
    if (!p.waitForFinished(ms)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(2000);
    }
    r.standardOutput = p.readAllStandardOutput();
    r.standardError = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

std::unique_ptr<ChildProcess> QtProcesses::start(const ChildLaunch& launch, ChildHandlers handlers,
                                                 QString* error) {
    if (isForeignProgram(launch.program)) {
        refuse(launch.program, launch.arguments);
        if (error) *error = QStringLiteral("not supported on Linux: %1").arg(launch.program);
        return nullptr;
    }
    return QtChildProcess::start(launch, std::move(handlers), error);
}

std::optional<qint64> QtProcesses::startDetached(const QString& program, const QStringList& arguments) {
    if (isForeignProgram(program)) {
        refuse(program, arguments);
        return std::nullopt;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid)) return std::nullopt;
    return pid;
}

std::optional<ProcessInfo> QtProcesses::find(qint64 pid) const {
    if (pid <= 0) return std::nullopt;
    const QString dir = QString("/proc/%1").arg(pid);
    struct stat st {};
    if (::stat(dir.toLocal8Bit().constData(), &st) != 0 || st.st_uid != currentUid()) return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.uid = st.st_uid;
    info.executablePath = QFileInfo(dir + "/exe").symLinkTarget();
    QFile cmd(dir + "/cmdline");
    if (cmd.open(QIODevice::ReadOnly)) {
        QByteArray raw = cmd.readAll();
        raw.replace('\0', ' ');
        info.command = QString::fromLocal8Bit(raw).trimmed();
    }
    QFile stat(dir + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    // The name in parentheses may hold blanks and parentheses; the fields follow the last ')'.
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return std::nullopt;
    info.parentPid = fields[1].toLongLong();
    info.startTime = fields[19].toULongLong();
    return info;
}

bool QtProcesses::terminate(qint64 pid, bool force) {
    struct stat st {};
    if (pid <= 1 || ::stat(QString("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0) return false;
    if (st.st_uid != currentUid()) return false;
    return ::kill(pid_t(pid), force ? SIGKILL : SIGTERM) == 0;
}

qint64 QtProcesses::currentPid() const {
    return ::getpid();
}
uint QtProcesses::currentUid() const {
    return ::getuid();
}

bool LinuxPermissions::isAccessibilityTrusted(bool) {
    return true;
}

bool LinuxPermissions::screenCapturePreflight() {
    const QByteArray forced = qgetenv("TOVRIKA_SCREEN_CAPTURE");
    if (forced == "1") return true;
    if (forced == "0") return false;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

namespace {
const char* kPath = "/com/kolbar/tovrika/Distributed";
const char* kInterface = "com.kolbar.tovrika.Distributed";
const char* kMember = "notification";
} // namespace

DBusDistributedNotifications::DBusDistributedNotifications()
    : DBusDistributedNotifications(QDBusConnection::sessionBus()) {}

DBusDistributedNotifications::DBusDistributedNotifications(const QDBusConnection& bus) : bus_(bus) {
    if (bus_.isConnected())
        connected_ = bus_.connect(QString(), kPath, kInterface, kMember, this,
                                  SLOT(onSignal(QString, QString, QVariantMap, QDBusMessage)));
}

ObserverToken DBusDistributedNotifications::addObserver(const QString& name, Handler handler) {
    return observers_.add({name, std::move(handler), {}});
}

ObserverToken DBusDistributedNotifications::addSenderObserver(const QString& name, SenderHandler handler) {
    return observers_.add({name, {}, std::move(handler)});
}

void DBusDistributedNotifications::removeObserver(ObserverToken token) {
    observers_.remove(token);
}

void DBusDistributedNotifications::post(const QString& name, const QString& object,
                                        const QVariantMap& userInfo) {
    if (!connected_) {
        deliver(name, object, userInfo, {});
        return;
    }
    QDBusMessage msg = QDBusMessage::createSignal(kPath, kInterface, kMember);
    msg << name << object << QVariant::fromValue(userInfo);
    bus_.send(msg); // our own connection receives it too
}

QString DBusDistributedNotifications::nameOwner(const QString& wellKnownName) const {
    if (!connected_ || wellKnownName.isEmpty()) return {};
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(wellKnownName);
    return owner.isValid() ? owner.value() : QString();
}

void DBusDistributedNotifications::postTo(const QString& peer, const QString& name,
                                          const QVariantMap& userInfo) {
    if (!connected_ || peer.isEmpty()) return;
    // A signal with a destination: the bus hands it to that peer alone.
    QDBusMessage msg = QDBusMessage::createTargetedSignal(peer, kPath, kInterface, kMember);
    msg << name << QString() << QVariant::fromValue(userInfo);
    bus_.send(msg);
}

void DBusDistributedNotifications::onSignal(const QString& name, const QString& object,
                                            const QVariantMap& userInfo, const QDBusMessage& message) {
    deliver(name, object, userInfo, message.service());
}

void DBusDistributedNotifications::deliver(const QString& name, const QString& object,
                                           const QVariantMap& userInfo, const QString& sender) {
    observers_.forEach([&](const Observer& o) {
        if (o.observes(name)) o.deliver(name, object, userInfo, sender);
    });
}

void QtApplicationHost::activate() {}

void QtApplicationHost::terminate(int exitStatus) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (exitStatus == 0)
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            app, [exitStatus] { QCoreApplication::exit(exitStatus); }, Qt::QueuedConnection);
}

void installLinuxServices(const QString& executablePath) {
    Registry& r = services();
    auto bundle = std::make_shared<ExecutableBundle>(executablePath);
    QString domain = bundle->identifier();
    if (domain.isEmpty()) domain = "com.kolbar.tovrika";
    r.install<Bundle>(bundle);
    auto log = std::make_shared<SystemLog>();
    r.install<Log>(log);
    setProcessLog(log);
    // Changes are written together once a burst of them is over; the rest goes out when the loop ends.
    auto scheduler = std::make_shared<QtScheduler>();
    auto defaults = std::make_shared<FileDefaults>(Paths::preferences(), domain,
                                                   FileDefaults::Writes::coalesced, scheduler.get());
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [weak = std::weak_ptr<FileDefaults>(defaults)] {
            if (auto d = weak.lock()) d->flush(FileDefaults::exitLockTimeoutMs);
        });
    r.install<Defaults>(defaults);
    r.install<Scheduler>(scheduler);
    r.install<Processes>(std::make_shared<QtProcesses>());
    r.install<Permissions>(std::make_shared<LinuxPermissions>());
    r.install<DistributedNotifications>(std::make_shared<DBusDistributedNotifications>());
    r.install<ApplicationHost>(std::make_shared<QtApplicationHost>());
    r.install<NotificationCenter>(std::make_shared<NotificationCenter>());
    r.install<Workspace>(
        std::make_shared<LinuxWorkspace>(r.get<Processes>(), bundle.get(), r.find<ApplicationHost>()));
    r.install<PowerManagement>(std::make_shared<LogindPower>());
    // Key interception and layouts come with an X11 display (installKeyboardServices); until then,
    // and on Wayland, they answer "not supported". The clipboard needs a GUI application.
    // The sounds need Qt Multimedia, so the program installs them next to its tray.
    r.install<EventTaps>(std::make_shared<UnsupportedEventTaps>(QStringLiteral("no X11 keyboard connected")));
    r.install<InputSources>(std::make_shared<UnsupportedInputSources>());
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        r.install<Pasteboard>(std::make_shared<QtPasteboard>());
    else
        r.install<Pasteboard>(std::make_shared<UnsupportedPasteboard>());
    const QString name = bundle->infoString("CFBundleName").isEmpty() ? QString("Tovrika")
                                                                      : bundle->infoString("CFBundleName");
    r.install<LoginItems>(std::make_shared<XdgLoginItems>(domain, name, executablePath));
    r.install<UrlEvents>(std::make_shared<DBusUrlEvents>(domain));
    r.install<SessionInstances>(std::make_shared<DBusSessionInstances>());
    r.install<LauncherBadges>(std::make_shared<DBusLauncherBadges>());
    r.install<StatusItems>(std::make_shared<LazySniStatusItems>());
    r.install<FolderIcons>(std::make_shared<GioFolderIcons>());
    r.install<Applications>(std::make_shared<XdgApplications>());
    registerUrlSchemes(*bundle, executablePath, r.get<Processes>());
}

} // namespace tovrika::platform::linux_backend
