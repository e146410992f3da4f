#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mv_core::image::png {

// Makes a complete raw deflate stream joinable with the next one: its final
// block is marked non-final and an empty stored block (a sync marker) takes
// it to a byte boundary. The stream is walked block by block with zlib's
// inflate to find the bits concerned. `data` has room for 5 bytes beyond
// `size`; returns the new size, or an error text when the stream is damaged.
struct JoinResult {
    std::size_t size = 0;
    std::optional<std::string> error;
};
JoinResult make_joinable(std::uint8_t* data, std::size_t size);

}  // namespace mv_core::image::png
