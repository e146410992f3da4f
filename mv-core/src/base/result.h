#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace mv_core {

class Error;

// A value or the error that kept it from being made. Check it before use:
//   auto parsed = parse(text);
//   if (!parsed) return parsed.error();
template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
    Result(E error)
        : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

    explicit operator bool() const noexcept { return state_.index() == 0; }
    bool has_value() const noexcept { return state_.index() == 0; }

    T& value() & {
        assert(has_value());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& {
        assert(!has_value());
        return std::get<1>(state_);
    }
    E&& error() && {
        assert(!has_value());
        return std::get<1>(std::move(state_));
    }

private:
    std::variant<T, E> state_;
};

// Success without a value, or an error.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

    explicit operator bool() const noexcept { return !failed_; }
    bool has_value() const noexcept { return !failed_; }
    const E& error() const& {
        assert(failed_);
        return std::get<E>(error_);
    }
    E&& error() && {
        assert(failed_);
        return std::get<E>(std::move(error_));
    }

private:
    std::variant<std::monostate, E> error_;
    bool failed_ = false;
};

template <typename E = Error>
using Status = Result<void, E>;

}  // namespace mv_core
