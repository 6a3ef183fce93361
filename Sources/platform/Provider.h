#pragma once
// Subsystems call each other through small provider interfaces installed in the registry, so no
// feature library links another. Each interface names itself in `providerName`. A caller that
// finds no provider must not fail silently: an action is dropped with one log line per provider
// (per installed world), a query answers the caller's documented default.
#include "platform/Log.h"
#include "platform/Services.h"

#include <type_traits>
#include <utility>

namespace tovrika::platform {

namespace detail {
template <class T> bool& missingReported() {
    static bool reported = false;
    static const bool hooked = [] {
        services().addResetHook([] { missingReported<T>() = false; });
        return true;
    }();
    (void)hooked;
    return reported;
}
} // namespace detail

// Calls `method` on the installed provider T with `args`; without one, logs once and does nothing.
template <class T, class R, class... P, class... A> void callProvider(R (T::*method)(P...), A&&... args) {
    if (T* provider = services().find<T>()) {
        (provider->*method)(std::forward<A>(args)...);
        return;
    }
    if (std::exchange(detail::missingReported<T>(), true)) return;
    log(QStringLiteral("Tovrika: no %1 provider installed; its requests are dropped")
            .arg(QLatin1String(T::providerName)));
}

// The answer of `method` on the installed provider T, or `fallback` without one.
template <class T, class R, class... P, class... A>
R askProvider(R (T::*method)(P...), std::type_identity_t<R> fallback, A&&... args) {
    if (T* provider = services().find<T>()) return (provider->*method)(std::forward<A>(args)...);
    return fallback;
}

} // namespace tovrika::platform
