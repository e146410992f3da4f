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
#include "mv-core/src/scroll/stitch_prefill.h"

namespace mv_core::scroll {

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

// Joins the frames of one capture as they arrive, so that little is left to
// do after the last one: each frame is hashed once, compared with the frame
// kept before it, and its new rows copied while the next is awaited. The
// outcome is exactly what stitch() gives for the kept frames. One thread
// uses it; a helper thread of its own prepares memory for the output.
class Stitcher {
public:
    // `width` × `height`, when given, is the size the frames will have: the
    // memory for the first one is then made ready before it comes.
    explicit Stitcher(Direction direction, std::uint32_t width = 0, std::uint32_t height = 0);
    Stitcher(const Stitcher&) = delete;
    Stitcher& operator=(const Stitcher&) = delete;

    // Hashes `frame` and compares it with the last frame kept: what
    // compare_frames gives for the two (no offset for the first frame or a
    // frame of another size). The frame must stay alive until keep() or the
    // next look().
    StitchMatch look(const image::ImageView& frame);

    // Takes the frame of the last look() into the result; nothing when there
    // was none since the last keep().
    void keep();

    void add(const image::ImageView& frame) {
        look(frame);
        keep();
    }

    std::size_t kept() const noexcept { return kept_; }

    // The stitched image, or none when no frame was kept or a kept frame's
    // size differed from the first's. The stitcher is spent afterwards.
    std::optional<StitchResult> finish();

private:
    // A run of columns kept for the horizontal result, `height` rows of
    // `stride` pixels each in out_.
    struct Strip {
        std::size_t at;
        std::uint32_t stride;
        std::uint32_t columns;
    };

    RowHashes analyse(const image::ImageView& frame) const;
    const RowHashes& base() const { return base_is_last_ ? last_ : base_; }
    void set_size(std::uint32_t width, std::uint32_t height);
    void begin(const image::ImageView& frame);
    // False when the frame did not fit under the line limit.
    bool join(const image::ImageView& frame, const StitchMatch& match);
    // Lines [from, to) of `frame` to out_ at `at` (bytes); room must be there.
    Strip write_lines(const image::ImageView& frame, std::uint32_t from, std::uint32_t to,
                      std::size_t at);
    void make_room(std::size_t bytes);
    // Has the helper prepare room for joins of about `fresh` lines.
    void prefill_ahead(std::size_t fresh);
    image::Image gather_columns(std::uint32_t columns);

    Direction direction_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t lines_ = 0;       // rows, or columns in the horizontal mode
    std::size_t line_bytes_ = 0;    // bytes one line takes in out_
    std::uint64_t line_limit_ = 0;  // lines the result may hold
    std::size_t kept_ = 0;
    bool mismatched_ = false;

    std::optional<image::ImageView> pending_;
    bool pending_fits_ = false;
    RowHashes pending_rows_;
    StitchMatch pending_match_;
    RowHashes last_;  // of the last frame kept
    RowHashes base_;  // of the last frame joined, when that is not the last kept
    bool base_is_last_ = true;

    // Vertical: the result's rows. Horizontal: strips of columns, gathered
    // into final_ at the end. Past `used_` follow the footer lines of the
    // last frame joined; past those, zeros the helper added ahead.
    GrowingBuffer out_;
    GrowingBuffer final_;
    std::vector<Strip> strips_;
    Strip footer_{};
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;  // lines above the footer
    std::uint32_t cut_ = 0;
    bool joined_ = false;
    bool moved_ = false;
    bool stopped_ = false;
    std::vector<std::uint64_t> weak_;
    Prefill prefill_;  // last: stopped before the buffers go
};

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

}  // namespace mv_core::scroll
