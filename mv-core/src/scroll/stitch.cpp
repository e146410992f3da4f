/*
 * Joins overlapping frames of scrolled content into one long image, downwards or sideways. Each
 * frame is reduced to one hash per line, and find_offset votes on how far the lines moved between
 * two frames. look measures a frame against the last kept one, and keep then commits it: begin
 * stores the first frame whole, join appends the new lines of later ones. finish trims the buffer
 * or, for sideways scrolling, weaves the stored strips into rows. A helper prepares the output
 * buffers between calls and must be stopped before they are touched.
 */
#include "mv-core/src/scroll/stitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mv-core/src/scroll/stitch_rows.h"

namespace mv_core::scroll {

namespace {

using image::Image;
using image::ImageView;
using image::kBytesPerPixel;

// Joins that score below this are still made, but are listed as weak.
constexpr float kGoodScore = 0.85f;
constexpr float kScoreTolerance = 0.000001f;
// The stitched image holds at most this many pixels.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
constexpr std::size_t kReservedFrames = 8;
// A spare buffer takes the helper about this many frames' idle time to fill.
constexpr std::size_t kSpareJoins = 32;

// An image of a size known to be valid.
Image make_image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    // The result is dereferenced unchecked, so callers must pass a buffer of exactly width ×
    // height pixels.
    return std::move(*Image::from_raw(width, height, std::move(pixels)));
}

bool same_size(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height();
}

RowHashes analyse_lines(const ImageView& view, Direction direction) {
    return direction == Direction::Vertical ? hash_rows(view, fastest_kernel())
                                            : hash_columns(view, fastest_kernel());
}

}  // namespace

std::string_view status_name(StitchStatus status) {
    switch (status) {
        case StitchStatus::Success:
            return "Success";
        case StitchStatus::Partial:
            return "Partial";
        case StitchStatus::Failed:
            return "Failed";
    }
    return "Failed";
}

RowHashes row_hashes(const ImageView& view) { return hash_rows(view, fastest_kernel()); }

StitchMatch find_offset(const RowHashes& earlier, const std::vector<std::uint64_t>& later) {
    const std::vector<std::uint64_t>& a = earlier.hashes;
    const std::vector<std::uint8_t>& detail = earlier.detail;
    const std::vector<std::uint64_t>& b = later;
    // Both frames need the same number of lines, each with a detail flag, because the search below
    // indexes all three lists alike.
    if (a.empty() || a.size() != b.size() || detail.size() != a.size()) return {};
    if (a == b) return StitchMatch{0, 1.0f, 0, 0, true};

    const std::size_t n = a.size();
    // Equal lines at the start and end count as fixed header and footer, each at most two fifths
    // of the frame. For 100 lines that is 40 each, so at least 20 lines are left to search.
    const std::size_t cap = 2 * n / 5;
    std::size_t header = 0;
    while (header < cap && a[header] == b[header]) ++header;
    std::size_t footer = 0;
    while (footer < cap && a[n - 1 - footer] == b[n - 1 - footer]) ++footer;

    const std::size_t span = n > header + footer ? n - header - footer : 0;
    // The vote needs at least this many detailed rows. Of 1000 rows with header 100 and footer 50,
    // the span is 850 and the minimum 70.
    const std::size_t minimum = std::max<std::size_t>(6, span / 12);
    const std::size_t end = n - footer;
    // Offset p compares the earlier rows [header + p, end) that have detail;
    // a larger offset never compares more, so the first one below the
    // minimum ends the search.
    std::size_t compared = 0;
    for (std::size_t r = header + 1; r < end; ++r) compared += detail[r] != 0 ? 1 : 0;
    std::vector<std::uint64_t> masks(n);
    // Each flag is widened to a full 64-bit mask, the same width as the hash it accompanies.
    for (std::size_t r = 0; r < n; ++r) masks[r] = detail[r] != 0 ? ~std::uint64_t{0} : 0;
    const Kernel kernel = fastest_kernel();
    std::size_t best_offset = 0;
    float best_score = 0.0f;
    std::size_t best_compared = 0;
    // If too few detailed rows remain at offset 1, the loop never runs and the offset stays 0,
    // which join takes as no measurement.
    for (std::size_t p = 1; p < span && compared >= minimum; ++p) {
        // Content that scrolled by p shows earlier row header + p at later row header, so the two
        // ranges start p rows apart.
        const std::size_t matched =
            count_matches(&a[header + p], &masks[header + p], &b[header], end - header - p, kernel);
        const float score = static_cast<float>(matched) / static_cast<float>(compared);
        // The row count never grows with p, so among equal scores the smallest offset stays the
        // winner, as with repeating content.
        const bool better = score > best_score + kScoreTolerance;
        const bool as_good_on_more_rows =
            std::fabs(score - best_score) <= kScoreTolerance && compared > best_compared;
        if (better || as_good_on_more_rows) {
            best_offset = p;
            best_score = score;
            best_compared = compared;
        }
        // The next offset starts one row further down, so this row leaves the count.
        compared -= detail[header + p] != 0 ? 1 : 0;
    }
    return StitchMatch{static_cast<std::uint32_t>(best_offset), best_score,
                       static_cast<std::uint32_t>(header), static_cast<std::uint32_t>(footer),
                       false};
}

