#pragma once
#include "platform/ObserverList.h"
#include "platform/PowerManagement.h"

#include <QList>

namespace tovrika::platform::sim {

// Lid, battery and the inhibitor lock in memory. Lock requests wait for answer() so tests can
// hold one in flight.
class SimPowerManagement : public PowerManagement {
public:
    void inhibitLidSleep(const QString& why, Reply reply) override {
        if (held_) return reply(true, {});
        requests.append({why, std::move(reply)});
    }
    void releaseLidSleep() override { held_ = false; }
    bool lidSleepInhibited() const override { return held_; }
    std::optional<bool> lidClosed() const override { return lid; }
    std::optional<bool> onBattery() const override { return battery; }
    ObserverToken addObserver(std::function<void()> changed) override {
        return observers_.add(std::move(changed));
    }
    void removeObserver(ObserverToken token) override { observers_.remove(token); }
    bool turnDisplayOff() override {
        ++displayOffs;
        return true;
    }

    // Test controls.
    struct Request {
        QString why;
        Reply reply;
    };
    QList<Request> requests;
    // Answers the oldest waiting request.
    void answer(bool ok, const QString& error = {}) {
        Request r = requests.takeFirst();
        if (ok) held_ = true;
        r.reply(ok, error);
    }
    void changed() {
        observers_.forEach([](const std::function<void()>& f) { f(); });
    }
    std::optional<bool> lid = false;
    std::optional<bool> battery = false;
    int displayOffs = 0;

private:
    bool held_ = false;
    ObserverList<std::function<void()>> observers_;
};

} // namespace tovrika::platform::sim
