#pragma once
// Keeping the machine running with the lid closed, the lid itself and the power source. On Linux:
// a logind inhibitor lock on the lid switch and sleep, and UPower's lid and battery properties.
#include "platform/ObserverList.h"

#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

class PowerManagement {
public:
    using Reply = std::function<void(bool ok, const QString& error)>;
    virtual ~PowerManagement() = default;

    // Asks for a lock that blocks lid-switch handling and sleep; `reply` runs later on the main
    // thread. Taking it while held answers at once.
    virtual void inhibitLidSleep(const QString& why, Reply reply) = 0;
    virtual void releaseLidSleep() = 0;
    virtual bool lidSleepInhibited() const = 0;

    // True closed, false open, nothing without a lid or a power service.
    virtual std::optional<bool> lidClosed() const = 0;
    // True on battery, false on mains, nothing when unknown.
    virtual std::optional<bool> onBattery() const = 0;
    // Called on the main thread whenever the power service reports a change (lid, battery...).
    virtual ObserverToken addObserver(std::function<void()> changed) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
    // Turns the displays off now.
    virtual bool turnDisplayOff() = 0;
};

} // namespace tovrika::platform