Stitcher::Stitcher(Direction direction, std::uint32_t width, std::uint32_t height)
    : direction_(direction) {
    // Without a size, nothing is reserved yet; begin takes the size from the first frame.
    if (width == 0 || height == 0) return;
    set_size(width, height);
    prefill_ahead(lines_ / 2);  // room for the first frame
}

void Stitcher::set_size(std::uint32_t width, std::uint32_t height) {
    width_ = width;
    height_ = height;
    const bool vertical = direction_ == Direction::Vertical;
    lines_ = vertical ? height_ : width_;
    const std::uint32_t across = vertical ? width_ : height_;
    line_bytes_ = std::size_t{across} * kBytesPerPixel;
    // The pixel limit expressed in lines: frames 1024 pixels across may grow to 262144 lines.
    line_limit_ = kMaxPixels / across;
    const std::size_t frame_bytes = lines_ * line_bytes_;
    out_.bytes.reserve(kReservedFrames * frame_bytes);
    if (!vertical) final_.bytes.reserve(kReservedFrames * frame_bytes);
}

RowHashes Stitcher::analyse(const ImageView& frame) const {
    return analyse_lines(frame, direction_);
}

StitchMatch Stitcher::look(const ImageView& frame) {
    // Only the view is remembered, so the frame's pixels must stay alive until keep has copied
    // them.
    pending_.emplace(frame);
    // The first frame may have any size that is not empty; later ones must match it exactly.
    pending_fits_ = frame.width() > 0 && frame.height() > 0 &&
                    (kept_ == 0 || (frame.width() == width_ && frame.height() == height_));
    pending_match_ = {};
    if (!pending_fits_) return pending_match_;
    pending_rows_ = analyse(frame);
    if (kept_ > 0) pending_match_ = find_offset(last_, pending_rows_.hashes);
    return pending_match_;
}

void Stitcher::keep() {
    // Each look can be kept once; a second keep without a new look does nothing.
    if (!pending_) return;
    const ImageView frame = *pending_;
    pending_.reset();
    ++kept_;
    // The flag is never cleared, so one frame of the wrong size leaves finish without a result.
    if (!pending_fits_) mismatched_ = true;
    if (mismatched_) return;  // there is no result to build
    if (kept_ == 1) {
        begin(frame);
        last_ = std::move(pending_rows_);
        return;
    }
    if (!stopped_) {
        // The join is voted against the last frame joined, which is the last
        // frame kept unless frames in between added nothing.
        const StitchMatch match =
            base_is_last_ ? pending_match_ : find_offset(base_, pending_rows_.hashes);
        if (!match.identical && join(frame, match)) {
            last_ = std::move(pending_rows_);
            base_ = {};
            base_is_last_ = true;
            return;
        }
    }
    // This frame was not joined, so the line hashes of the last joined one are saved before last_
    // is replaced. Doing so only the first time keeps base_ on the joined frame through a run of
    // skipped ones.
    if (base_is_last_) {
        base_ = std::move(last_);
        base_is_last_ = false;
    }
    last_ = std::move(pending_rows_);
}

void Stitcher::begin(const ImageView& frame) {
    // set_size may reallocate the buffers that the helper is working on, so the helper stops
    // first.
    prefill_.stop();
    if (frame.width() != width_ || frame.height() != height_) {
        set_size(frame.width(), frame.height());  // the size given was not the frames'
    }
    const std::size_t frame_bytes = lines_ * line_bytes_;
    make_room(frame_bytes);
    const Strip whole = write_lines(frame, 0, lines_, 0);
    // Sideways frames lie one after another as strips and need this list to be reassembled;
    // downward rows are already in their final order.
    if (direction_ == Direction::Horizontal) strips_.push_back(whole);
    used_ = frame_bytes;
    written_ = lines_;
    prefill_ahead(lines_ / 2);
}

