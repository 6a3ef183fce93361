#pragma once
#include "platform/SessionInstances.h"

#include <QMap>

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
    // The owner goes; a process waiting for the name gets it.
    void release(const QString& identifier) {
        owners.remove(identifier);
        if (waiting.contains(identifier)) owners.insert(identifier, waiting.take(identifier));
    }

    qint64 pid = 0;
    QMap<QString, qint64> owners;
    QMap<QString, qint64> waiting;
};

} // namespace tovrika::platform::sim
