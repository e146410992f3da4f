/*
 * Joins equally sized frames of a scrolled page into one image with plain loops. Each frame is
 * reduced to a hash and a detail flag per row, a vote over the hashes finds how far the rows moved
 * between two frames, and only the rows that are new are copied. Horizontal input is transposed
 * first, so the vertical path serves both directions. No state outlives a call.
 */
#pragma once

// The stitcher as it was before frames were joined one at a time: every
// frame hashed pixel by pixel, then every pair voted on, then the rows
// copied. Kept only as the yardstick that the tests hold the stitcher to
// and that the benchmark times it against; the product never calls it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "mv-core/src/scroll/stitch.h"

namespace mv_core::scroll::reference {

// The fourth byte is left out, so frames that differ there alone hash alike.
inline std::uint32_t pixel_value(const std::uint8_t* pixel) {
    return pixel[0] | (std::uint32_t{pixel[1]} << 8) | (std::uint32_t{pixel[2]} << 16);
}

// Leaves out the right margin of kMarginColumns but hashes at least one pixel, so a frame no wider
// than the margin still gets hashes. A row has detail when some hashed pixel differs from its
// first; with a single hashed pixel that cannot happen.
inline RowHashes row_hashes(const image::ImageView& view) {
    RowHashes rows;
    rows.hashes.resize(view.height());
    rows.detail.resize(view.height());
    const std::uint32_t hashed = std::max<std::uint32_t>(
        view.width() > kMarginColumns ? view.width() - kMarginColumns : 0, 1);
    for (std::uint32_t y = 0; y < view.height(); ++y) {
        const std::uint8_t* pixel = view.row(y).data();
        const std::uint32_t first = pixel_value(pixel);
        std::uint64_t hash = 14695981039346656037ull;
        std::uint32_t differs = 0;
        for (std::uint32_t x = 0; x < hashed; ++x, pixel += image::kBytesPerPixel) {
            const std::uint32_t value = pixel_value(pixel);
            hash = (hash ^ value) * 1099511628211ull;
            differs |= value ^ first;
        }
        rows.hashes[y] = hash;
        rows.detail[y] = differs != 0 ? 1 : 0;
    }
    return rows;
}

// Offset p means that row m + p of the earlier frame shows again at row m of the later one. Rows
// equal at the same place in both frames are first set aside as header and footer, since bars that
// stay put would vote against every real move.
inline StitchMatch find_offset(const RowHashes& earlier, const std::vector<std::uint64_t>& later) {
    const std::vector<std::uint64_t>& a = earlier.hashes;
    const std::vector<std::uint8_t>& detail = earlier.detail;
    const std::vector<std::uint64_t>& b = later;
    if (a.empty() || a.size() != b.size() || detail.size() != a.size()) return {};
    if (a == b) return StitchMatch{0, 1.0f, 0, 0, true};

    const std::size_t n = a.size();
    // Each bar may take at most two fifths of the rows, so at least a fifth is left between them:
    // of 100 rows, 40 and 40 leave 20.
    const std::size_t cap = 2 * n / 5;
    std::size_t header = 0;
    while (header < cap && a[header] == b[header]) ++header;
    std::size_t footer = 0;
    while (footer < cap && a[n - 1 - footer] == b[n - 1 - footer]) ++footer;

    const std::size_t span = n > header + footer ? n - header - footer : 0;
    // A vote needs six rows, or a twelfth of the body if that is more: a body of 100 needs 8.
    const std::size_t minimum = std::max<std::size_t>(6, span / 12);
    std::size_t best_offset = 0;
    float best_score = 0.0f;
    std::size_t best_compared = 0;
    for (std::size_t p = 1; p < span; ++p) {
        std::size_t compared = 0;
        std::size_t matched = 0;
        for (std::size_t m = header; m + p < n - footer; ++m) {
            // Rows of a single colour can match at many offsets, so they take no part in the vote.
            if (!detail[m + p]) continue;
            ++compared;
            if (a[m + p] == b[m]) ++matched;
        }
        if (compared < minimum) continue;
        const float score = static_cast<float>(matched) / static_cast<float>(compared);
        const bool better = score > best_score + 0.000001f;
        const bool as_good_on_more_rows =
            std::fabs(score - best_score) <= 0.000001f && compared > best_compared;
        // The first offset with enough rows is taken even at a score of zero, because its count
        // exceeds the initial 0. Offset 0 is therefore returned for differing frames only when no
        // offset had enough detailed rows to compare.
        if (better || as_good_on_more_rows) {
            best_offset = p;
            best_score = score;
            best_compared = compared;
        }
    }
    return StitchMatch{static_cast<std::uint32_t>(best_offset), best_score,
                       static_cast<std::uint32_t>(header), static_cast<std::uint32_t>(footer),
                       false};
}

inline void append_rows(std::vector<std::uint8_t>& out, const image::Image& frame,
                        std::uint32_t from, std::uint32_t to) {
    if (from >= to) return;
    const std::size_t row_bytes = std::size_t{frame.width()} * image::kBytesPerPixel;
    const std::uint8_t* start = frame.pixels().data() + from * row_bytes;
    out.insert(out.end(), start, start + (to - from) * row_bytes);
}

// Needs at least one frame and one size for all, which stitch checks before it calls this.
inline StitchResult stitch_vertical(const std::vector<image::Image>& frames) {
    const std::size_t k = frames.size();
    const std::uint32_t width = frames.front().width();
    const std::uint32_t height = frames.front().height();
    std::vector<RowHashes> rows;
    rows.reserve(k);
    for (const image::Image& frame : frames) rows.push_back(reference::row_hashes(frame.view()));

    std::vector<std::uint8_t> out;
    out.reserve(std::min<std::size_t>(k, 8) * frames.front().pixels().size());
    std::vector<std::uint64_t> weak;
    const std::uint64_t row_limit = (std::uint64_t{1} << 28) / width;
    std::uint64_t written = 0;
    std::size_t base = 0;
    bool joined = false;
    bool moved = false;
    std::uint32_t cut = 0;

    for (std::size_t j = base + 1; j < k;) {
        // The qualifier keeps lookup by argument type from also considering the find_offset of
        // mv_core::scroll, which the tests call.
        const StitchMatch match = reference::find_offset(rows[base], rows[j].hashes);
        // A frame that adds nothing is passed over while base stays, so the next one is still
        // compared with the last frame joined.
        if (match.identical) {
            ++j;
            continue;
        }
        if (!joined) {
            // The footer of the first differing pair fixes the cut for the whole run. Rows below
            // it are held back from every frame and written once at the end, so a bottom bar is
            // not repeated.
            cut = match.footer;
            append_rows(out, frames[0], 0, height - cut);
            written = height - cut;
            joined = true;
        }
        std::int64_t from = 0;
        if (match.offset == 0) {
            weak.push_back(j + 1);
            from = match.header;
        } else {
            if (match.score < 0.85f) weak.push_back(j + 1);
            // The new rows are the last ones above the cut: height 100, cut 9 and offset 20 start
            // at row 71 and add rows 71 to 90.
            from = std::int64_t{height} - cut - match.offset;
            moved = true;
        }
        // An offset larger than the rows above the cut gives a negative start: 100 - 40 - 90 is
        // -30, which becomes row 0.
        from = std::clamp<std::int64_t>(from, 0, height - cut);
        const std::uint64_t fresh = height - cut - static_cast<std::uint32_t>(from);
        // The frame that would pass the limit is listed as weak and left out with all that follow;
        // base still names the last frame joined, whose bottom rows close the image.
        if (written + fresh > row_limit) {
            weak.push_back(j + 1);
            break;
        }
        append_rows(out, frames[j], static_cast<std::uint32_t>(from), height - cut);
        written += fresh;
        base = j;
        j = base + 1;
    }

    if (!joined) return StitchResult{frames.front(), {}, StitchStatus::Success};
    append_rows(out, frames[base], height - cut, height);
    written += cut;
    // A frame can be listed twice, for a low score and then for the row limit. Numbers are pushed
    // in rising order, so equal ones are neighbours, as unique needs.
    weak.erase(std::unique(weak.begin(), weak.end()), weak.end());
    StitchStatus status = StitchStatus::Failed;
    if (moved) status = weak.empty() ? StitchStatus::Success : StitchStatus::Partial;
    return StitchResult{std::move(*image::Image::from_raw(
                            width, static_cast<std::uint32_t>(written), std::move(out))),
                        std::move(weak), status};
}

// Pixel (x, y) moves to row x, column y, so a second call restores the image. Work goes in tiles
// of 32 to keep reads and writes close together in memory; a width of 70 gives tiles ending at 32,
// 64 and 70.
inline image::Image transpose(const image::Image& image) {
    const std::uint32_t width = image.width();
    const std::uint32_t height = image.height();
    std::vector<std::uint8_t> out(image.pixels().size());
    const std::uint8_t* in = image.pixels().data();
    constexpr std::uint32_t kTile = 32;
    for (std::uint32_t y0 = 0; y0 < height; y0 += kTile) {
        for (std::uint32_t x0 = 0; x0 < width; x0 += kTile) {
            const std::uint32_t y1 = std::min(y0 + kTile, height);
            const std::uint32_t x1 = std::min(x0 + kTile, width);
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    std::memcpy(&out[(std::size_t{x} * height + y) * image::kBytesPerPixel],
                                &in[(std::size_t{y} * width + x) * image::kBytesPerPixel],
                                image::kBytesPerPixel);
                }
            }
        }
    }
    return std::move(*image::Image::from_raw(height, width, std::move(out)));
}

