#include "platform/sim/SimServices.h"

#include <QFileInfo>

namespace tovrika::platform::sim {

void SimLog::write(const QString& line) {
    std::lock_guard lock(mutex_);
    lines_.append(line);
}

QStringList SimLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool SimLog::contains(const QString& fragment) const {
    std::lock_guard lock(mutex_);
    for (const QString& l : lines_)
        if (l.contains(fragment)) return true;
    return false;
}

void SimLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

ProcessResult SimProcesses::run(const QString& program, const QStringList& arguments,
                                const QByteArray& standardInput, double) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        commands_.append({program, arguments, standardInput, false});
        responder = responders_.value(program);
        if (!responder) responder = responders_.value(QFileInfo(program).fileName());
    }
    if (responder) return responder(arguments, standardInput);
    ProcessResult r;
    r.started = true;
    r.exitCode = 0;
    return r;
}

void SimChild::output(const QByteArray& bytes) {
    if (ended_) return;
    if (auto handler = handlers_.output) handler(bytes);
}

void SimChild::error(const QByteArray& bytes) {
    if (ended_) return;
    // Merged channels deliver standard error as output.
    auto handler = launch.mergeErrorIntoOutput ? handlers_.output : handlers_.error;
    if (handler) handler(bytes);
}

void SimChild::exit(int code) {
    end({false, code});
}

void SimChild::crash(int signal) {
    end({true, -1, signal});
}

void SimChild::end(ChildEnd how) {
    if (ended_) return;
    ended_ = true;
    auto handler = handlers_.ended;
    handlers_ = {};
    if (handler) handler(how);
}

// The owner's side of a SimChild.
class SimChildProcess : public ChildProcess {
public:
    explicit SimChildProcess(std::shared_ptr<SimChild> child) : child_(std::move(child)) {}
    ~SimChildProcess() override {
        child_->dropped = true;
        child_->handlers_ = {};
        if (!child_->ended_) {
            child_->killed = true;
            child_->ended_ = true;
        }
    }
    qint64 pid() const override { return child_->pid; }
    bool isRunning() const override { return !child_->ended_; }
    bool write(const QByteArray& bytes) override {
        if (child_->ended_ || child_->inputClosed) return false;
        child_->input += bytes;
        if (auto onInput = child_->onInput) onInput(*child_, bytes);
        return true;
    }
    void closeInput() override { child_->inputClosed = true; }
    void terminate() override {
        if (child_->ended_) return;
        ++child_->terminations;
        if (child_->endsOnTerminate) child_->crash(15);
    }
    void kill() override {
        if (child_->ended_) return;
        child_->killed = true;
        child_->crash(9);
    }
    void dropHandlers() override { child_->handlers_ = {}; }
    bool waitForEnd(int) override { return child_->ended_; }

private:
    std::shared_ptr<SimChild> child_;
};

std::unique_ptr<ChildProcess> SimProcesses::start(const ChildLaunch& launch, ChildHandlers handlers,
                                                  QString* error) {
    ChildScript script;
    std::shared_ptr<SimChild> child;
    {
        std::lock_guard lock(mutex_);
        commands_.append({launch.program, launch.arguments, {}, false});
        const QString name = QFileInfo(launch.program).fileName();
        const QString refusal = refusals_.value(launch.program, refusals_.value(name));
        if (!refusal.isEmpty()) {
            if (error) *error = refusal;
            return nullptr;
        }
        script = scripts_.value(launch.program);
        if (!script) script = scripts_.value(name);
        child = std::make_shared<SimChild>();
        child->launch = launch;
        child->pid = nextPid_++;
        child->handlers_ = std::move(handlers);
        children_.append(child);
    }
    if (script) script(*child);
    return std::make_unique<SimChildProcess>(child);
}

void SimProcesses::script(const QString& program, ChildScript script) {
    std::lock_guard lock(mutex_);
    scripts_.insert(program, std::move(script));
}

void SimProcesses::refuseStart(const QString& program, const QString& reason) {
    std::lock_guard lock(mutex_);
    refusals_.insert(program, reason);
}

QList<std::shared_ptr<SimChild>> SimProcesses::children() const {
    std::lock_guard lock(mutex_);
    return children_;
}

std::optional<qint64> SimProcesses::startDetached(const QString& program, const QStringList& arguments) {
    std::lock_guard lock(mutex_);
    commands_.append({program, arguments, {}, true});
    return nextPid_++;
}

std::optional<ProcessInfo> SimProcesses::find(qint64 target) const {
    std::lock_guard lock(mutex_);
    for (const ProcessInfo& info : table_)
        if (info.pid == target && info.uid == uid) return info;
    return std::nullopt;
}

bool SimProcesses::terminate(qint64 target, bool) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < table_.size(); ++i) {
        if (table_[i].pid != target) continue;
        if (table_[i].uid != uid) return false; // only the current user's processes
        terminated_.append(target);
        table_.removeAt(i);
        return true;
    }
    return false;
}

void SimProcesses::respond(const QString& program, Responder responder) {
    std::lock_guard lock(mutex_);
    responders_.insert(program, std::move(responder));
}

QList<SimProcesses::Command> SimProcesses::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

QStringList SimProcesses::commandLines() const {
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const Command& c : commands_)
        out.append((QStringList{c.program} + c.arguments).join(' '));
    return out;
}

void SimProcesses::addProcess(ProcessInfo info) {
    std::lock_guard lock(mutex_);
    for (ProcessInfo& existing : table_)
        if (existing.pid == info.pid) {
            existing = std::move(info);
            return;
        }
    table_.append(std::move(info));
}

void SimProcesses::endProcess(qint64 target) {
    std::lock_guard lock(mutex_);
    table_.removeIf([target](const ProcessInfo& info) { return info.pid == target; });
}

QList<qint64> SimProcesses::terminated() const {
    std::lock_guard lock(mutex_);
    return terminated_;
}

ObserverToken SimDistributedNotifications::addObserver(const QString& name, Handler handler) {
    return observers_.add({name, std::move(handler), {}});
}

ObserverToken SimDistributedNotifications::addSenderObserver(const QString& name, SenderHandler handler) {
    return observers_.add({name, {}, std::move(handler)});
}

void SimDistributedNotifications::removeObserver(ObserverToken token) {
    observers_.remove(token);
}

void SimDistributedNotifications::post(const QString& name, const QString& object,
                                       const QVariantMap& userInfo) {
    posted.append({name, object, userInfo, {}});
    observers_.forEach([&](const Observer& o) {
        if (o.observes(name)) o.deliver(name, object, userInfo, QStringLiteral(":sim.self"));
    });
}

void SimDistributedNotifications::postTo(const QString& peer, const QString& name,
                                         const QVariantMap& userInfo) {
    if (peer.isEmpty()) return;
    posted.append({name, {}, userInfo, peer});
}

void SimDistributedNotifications::postAs(const QString& sender, const QString& name,
                                         const QVariantMap& userInfo) {
    observers_.forEach([&](const Observer& o) {
        if (o.observes(name)) o.deliver(name, {}, userInfo, sender);
    });
}

std::size_t SimDistributedNotifications::observerCount(const QString& name) const {
    return observers_.countIf([&](const Observer& o) { return o.name == name; });
}

} // namespace tovrika::platform::sim
