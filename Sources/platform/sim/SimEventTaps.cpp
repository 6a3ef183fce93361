#include "platform/sim/SimEventTaps.h"
#include "platform/Permissions.h"
#include "platform/sim/SimTextField.h"

namespace tovrika::platform::sim {

std::optional<TapId> SimEventTaps::createTap(EventMask mask, Callback callback, bool listenOnly) {
    Permissions* permissions = permissions_();
    if (!permissions || !permissions->isAccessibilityTrusted(false)) return std::nullopt;
    return taps_.add(mask, std::move(callback), listenOnly);
}

void SimEventTaps::removeTap(TapId tap) {
    taps_.remove(tap);
}

void SimEventTaps::setTapEnabled(TapId tap, bool enabled) {
    taps_.setEnabled(tap, enabled);
}

bool SimEventTaps::isTapEnabled(TapId tap) const {
    return taps_.isEnabled(tap);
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
    if (!taps_.dispatch(event)) return;
    delivered.append(event);
    if (focusedField) focusedField->apply(event);
    if (onDelivered) onDelivered(event);
}

void SimEventTaps::disableByTimeout(TapId tap) {
    taps_.disable(tap, EventType::TapDisabledByTimeout);
}
void SimEventTaps::disableByUserInput(TapId tap) {
    taps_.disable(tap, EventType::TapDisabledByUserInput);
}

} // namespace tovrika::platform::sim
