// Stitches 80 frames of 1920 × 1000 scrolled by 120 rows (or columns) each,
// as a long page between fixed bars gives them, in both directions, the way
// a scrolling capture feeds them: each frame compared with the one before as
// it arrives, the image made after the last. Prints the time per frame and
// from the last frame to the image, for the stitcher and for the way it was
// done before (every frame hashed again and voted on after the last one),
// and their ratio. The frames come back to back, and then paced as a
// capture paces them: the first 220 ms after the start (the cursor's
// 150 ms pause and one 70 ms settle wait), then one every 70 ms at least,
// which leaves the stitcher's helper its idle time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mv-core/src/scroll/stitch.h"
#include "mv-core/tests/scroll/stitch_reference.h"

namespace {

using mv_core::image::Image;
using mv_core::scroll::Direction;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1000;
constexpr std::uint32_t kFrames = 80;
constexpr std::uint32_t kStep = 120;
constexpr std::uint32_t kTopBar = 60;
constexpr std::uint32_t kBottomBar = 40;
constexpr std::chrono::milliseconds kSettlePace{70};
constexpr std::chrono::milliseconds kFirstFrameAfter{220};

void fill_row(std::uint8_t* row, std::uint32_t width, std::uint32_t id) {
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t v = (id + 1) * 2654435761u ^ (x / 3 * 40503u);
        v ^= v >> 15;
        std::memcpy(row + std::size_t{x} * 4, &v, 4);
    }
}

// Frames scrolled up; `height` is the span in the scroll direction.
std::vector<Image> make_frames(std::uint32_t width, std::uint32_t height) {
    const std::size_t row_bytes = std::size_t{width} * 4;
    std::vector<Image> frames;
    for (std::uint32_t j = 0; j < kFrames; ++j) {
        std::vector<std::uint8_t> pixels(row_bytes * height);
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint32_t id = 0;
            if (y < kTopBar) {
                id = 10000000 + y;
            } else if (y >= height - kBottomBar) {
                id = 20000000 + y;
            } else {
                id = j * kStep + y;
            }
            fill_row(pixels.data() + y * row_bytes, width, id);
        }
        frames.push_back(std::move(*Image::from_raw(width, height, std::move(pixels))));
    }
    return frames;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
    std::vector<double> frame_ms;  // per frame, while the frames arrive
    double mean_ms = 0;
    double median_ms = 0;
    double max_ms = 0;
    double last_ms = 0;  // from the last frame to the image
    std::optional<mv_core::scroll::StitchResult> result;
};

void add_frame_time(Timing& timing, double ms) {
    timing.frame_ms.push_back(ms);
    timing.mean_ms += ms / kFrames;
    timing.max_ms = std::max(timing.max_ms, ms);
    if (timing.frame_ms.size() == kFrames) {
        std::vector<double> sorted = timing.frame_ms;
        std::sort(sorted.begin(), sorted.end());
        timing.median_ms = sorted[kFrames / 2];
    }
}

// Before: each frame hashed and voted on against the one before to see that
// it moved, then all of them stitched at once.
Timing run_before(const std::vector<Image>& frames, Direction direction) {
    Timing timing;
    for (std::size_t j = 0; j < frames.size(); ++j) {
        const auto start = Clock::now();
        if (j > 0) {
            mv_core::scroll::reference::compare_frames(frames[j - 1].view(), frames[j].view(),
                                                       direction);
        }
        add_frame_time(timing, ms_since(start));
    }
    const auto start = Clock::now();
    timing.result = mv_core::scroll::reference::stitch(frames, direction);
    timing.last_ms = ms_since(start);
    return timing;
}

Timing run_stitcher(const std::vector<Image>& frames, Direction direction, bool paced) {
    Timing timing;
    mv_core::scroll::Stitcher stitcher(direction, frames.front().width(), frames.front().height());
    const auto pace = paced ? kSettlePace : std::chrono::milliseconds{};
    if (paced) std::this_thread::sleep_for(kFirstFrameAfter);
    for (const Image& frame : frames) {
        const auto start = Clock::now();
        stitcher.look(frame.view());
        stitcher.keep();
        add_frame_time(timing, ms_since(start));
        std::this_thread::sleep_until(start + pace);
    }
    const auto start = Clock::now();
    timing.result = stitcher.finish();
    timing.last_ms = ms_since(start);
    return timing;
}

bool same(const Timing& a, const Timing& b) {
    return a.result && b.result && a.result->image == b.result->image &&
           a.result->weak == b.result->weak && a.result->status == b.result->status;
}

void print(const char* label, const Timing& timing, const Timing& before) {
    std::printf("  %-24s %5.2f ms a frame (median %5.2f, max %5.1f), last frame to image %6.1f ms",
                label, timing.mean_ms, timing.median_ms, timing.max_ms, timing.last_ms);
    if (&timing == &before) {
        std::printf("\n");
    } else {
        // Below the clock's resolution, the ratio says "at least".
        constexpr double kFloorMs = 0.1;
        std::printf("  (%.1fx a frame, %s%.0fx to the image)%s\n", before.mean_ms / timing.mean_ms,
                    timing.last_ms < kFloorMs ? "at least " : "",
                    before.last_ms / std::max(timing.last_ms, kFloorMs),
                    same(timing, before) ? "" : "  DIFFERS");
    }
}

}  // namespace

int main() {
    int status = 0;
    for (const Direction direction : {Direction::Vertical, Direction::Horizontal}) {
        std::vector<Image> frames;
        if (direction == Direction::Vertical) {
            frames = make_frames(kWidth, kHeight);
        } else {
            for (const Image& frame : make_frames(kHeight, kWidth)) {
                frames.push_back(mv_core::scroll::transpose(frame));
            }
        }
        const Timing before = run_before(frames, direction);
        const Timing back_to_back = run_stitcher(frames, direction, false);
        const Timing paced = run_stitcher(frames, direction, true);
        if (!before.result) return 1;
        std::printf("%s: %u frames of %ux%u -> %ux%u %s\n",
                    direction == Direction::Vertical ? "vertical" : "horizontal", kFrames, kWidth,
                    kHeight, before.result->image.width(), before.result->image.height(),
                    std::string(mv_core::scroll::status_name(before.result->status)).c_str());
        print("before", before, before);
        print("stitcher, back to back", back_to_back, before);
        print("stitcher, 70 ms apart", paced, before);
        if (!same(back_to_back, before) || !same(paced, before)) status = 1;
    }
    return status;
}
