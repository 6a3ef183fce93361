#pragma once
// The registry through which feature code reaches the OS services. Each service is an abstract
// class in this folder; a backend (sim/ or linux/) installs one instance of each at start-up, and
// tests install a fresh simulated world per test.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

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
    // Removes every service (and the state kept with the world). A service's destructor finds the
    // registry empty.
    void clear() {
        auto old = std::move(slots_);
        slots_.clear();
        old.clear();
    }
    ~Registry() {
        auto old = std::move(slots_);
        slots_.clear();
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

// The process-wide registry.
Registry& services();

template <class T> T& service() {
    return services().get<T>();
}

template <class T> void install(std::shared_ptr<T> s) {
    services().install<T>(std::move(s));
}

} // namespace tovrika::platform
