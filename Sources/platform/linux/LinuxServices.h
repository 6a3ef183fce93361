#pragma once
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <map>
#include <memory>

namespace tovrika::platform::linux_backend {

// syslog plus standard error.
class SystemLog : public Log {
public:
    explicit SystemLog(const char* ident = "tovrika");
    ~SystemLog() override;
    void write(const QString& line) override;
};

// The bundle that holds the running executable.
class ExecutableBundle : public Bundle {
public:
    explicit ExecutableBundle(const QString& executablePath);
    QString bundlePath() const override { return path_; }
    std::optional<QVariantMap> infoDictionary() const override { return info_; }

private:
    QString path_;
    std::optional<QVariantMap> info_;
};

// Real processes, except the programs that exist only on the other desktop system: on Linux a file
// of that name is missing or something else entirely (psmisc's killall ends every process of a
// name, of every user when run as root; "open" is openvt), so those are never started and answer
// "not supported".
class QtProcesses : public Processes {
public:
    QtProcesses();
    ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& standardInput,
                      double timeoutSeconds) override;
    std::unique_ptr<ChildProcess> start(const ChildLaunch& launch, ChildHandlers handlers,
                                        QString* error) override;
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override;
    std::optional<ProcessInfo> find(qint64 pid) const override;
    bool terminate(qint64 pid, bool force) override;
    qint64 currentPid() const override;
    uint currentUid() const override;

    bool supports(const QString& program) const override { return !isForeignProgram(program); }

    // True for a program path (or bare name) of the other system's command-line tools.
    static bool isForeignProgram(const QString& program);
    // The latest of those asked for, as command lines, oldest first (at most kForeignKept).
    QStringList foreignCommandLines() const { return foreign_; }
    static constexpr int kForeignKept = 64;

private:
    void refuse(const QString& program, const QStringList& arguments);
    QStringList foreign_;
};

// Linux has no per-application permission prompts for these: accessibility is granted, screen
// capture is possible when a display is reachable. TOVRIKA_SCREEN_CAPTURE=0/1 overrides the latter.
class LinuxPermissions : public Permissions {
public:
    bool isAccessibilityTrusted(bool prompt) override;
    bool screenCapturePreflight() override;
    void requestScreenCapture() override {}
    bool microphoneAuthorized() override { return true; }
};

// Signals on the D-Bus session bus; in-process only when no session bus is reachable.
class DBusDistributedNotifications : public QObject, public DistributedNotifications {
    Q_OBJECT
public:
    DBusDistributedNotifications();
    // On another bus than the session's (tests use a private one).
    explicit DBusDistributedNotifications(const QDBusConnection& bus);
    ObserverToken addObserver(const QString& name, Handler handler) override;
    ObserverToken addSenderObserver(const QString& name, SenderHandler handler) override;
    void removeObserver(ObserverToken token) override;
    void post(const QString& name, const QString& object, const QVariantMap& userInfo) override;
    QString nameOwner(const QString& wellKnownName) const override;
    void postTo(const QString& peer, const QString& name, const QVariantMap& userInfo) override;
    bool connected() const { return connected_; }

private Q_SLOTS:
    void onSignal(const QString& name, const QString& object, const QVariantMap& userInfo,
                  const QDBusMessage& message);

private:
    void deliver(const QString& name, const QString& object, const QVariantMap& userInfo,
                 const QString& sender);
    QDBusConnection bus_;
    bool connected_ = false;
    ObserverList<Observer> observers_;
};

class QtApplicationHost : public ApplicationHost {
public:
    void setActivationPolicy(ActivationPolicy p) override { policy_ = p; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    void activate() override;
    void terminate(int exitStatus = 0) override;

private:
    ActivationPolicy policy_ = ActivationPolicy::Regular;
};

// Installs the real Linux services, and ones answering "not supported" where Linux has none.
void installLinuxServices(const QString& executablePath);

} // namespace tovrika::platform::linux_backend
