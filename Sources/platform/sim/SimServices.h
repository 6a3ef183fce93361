#pragma once
// The simulated backend's small services and the function that installs a fresh world.
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <mutex>

namespace tovrika::platform::sim {

class SimLog : public Log {
public:
    void write(const QString& line) override;
    QStringList lines() const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

class SimBundle : public Bundle {
public:
    QString bundlePath() const override { return path_; }
    std::optional<QVariantMap> infoDictionary() const override { return info_; }
    void set(QString path, std::optional<QVariantMap> info) {
        path_ = std::move(path);
        info_ = std::move(info);
    }

private:
    QString path_;
    std::optional<QVariantMap> info_;
};

class SimPermissions : public Permissions {
public:
    bool isAccessibilityTrusted(bool prompt) override {
        if (prompt && !accessibility) ++accessibilityPrompts;
        return accessibility;
    }
    bool screenCapturePreflight() override { return screenCapture; }
    void requestScreenCapture() override { ++screenCaptureRequests; }
    bool microphoneAuthorized() override { return microphone; }

    bool accessibility = true;
    bool screenCapture = true;
    bool microphone = true;
    int accessibilityPrompts = 0;
    int screenCaptureRequests = 0;
};

// A started child that never runs: tests read what it was sent and make it speak and end. Its
// reports go out synchronously, from the call that makes them.
class SimChild {
public:
    ChildLaunch launch;
    qint64 pid = 0;
    QByteArray input; // everything written to it
    bool inputClosed = false;
    int terminations = 0;
    bool killed = false;
    bool dropped = false; // its owner let go of it
    // A terminate ends it as by the signal; a script may make it ignore that.
    bool endsOnTerminate = true;
    // Called after every write, so a scripted child can answer requests.
    std::function<void(SimChild& child, const QByteArray& written)> onInput;

    bool running() const { return !ended_; }
    void output(const QByteArray& bytes);
    void error(const QByteArray& bytes);
    void exit(int code);
    void crash(int signal = 9);

private:
    friend class SimChildProcess;
    friend class SimProcesses;
    void end(ChildEnd how);
    ChildHandlers handlers_;
    bool ended_ = false;
};

// Records every command and answers by executable path; never runs anything.
class SimProcesses : public Processes {
public:
    // Prepares a child as it starts (sets onInput, endsOnTerminate); it runs before start returns,
    // so what the child says goes out from the test afterwards.
    using ChildScript = std::function<void(SimChild& child)>;
    using Responder = std::function<ProcessResult(const QStringList& arguments, const QByteArray& input)>;
    struct Command {
        QString program;
        QStringList arguments;
        QByteArray standardInput;
        bool detached = false;
    };

    ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& standardInput,
                      double timeoutSeconds) override;
    std::unique_ptr<ChildProcess> start(const ChildLaunch& launch, ChildHandlers handlers,
                                        QString* error) override;
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override;
    std::optional<ProcessInfo> find(qint64 pid) const override;
    bool terminate(qint64 pid, bool force) override;
    qint64 currentPid() const override { return pid; }
    uint currentUid() const override { return uid; }

    // Children of a program path (or its file name) are prepared by the script.
    void script(const QString& program, ChildScript script);
    // Starts of a program path (or its file name) fail with this reason.
    void refuseStart(const QString& program, const QString& reason);
    // Every child started, oldest first.
    QList<std::shared_ptr<SimChild>> children() const;

    // Answers for a program path (or its file name); unanswered programs exit 0 with no output.
    void respond(const QString& program, Responder responder);
    QList<Command> commands() const;
    // Command lines joined with blanks, for easy assertions.
    QStringList commandLines() const;
    // A process with a pid already listed takes its place, as when the system reuses the pid.
    void addProcess(ProcessInfo info);
    // The process ends by itself (not counted as terminated).
    void endProcess(qint64 pid);
    QList<qint64> terminated() const;

    qint64 pid = 4242;
    uint uid = 501;

private:
    mutable std::mutex mutex_;
    QHash<QString, Responder> responders_;
    QHash<QString, ChildScript> scripts_;
    QHash<QString, QString> refusals_;
    QList<std::shared_ptr<SimChild>> children_;
    QList<Command> commands_;
    QList<ProcessInfo> table_;
    QList<qint64> terminated_;
    qint64 nextPid_ = 10000;
};

class SimDistributedNotifications : public DistributedNotifications {
public:
    ObserverToken addObserver(const QString& name, Handler handler) override;
    void removeObserver(ObserverToken token) override;
    void post(const QString& name, const QString& object, const QVariantMap& userInfo) override;
    ObserverToken addSenderObserver(const QString& name, SenderHandler handler) override;
    QString nameOwner(const QString& wellKnownName) const override { return owners.value(wellKnownName); }
    void postTo(const QString& peer, const QString& name, const QVariantMap& userInfo) override;
    struct Posted {
        QString name, object;
        QVariantMap userInfo;
        QString peer; // empty for a broadcast
    };
    QList<Posted> posted;

    // Test controls: a message from another process with this unique name, and who owns which
    // well-known name.
    void postAs(const QString& sender, const QString& name, const QVariantMap& userInfo = {});
    QMap<QString, QString> owners;
    std::size_t observerCount(const QString& name) const;

private:
    ObserverList<Observer> observers_;
};

class SimApplicationHost : public ApplicationHost {
public:
    void setActivationPolicy(ActivationPolicy p) override {
        policy = p;
        policyChanges.append(p);
    }
    ActivationPolicy activationPolicy() const override { return policy; }
    void activate() override { ++activations; }
    void terminate(int status = 0) override {
        terminated = true;
        exitStatus = status;
    }

    ActivationPolicy policy = ActivationPolicy::Regular;
    QList<ActivationPolicy> policyChanges;
    int activations = 0;
    bool terminated = false;
    int exitStatus = 0;
};

} // namespace tovrika::platform::sim
