#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mirvane_lib::shell::host {

// 256 bits: the run's token, each window's token and each launch code.
inline constexpr std::size_t kSecretBytes = 32;

// Fills `out` from the system's cryptographic random source (BCryptGenRandom
// on Windows, getrandom elsewhere). False when the source fails; the caller
// must then not start.
bool fill_random(std::span<std::uint8_t> out) noexcept;

// A fresh secret as 64 lower-case hex digits, or nothing when the random
// source failed.
std::optional<std::string> new_secret();

// Compares a presented value with a secret without letting the time taken
// depend on where they first differ. Values of another length are unequal.
bool same_secret(std::string_view presented, std::string_view secret) noexcept;

}  // namespace mirvane_lib::shell::host
