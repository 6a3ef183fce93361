#pragma once
// The taps of an event-tap backend, kept in creation order, and their delivery of one event.
#include "platform/EventTaps.h"

#include <map>

namespace tovrika::platform {

class TapTable {
public:
    TapId add(EventMask mask, EventTaps::Callback callback, bool listenOnly);
    void remove(TapId id) { taps_.erase(id); }
    void setEnabled(TapId id, bool enabled);
    bool isEnabled(TapId id) const;
    std::size_t size() const { return taps_.size(); }
    // Offers the event to each enabled tap that wants its type; false when one swallowed it.
    // Callbacks may add or remove taps meanwhile.
    bool dispatch(Event& event);
    // The system switched the tap off: it is disabled and its callback gets an event saying why.
    void disable(TapId id, EventType why);

private:
    struct Tap {
        EventMask mask;
        EventTaps::Callback callback;
        bool listenOnly;
        bool enabled;
    };
    std::map<TapId, Tap> taps_;
    TapId next_ = 1;
};

} // namespace tovrika::platform
