#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mirvane_lib::shell {

// What a second start of the program hands to the running one.
struct ForwardedStart {
    std::vector<std::string> args;  // the program path first
    std::string working_folder;
    friend bool operator==(const ForwardedStart&, const ForwardedStart&) = default;
};

inline constexpr std::size_t kMaxForwardedBytes = 64 * 1024;
inline constexpr std::size_t kMaxForwardedArgs = 256;

// The message's bytes: "MVFS", then little-endian u32 lengths, each before
// its UTF-8 text: the folder, the number of arguments, the arguments.
// None when the start is too large to forward.
std::optional<std::vector<std::uint8_t>> encode_forwarded_start(const ForwardedStart& start);

// Reads a message another process sent. None for anything that is not
// exactly one well-formed message within the limits: a wrong tag, a length
// past the end, bytes after the end, a NUL byte or text that is not UTF-8.
std::optional<ForwardedStart> decode_forwarded_start(std::span<const std::uint8_t> bytes);

// The program path and the options the program knows: "--tray",
// "--minimized", "--settings", "capture" and "--capture" with the word after
// them when it may name a mode, and "--capture=" with such a name. Anything
// else is dropped.
std::vector<std::string> keep_known_options(const std::vector<std::string>& args);

}  // namespace mirvane_lib::shell
