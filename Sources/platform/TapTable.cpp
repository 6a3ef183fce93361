#include "platform/TapTable.h"

#include <vector>

namespace tovrika::platform {

TapId TapTable::add(EventMask mask, EventTaps::Callback callback, bool listenOnly) {
    const TapId id = next_++;
    taps_.emplace(id, Tap{mask, std::move(callback), listenOnly, true});
    return id;
}

void TapTable::setEnabled(TapId id, bool enabled) {
    auto it = taps_.find(id);
    if (it != taps_.end()) it->second.enabled = enabled;
}

bool TapTable::isEnabled(TapId id) const {
    auto it = taps_.find(id);
    return it != taps_.end() && it->second.enabled;
}

bool TapTable::dispatch(Event& event) {
    const EventMask bit = eventMaskBit(event.type());
    std::vector<TapId> ids;
    for (auto& [id, tap] : taps_)
        ids.push_back(id);
    for (TapId id : ids) {
        auto it = taps_.find(id); // a callback may have removed taps
        if (it == taps_.end() || !it->second.enabled || !(it->second.mask & bit)) continue;
        EventTaps::Callback callback = it->second.callback;
        if (it->second.listenOnly) {
            Event copy = event;
            callback(copy);
            continue;
        }
        if (!callback(event)) return false;
    }
    return true;
}

void TapTable::disable(TapId id, EventType why) {
    auto it = taps_.find(id);
    if (it == taps_.end()) return;
    it->second.enabled = false;
    EventTaps::Callback callback = it->second.callback;
    Event e(why);
    callback(e);
}

} // namespace tovrika::platform
