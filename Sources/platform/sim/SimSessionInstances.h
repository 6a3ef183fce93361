#pragma once
#include "platform/SessionInstances.h"

#include <QMap>
#include <functional>

namespace tovrika::platform::sim {

// Names and their owners set by the test. A claim takes a free name for `pid` or waits for it, as
// the bus queues a request for a name that is held.
class SimSessionInstances : public SessionInstances {
public:
    std::optional<qint64> owner(const QString& identifier) const override {
        if (!owners.contains(identifier)) return std::nullopt;
        return owners.value(identifier);
    }
    void claim(const QString& identifier) override {
        if (!owners.contains(identifier))
            owners.insert(identifier, pid);
        else if (owners.value(identifier) != pid)
            waiting.insert(identifier, pid);
    }
    SoleClaim claimSole(const QString& identifier, std::function<void()> onActivate) override {
        if (owners.contains(identifier) && owners.value(identifier) != pid) return SoleClaim::heldByOther;
        owners.insert(identifier, pid);
        activators.insert(identifier, std::move(onActivate));
        return SoleClaim::taken;
    }
    // The owner's activation runs in this process; an owner the test set without one does not answer.
    bool activateOwner(const QString& identifier, QString* error = nullptr) override {
        const auto handler = activators.value(identifier);
        if (!owners.contains(identifier) || !handler) {
            if (error) *error = QStringLiteral("no answer from the owner");
            return false;
        }
        handler();
        return true;
    }
    // The owner goes; a process waiting for the name gets it.
    void release(const QString& identifier) {
        owners.remove(identifier);
        activators.remove(identifier);
        if (waiting.contains(identifier)) owners.insert(identifier, waiting.take(identifier));
    }

    qint64 pid = 0;
    QMap<QString, qint64> owners;
    QMap<QString, qint64> waiting;
    QMap<QString, std::function<void()>> activators;
};

} // namespace tovrika::platform::sim
