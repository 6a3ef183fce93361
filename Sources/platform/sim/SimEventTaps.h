#pragma once
// Simulated event taps and HID posting. Real keystrokes enter with inject(), posted ones with
// post(); both pass through the enabled taps and then reach the focused element.
#include "platform/EventTaps.h"
#include "platform/Permissions.h"
#include "platform/TapTable.h"

#include <QList>
#include <deque>
#include <functional>
#include <map>

namespace tovrika::platform::sim {

class SimTextField;

class SimEventTaps : public EventTaps {
public:
    // Taps are made only while the permissions grant accessibility; never without permissions.
    explicit SimEventTaps(Permissions* permissions) : permissions_([permissions] { return permissions; }) {}
    // Beside a world that a test may replace: the permissions of the world there is at each use.
    template <class World>
    requires requires(const World& w) { w.permissions.get(); }
    explicit SimEventTaps(const World& world)
        : permissions_([&world]() -> Permissions* { return world.permissions.get(); }) {}

    std::optional<TapId> createTap(EventMask mask, Callback callback, bool listenOnly = false) override;
    void removeTap(TapId tap) override;
    void setTapEnabled(TapId tap, bool enabled) override;
    bool isTapEnabled(TapId tap) const override;
    std::shared_ptr<EventSource> createSource() override;
    void post(const Event& event) override;
    void setExclusiveKeys(const QList<KeyCombination>& keys) override { exclusiveKeys = keys; }

    // A real input event (a keystroke of the user's keyboard, a click, a scroll).
    void inject(const Event& event);
    // The system switches a tap off and tells its callback.
    void disableByTimeout(TapId tap);
    void disableByUserInput(TapId tap);
    std::size_t tapCount() const { return taps_.size(); }

    // Where events go after the taps; the text field when one is focused.
    std::shared_ptr<SimTextField> focusedField;
    // Any other receiver of delivered events (runs after the text field).
    std::function<void(const Event&)> onDelivered;

    bool failSourceCreation = false;
    QList<Event> posted;                 // every event posted, as posted
    QList<Event> delivered;              // every event that reached the focused element, as delivered
    QList<KeyCombination> exclusiveKeys; // as last set

private:
    void dispatch(Event event);

    std::function<Permissions*()> permissions_;
    TapTable taps_;
    std::deque<Event> queue_;
    bool dispatching_ = false;
};

} // namespace tovrika::platform::sim