bool Stitcher::join(const ImageView& frame, const StitchMatch& match) {
    prefill_.stop();  // the buffers are ours again
    const bool vertical = direction_ == Direction::Vertical;
    if (!joined_) {
        // The first frame's footer sets the cut for every join; its lines
        // above the cut stay, and its footer waits past `used_`.
        cut_ = match.footer;
        written_ = lines_ - cut_;
        if (vertical) {
            used_ = written_ * line_bytes_;
        } else {
            // Nothing moves in memory. With 1000 columns and a cut of 50, the first strip shrinks
            // to 950 columns but keeps its stride of 1000, and the footer strip begins 950 pixels
            // into it.
            strips_.front().columns = lines_ - cut_;
            footer_ = Strip{written_ * kBytesPerPixel, width_, cut_};
        }
        joined_ = true;
    }
    std::int64_t from = 0;
    if (match.offset == 0) {
        weak_.push_back(kept_);  // no offset: the body below the header goes on blind
        from = match.header;
    } else {
        if (match.score < kGoodScore) weak_.push_back(kept_);
        from = std::int64_t{lines_} - cut_ - match.offset;
        moved_ = true;
    }
    // The cut comes from the first join; a later pair with a smaller footer
    // can move further than the lines above the cut.
    const std::uint32_t body_end = lines_ - cut_;
    // With 1000 lines, a cut of 400 and an offset of 700, the start is −100 and becomes 0. The
    // upper bound keeps the unsigned subtraction below from wrapping.
    const auto first = static_cast<std::uint32_t>(std::clamp<std::int64_t>(from, 0, body_end));
    const std::uint32_t fresh = body_end - first;
    // The frame is refused before anything is written, so the footer of the previous join is still
    // intact for finish.
    if (written_ + fresh > line_limit_) {
        weak_.push_back(kept_);
        stopped_ = true;
        return false;
    }
    // Room is needed for the new body and the footer behind it, since write_lines copies through a
    // raw pointer without checking capacity.
    make_room(used_ + (std::size_t{fresh} + cut_) * line_bytes_);
    const Strip body = write_lines(frame, first, body_end, used_);
    if (!vertical && fresh > 0) strips_.push_back(body);
    used_ += fresh * line_bytes_;
    written_ += fresh;
    // The footer is written beyond used_ without advancing it, so the next join writes over it and
    // only the last joined frame's footer remains in the result.
    footer_ = write_lines(frame, body_end, lines_, used_);
    prefill_ahead(fresh);
    return true;
}

Stitcher::Strip Stitcher::write_lines(const ImageView& frame, std::uint32_t from, std::uint32_t to,
                                      std::size_t at) {
    const std::uint32_t count = to > from ? to - from : 0;
    std::uint8_t* out = out_.bytes.data() + at;
    const std::uint8_t* pixels = frame.pixels().data();
    if (direction_ == Direction::Vertical) {
        const std::size_t row_bytes = line_bytes_;
        // Without padding between rows, the whole block is contiguous and one copy does it.
        if (frame.stride() == row_bytes) {
            if (count > 0) std::memcpy(out, pixels + from * row_bytes, count * row_bytes);
        } else {
            for (std::uint32_t y = from; y < to; ++y, out += row_bytes) {
                std::memcpy(out, pixels + y * frame.stride(), row_bytes);
            }
        }
        return Strip{at, width_, width_};
    }
    // Columns are packed row by row, so a strip's stride equals its own column count and not the
    // frame's width.
    const std::size_t run = std::size_t{count} * kBytesPerPixel;
    if (run > 0) {
        for (std::uint32_t y = 0; y < height_; ++y, out += run) {
            std::memcpy(out, pixels + y * frame.stride() + std::size_t{from} * kBytesPerPixel, run);
        }
    }
    return Strip{at, count, count};
}

void Stitcher::make_room(std::size_t bytes) { lengthen(out_, bytes, used_); }

void Stitcher::prefill_ahead(std::size_t fresh) {
    // Room for the next two joins now; once joins show their size, a spare
    // when the capacity would last fewer than kSpareJoins more.
    const std::size_t bytes = used_ + (2 * fresh + cut_) * line_bytes_;
    const std::size_t horizon =
        joined_ ? used_ + (kSpareJoins * fresh + cut_) * line_bytes_ : bytes;
    std::vector<Prefill::Job> jobs{{&out_, bytes, horizon}};
    // Sideways scrolling needs a second buffer of the same size, because gather_columns cannot
    // rearrange the strips in place.
    if (direction_ == Direction::Horizontal) jobs.push_back({&final_, bytes, horizon});
    prefill_.start(std::move(jobs));
}

