#pragma once

namespace tovrika {

// The client of the speech-recognition helper process.
class WhisperServer {
public:
    static WhisperServer& shared();
    // Re-arms the idle timer that quits the helper.
    void scheduleIdleShutdown() { ++idleShutdowns_; }
    int idleShutdownsScheduled() const { return idleShutdowns_; }

private:
    int idleShutdowns_ = 0;
};

} // namespace tovrika
