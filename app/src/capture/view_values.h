#pragma once

// The value forms that the capture and GIF views share with the pages.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/base/local_time.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::capture {

// A 32-bit float as a JSON number in its own shortest form (0.1f as 0.1),
// which reads back as the same float; null when it is not finite.
mv_core::json::OrderedTree float_json(float value);

// "2025-03-07 09:05:01": at least four digits of year, two of every other
// field, no milliseconds.
std::string local_time_text(const mv_core::LocalTime& time);

// The path as UTF-8: what is not valid UTF-16 (UTF-8 on POSIX), such as an
// unpaired surrogate, becomes U+FFFD.
std::string path_display_text(const std::filesystem::path& path);

// The final name of a Windows path text, ignoring trailing separators and
// "." components; none when it ends in ".." or is only a root or drive.
std::optional<std::string> final_name(std::string_view path_text);

// "savedPath" and "savedName" of a view, both none without a path. Taken
// from one copy of the path, so they always belong together.
struct SavedPathView {
    std::optional<std::string> path;
    std::optional<std::string> name;
};
SavedPathView saved_path_view(const std::optional<std::filesystem::path>& path);

// The member's value: the text, or null.
mv_core::json::OrderedTree optional_text_json(const std::optional<std::string>& text);

}  // namespace mirvane_lib::capture
