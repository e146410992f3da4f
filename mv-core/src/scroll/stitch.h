#pragma once

// Joins the frames of a scrolling capture into one long image. Rows are
// compared by hashes; rows that stay put at the top and the bottom of the
// view (fixed bars) are written once; uniform rows say nothing about the
// movement and take no part in the vote. Pure computation, any thread.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::stitch {

// The rightmost columns (a scroll bar, usually) take no part in row hashes.
inline constexpr std::uint32_t kMarginColumns = 24;

enum class Direction : std::uint8_t { Vertical, Horizontal };

// One frame's analysis, one entry per pixel row, top to bottom.
struct RowHashes {
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint8_t> detail;  // 1 unless every hashed pixel equals the first
};

// An earlier frame compared with a later one of the same size.
struct StitchMatch {
    std::uint32_t offset = 0;  // rows the content moved up; 0 when none was found
    float score = 0.0f;        // share of compared rows that matched at `offset`
    std::uint32_t header = 0;  // rows at the top equal in both, at most 40 %
    std::uint32_t footer = 0;  // rows at the bottom equal in both, at most 40 %
    bool identical = false;    // every row hash equal

    friend bool operator==(const StitchMatch&, const StitchMatch&) = default;
};

enum class StitchStatus : std::uint8_t { Success, Partial, Failed };

// "Success", "Partial" or "Failed", as logs write it.
std::string_view status_name(StitchStatus status);

struct StitchResult {
    image::Image image;
    std::vector<std::uint64_t> weak;  // frames (from 1) whose join is doubtful, ascending
    StitchStatus status = StitchStatus::Success;
};

// None when `frames` is empty or a frame's size differs from the first's.
std::optional<StitchResult> stitch(const std::vector<image::Image>& frames, Direction direction);

// Whether and how far the content moved between two views of equal size.
StitchMatch compare_frames(const image::ImageView& previous, const image::ImageView& next,
                           Direction direction);

RowHashes row_hashes(const image::ImageView& view);

// The vote over every candidate offset of `later` against `earlier`.
StitchMatch find_offset(const RowHashes& earlier, const std::vector<std::uint64_t>& later);

// Joins frames of equal size, at least one, top to bottom.
StitchResult stitch_vertical(const std::vector<image::Image>& frames);

// Column x of row y moves to column y of row x.
image::Image transpose(const image::Image& image);

}  // namespace mv_core::stitch
