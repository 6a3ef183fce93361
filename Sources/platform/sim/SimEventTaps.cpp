#include "platform/sim/SimEventTaps.h"
#include "platform/Permissions.h"
#include "platform/Services.h"
#include "platform/sim/SimTextField.h"

namespace tovrika::platform::sim {

std::optional<TapId> SimEventTaps::createTap(EventMask mask, Callback callback, bool listenOnly) {
    auto* permissions = services().find<Permissions>();
    if (!permissions || !permissions->isAccessibilityTrusted(false)) return std::nullopt;
    TapId id = next_++;
    taps_.emplace(id, Tap{mask, std::move(callback), listenOnly, true});
    return id;
}

void SimEventTaps::removeTap(TapId tap) {
    taps_.erase(tap);
}

void SimEventTaps::setTapEnabled(TapId tap, bool enabled) {
    auto it = taps_.find(tap);
    if (it != taps_.end()) it->second.enabled = enabled;
}

bool SimEventTaps::isTapEnabled(TapId tap) const {
    auto it = taps_.find(tap);
    return it != taps_.end() && it->second.enabled;
}

std::shared_ptr<EventSource> SimEventTaps::createSource() {
    if (failSourceCreation) return nullptr;
    return std::make_shared<EventSource>();
}

void SimEventTaps::post(const Event& event) {
    posted.append(event);
    inject(event);
}

void SimEventTaps::inject(const Event& event) {
    queue_.push_back(event);
    if (dispatching_) return; // delivered after the event being dispatched
    dispatching_ = true;
    while (!queue_.empty()) {
        Event next = std::move(queue_.front());
        queue_.pop_front();
        dispatch(std::move(next));
    }
    dispatching_ = false;
}

void SimEventTaps::dispatch(Event event) {
    const EventMask bit = eventMaskBit(event.type());
    std::vector<TapId> ids;
    for (auto& [id, tap] : taps_)
        ids.push_back(id);
    for (TapId id : ids) {
        auto it = taps_.find(id); // a callback may have removed taps
        if (it == taps_.end() || !it->second.enabled || !(it->second.mask & bit)) continue;
        Callback callback = it->second.callback;
        if (it->second.listenOnly) {
            Event copy = event;
            callback(copy);
            continue;
        }
        if (!callback(event)) return;
    }
    delivered.append(event);
    if (focusedField) focusedField->apply(event);
    if (onDelivered) onDelivered(event);
}

void SimEventTaps::notifyDisabled(TapId tap, EventType why) {
    auto it = taps_.find(tap);
    if (it == taps_.end()) return;
    it->second.enabled = false;
    Callback callback = it->second.callback;
    Event e(why);
    callback(e);
}

void SimEventTaps::disableByTimeout(TapId tap) {
    notifyDisabled(tap, EventType::TapDisabledByTimeout);
}
void SimEventTaps::disableByUserInput(TapId tap) {
    notifyDisabled(tap, EventType::TapDisabledByUserInput);
}

} // namespace tovrika::platform::sim
