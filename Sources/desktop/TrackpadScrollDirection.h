#pragma once

namespace tovrika {

struct TrackpadScrollDirection {
    TrackpadScrollDirection() = delete;
    // Writes the global scroll-direction preference (true = natural, so setInverted(false) writes
    // true) and tells running applications. Where the pointing devices hold their own direction
    // (X11), sets the touchpads' natural scrolling instead, with the two inversion options applied
    // to touchpads and mice, and again whenever the settings change. Returns success.
    static bool setInverted(bool inverted);
};

} // namespace tovrika
