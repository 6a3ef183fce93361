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
