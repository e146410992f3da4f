#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tests that settings normalisation applies to single values.
namespace mv_core::config {

struct FixedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const FixedSize&, const FixedSize&) = default;
};

// "1280x720", "1920 × 1080", "800X600", "+640x480": width and height from 1
// to 16384 around the first x; blanks (U+0020 only) are ignored.
std::optional<FixedSize> parse_fixed_size(std::string_view text);
// The valid sizes among `texts`, in their order.
std::vector<FixedSize> parse_fixed_sizes(const std::vector<std::string>& texts);

// A drive folder ("D:\Shots", "d:/shots") or a share ("\\server\share"),
// after trimming, without characters that no folder name may hold.
bool is_absolute_dir(std::string_view text);

// The excluded-application list cleaned: trimmed, control characters
// removed, at most 80 characters each, empty entries dropped, at most 50.
std::vector<std::string> clean_app_names(const std::vector<std::string>& names);

}  // namespace mv_core::config
