#pragma once
// State that belongs to the installed world rather than to one object (a cache of the world's
// services, the queue of the events posted into it): kept in the registry beside the world's
// services, made on first use and gone when the world is replaced, like the services themselves.
#include "platform/Services.h"
#include <memory>

namespace tovrika::platform {

// Main thread only: the first use installs the state into the registry.
template <class T> T& worldState() {
    Registry& registry = services();
    if (T* existing = registry.find<T>()) return *existing;
    auto made = std::make_shared<T>();
    registry.install<T>(made);
    return *made;
}

} // namespace tovrika::platform
