#pragma once

namespace tovrika {

struct TrackpadScrollDirection {
    TrackpadScrollDirection() = delete;
    // Writes the global scroll-direction preference (true = natural, so setInverted(false) writes
    // true) and tells running applications. Returns success.
    static bool setInverted(bool inverted);
};

} // namespace tovrika
