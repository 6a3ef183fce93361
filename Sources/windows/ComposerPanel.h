#pragma once

namespace tovrika {

// The bottom-edge panel of recent windows and application groups. Both calls are safe in any state.
class ComposerPanel {
public:
    static ComposerPanel& shared();
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

} // namespace tovrika
