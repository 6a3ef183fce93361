#pragma once
#include "platform/ObserverList.h"

#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class PowerManagement;
}

// Calls onLidClose on every transition of the lid from open to closed, as the power service
// reports it.
class LidStateMonitor {
public:
    explicit LidStateMonitor(platform::PowerManagement* power) : power_(power) {}
    ~LidStateMonitor();
    std::function<void()> onLidClose;
    // Starts listening; does nothing when already started or when there is no power service.
    void start();
    bool isRunning() const { return started_; }
    std::optional<bool> lastClosedState() const { return lastClosedState_; }
    // Reads the lid and reports a change; runs on every message of the power service.
    void checkState();

private:
    platform::PowerManagement* power_;
    std::optional<bool> lastClosedState_;
    bool started_ = false;
    std::optional<platform::ObserverToken> token_;
};

} // namespace tovrika