Image Stitcher::gather_columns(std::uint32_t columns) {
    const std::size_t row_bytes = std::size_t{columns} * kBytesPerPixel;
    lengthen(final_, row_bytes * height_, 0);
    final_.bytes.resize(row_bytes * height_);
    std::uint8_t* out = final_.bytes.data();
    const std::uint8_t* in = out_.bytes.data();
    for (std::uint32_t y = 0; y < height_; ++y) {
        // Each output row is row y of every strip in join order, then row y of the footer. Strips
        // of 950 and 300 columns with a footer of 50 fill 1300; the sum must equal `columns`, or
        // the rows would run out of step.
        for (const Strip& strip : strips_) {
            const std::size_t run = std::size_t{strip.columns} * kBytesPerPixel;
            std::memcpy(out, in + strip.at + y * (std::size_t{strip.stride} * kBytesPerPixel), run);
            out += run;
        }
        const std::size_t run = std::size_t{footer_.columns} * kBytesPerPixel;
        if (run > 0) {
            std::memcpy(out, in + footer_.at + y * (std::size_t{footer_.stride} * kBytesPerPixel),
                        run);
        }
        out += run;
    }
    return make_image(columns, height_, std::move(final_.bytes));
}

std::optional<StitchResult> Stitcher::finish() {
    // The helper must be idle before the buffers are resized and moved into the result, which also
    // means that finish ends the stitcher's use.
    prefill_.stop();
    pending_.reset();
    if (kept_ == 0 || mismatched_) return std::nullopt;
    // No join was attempted, so every later kept frame was identical to the first. Its footer was
    // never cut off and the buffer is already the image.
    if (!joined_) {
        out_.bytes.resize(lines_ * line_bytes_);  // the first frame, whole
        return StitchResult{
            make_image(width_, height_, std::move(out_.bytes)), {}, StitchStatus::Success};
    }
    const auto lines = static_cast<std::uint32_t>(written_ + cut_);
    std::vector<std::uint64_t> weak = std::move(weak_);
    // A weak join that also hit the line limit is listed once.
    weak.erase(std::unique(weak.begin(), weak.end()), weak.end());
    StitchStatus status = StitchStatus::Failed;
    // If no join measured an offset, the result stays Failed; otherwise a single weak join is
    // enough to make it Partial.
    if (moved_) status = weak.empty() ? StitchStatus::Success : StitchStatus::Partial;
    if (direction_ == Direction::Horizontal) {
        return StitchResult{gather_columns(lines), std::move(weak), status};
    }
    out_.bytes.resize(std::size_t{lines} * line_bytes_);
    return StitchResult{make_image(width_, lines, std::move(out_.bytes)), std::move(weak), status};
}

// The list must hold at least one frame, because the fallback copies the first.
StitchResult stitch_vertical(const std::vector<Image>& frames) {
    Stitcher stitcher(Direction::Vertical);
    for (const Image& frame : frames) stitcher.add(frame.view());
    std::optional<StitchResult> result = stitcher.finish();
    if (result) return std::move(*result);
    // Frames of other sizes break the contract; the first frame alone is
    // all that can be said about them.
    return StitchResult{frames.front(), {}, StitchStatus::Failed};
}

Image transpose(const Image& image) {
    const std::uint32_t width = image.width();
    const std::uint32_t height = image.height();
    std::vector<std::uint8_t> out(image.pixels().size());
    const std::uint8_t* in = image.pixels().data();
    // In tiles, so that both sides stay in the cache.
    constexpr std::uint32_t kTile = 32;
    for (std::uint32_t y0 = 0; y0 < height; y0 += kTile) {
        for (std::uint32_t x0 = 0; x0 < width; x0 += kTile) {
            const std::uint32_t y1 = std::min(y0 + kTile, height);
            const std::uint32_t x1 = std::min(x0 + kTile, width);
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    // Output rows are `height` pixels long, so in a 3 × 2 image the pixel at x 2,
                    // y 0 moves from index 2 to index 4.
                    std::memcpy(&out[(std::size_t{x} * height + y) * kBytesPerPixel],
                                &in[(std::size_t{y} * width + x) * kBytesPerPixel], kBytesPerPixel);
                }
            }
        }
    }
    return make_image(height, width, std::move(out));
}

std::optional<StitchResult> stitch(const std::vector<Image>& frames, Direction direction) {
    if (frames.empty()) return std::nullopt;
    const auto differs = [&](const Image& frame) { return !same_size(frame, frames.front()); };
    // Sizes are checked before any stitching, so a mixed list costs no hashing or copying.
    if (std::any_of(frames.begin(), frames.end(), differs)) return std::nullopt;
    Stitcher stitcher(direction);
    for (const Image& frame : frames) stitcher.add(frame.view());
    return stitcher.finish();
}

StitchMatch compare_frames(const ImageView& previous, const ImageView& next, Direction direction) {
    // Order matters: the detail flags that weight the vote come from the previous frame, while the
    // next one contributes only its hashes.
    return find_offset(analyse_lines(previous, direction), analyse_lines(next, direction).hashes);
}

}  // namespace mv_core::scroll
