#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::gif {

// One GIF recording as the pages see it; owns its values, so it stays as it
// was taken whatever happens to the record later.
struct GifResult {
    std::uint64_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0;
    std::uint32_t duration_ms = 0;
    std::uint64_t bytes = 0;                // the file's size, of every copy written
    std::optional<std::string> saved_path;  // display text
    std::optional<std::string> saved_name;
    bool copied = false;
    std::optional<std::string> notice;

    // The pages' object: every key, always in the same order.
    mv_core::json::OrderedTree serialize() const;
};

// Reads the saved path under the record's lock, the rest without one.
GifResult gif_result(const mirvane_lib::capture::GifRecord& record);

}  // namespace mirvane_lib::gif
