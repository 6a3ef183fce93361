#pragma once
#include <functional>

namespace tovrika {

// Calls onLidClose on every transition of the lid from open to closed.
class LidStateMonitor {
public:
    static LidStateMonitor& shared();
    std::function<void()> onLidClose;
    void start() { running_ = true; }
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

} // namespace tovrika
