#pragma once
// The registry through which feature code reaches the OS services. Each service is an abstract
// class in this folder; a backend (sim/ or linux/) installs one instance of each at start-up, and
// tests install a fresh simulated world per test.
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tovrika::platform {

class Registry {
public:
    template <class T> void install(std::shared_ptr<T> service) {
        slots_[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(service));
    }
    template <class T> T* find() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // The installed service itself, to wrap it in another.
    template <class T> std::shared_ptr<T> findShared() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T> T& get() const {
        if (T* s = find<T>()) return *s;
        throw std::logic_error(std::string("platform service not installed: ") + typeid(T).name());
    }
    // Removes every service and runs the reset hooks, so process-wide singletons that cache a
    // service start afresh with the next world. A service's destructor finds the registry empty.
    void clear() {
        auto old = std::move(slots_);
        slots_.clear();
        old.clear();
        // A hook may register another (a singleton made while an old one is dropped).
        for (std::size_t i = 0; i < resetHooks_.size(); ++i)
            resetHooks_[i]();
    }
    void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }
    ~Registry() {
        auto old = std::move(slots_);
        slots_.clear();
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
    std::vector<std::function<void()>> resetHooks_;
};

// The process-wide registry.
Registry& services();

template <class T> T& service() {
    return services().get<T>();
}

// The one instance of T for the installed world (what the `shared()` accessors return): made on
// first use, dropped when services().clear() replaces the world, made afresh on the next use.
// A reference taken before the world is replaced must not be kept past it.
// `make` builds it when T has no default constructor.
template <class T> T& processWide(std::unique_ptr<T> (*make)() = nullptr) {
    struct Slot {
        std::recursive_mutex mutex;
        std::unique_ptr<T> instance;
    };
    // Never destroyed: reset hooks and late callers may still reach it while the process exits.
    static Slot* slot = [] {
        auto* s = new Slot;
        services().addResetHook([s] {
            std::unique_ptr<T> old;
            {
                std::lock_guard lock(s->mutex);
                old = std::move(s->instance);
            }
        });
        return s;
    }();
    std::lock_guard lock(slot->mutex);
    if (!slot->instance) {
        if (make)
            slot->instance = make();
        else if constexpr (std::is_default_constructible_v<T>)
            slot->instance = std::make_unique<T>();
    }
    return *slot->instance;
}
template <class T> void install(std::shared_ptr<T> s) {
    services().install<T>(std::move(s));
}

} // namespace tovrika::platform
