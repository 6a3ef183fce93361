#pragma once
// The registry through which feature code reaches the OS services. Each service is an abstract
// class in this folder; a backend (sim/ or linux/) installs one instance of each at start-up, and
// tests install a fresh simulated world per test.
#include <functional>
#include <memory>
#include <vector>
#include <typeindex>
#include <unordered_map>
#include <stdexcept>
#include <string>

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
    template <class T> T& get() const {
        if (T* s = find<T>()) return *s;
        throw std::logic_error(std::string("platform service not installed: ") + typeid(T).name());
    }
    // Removes every service and runs the reset hooks, so process-wide singletons that cache a
    // service start afresh with the next world.
    void clear() {
        slots_.clear();
        for (auto& hook : resetHooks_) hook();
    }
    void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
    std::vector<std::function<void()>> resetHooks_;
};

// The process-wide registry.
Registry& services();

template <class T> T& service() { return services().get<T>(); }
template <class T> void install(std::shared_ptr<T> s) { services().install<T>(std::move(s)); }

} // namespace tovrika::platform
