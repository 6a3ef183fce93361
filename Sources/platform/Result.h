#pragma once
// A value, or the reason there is none. Errors are values here: nothing is thrown, and asking a
// failed result for its value (or a good one for its error) is a programming error.
#include <QString>

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovrika {

// The error of a result that needs nothing but a text for the user or the log.
struct Error {
    QString message;

    bool operator==(const Error& other) const = default;
};

template <typename T, typename E = Error> class Result {
    static_assert(!std::is_same_v<T, E>, "a result's value and error types must differ");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *valuePointer(); }
    T& value() & { return *valuePointer(); }
    T&& value() && { return std::move(*valuePointer()); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return valuePointer(); }
    T* operator->() { return valuePointer(); }

    // The value, or fallback when there is none.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const E& error() const {
        assert(!ok());
        return *std::get_if<1>(&state_);
    }

private:
    const T* valuePointer() const {
        assert(ok());
        return std::get_if<0>(&state_);
    }
    T* valuePointer() {
        assert(ok());
        return std::get_if<0>(&state_);
    }

    std::variant<T, E> state_;
};

} // namespace tovrika