inline std::optional<StitchResult> stitch(const std::vector<image::Image>& frames,
                                          Direction direction) {
    if (frames.empty()) return std::nullopt;
    for (const image::Image& frame : frames) {
        if (frame.width() != frames.front().width() || frame.height() != frames.front().height()) {
            return std::nullopt;
        }
    }
    if (direction == Direction::Vertical) return reference::stitch_vertical(frames);
    std::vector<image::Image> turned;
    turned.reserve(frames.size());
    for (const image::Image& frame : frames) turned.push_back(reference::transpose(frame));
    StitchResult result = reference::stitch_vertical(turned);
    result.image = reference::transpose(result.image);
    return result;
}

inline StitchMatch compare_frames(const image::ImageView& previous, const image::ImageView& next,
                                  Direction direction) {
    if (direction == Direction::Vertical) {
        return reference::find_offset(reference::row_hashes(previous),
                                      reference::row_hashes(next).hashes);
    }
    // transpose steps through tightly packed rows, so a view, which may have a wider stride, is
    // first copied whole through crop.
    const auto copy_of = [](const image::ImageView& view) {
        return std::move(*view.crop(Rect{0, 0, static_cast<std::int32_t>(view.width()),
                                         static_cast<std::int32_t>(view.height())}));
    };
    const image::Image earlier = reference::transpose(copy_of(previous));
    const image::Image later = reference::transpose(copy_of(next));
    return reference::find_offset(reference::row_hashes(earlier.view()),
                                  reference::row_hashes(later.view()).hashes);
}

}  // namespace mv_core::scroll::reference
