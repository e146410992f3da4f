/*
 * Checks the arithmetic that turns a requested rectangle into the area to capture, and the timing
 * helper beside it. Rectangles are x, y, width and height, and x may be negative because the
 * virtual screen can start left of zero. Clipping yields nothing when no pixel is left, whereas
 * the GIF sizing always yields at least 2 by 2.
 */
#include "mv-core/src/capture_service/capture_area.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "mv-core/src/capture_service/records.h"

namespace mv_core::capture_service {
namespace {

// The screen spans x from -1920 up to but not including 1920. The second row runs from -2000 to
// -1800, so 120 columns remain, and from -10 to 40, so 40 rows remain. In the last row the right
// edge is 2147485000, past the largest 32-bit int, so the sum needs a wider type.
TEST(CaptureArea, ClipsToTheVirtualScreen) {
    const Rect screen{-1920, 0, 3840, 1080};
    const struct {
        Rect rect;
        std::optional<Rect> clipped;
    } cases[] = {
        {{10, 20, 30, 40}, Rect{10, 20, 30, 40}},
        {{-2000, -10, 200, 50}, Rect{-1920, 0, 120, 40}},
        {{1900, 1000, 100, 200}, Rect{1900, 1000, 20, 80}},
        {{-1920, 0, 3840, 1080}, Rect{-1920, 0, 3840, 1080}},
        {{-5000, 0, 3080, 10}, std::nullopt},       // ends on the left edge
        {{1920, 0, 10, 10}, std::nullopt},          // touches the right edge only
        {{0, 1080, 10, 10}, std::nullopt},          // below
        {{10, 10, 0, 5}, std::nullopt},             // no width
        {{10, 10, 5, -5}, std::nullopt},            // negative height
        {{2147483000, 0, 2000, 10}, std::nullopt},  // edge beyond 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.rect));
        EXPECT_EQ(clip_to_screen(c.rect, screen), c.clipped);
    }
}

// Halves go down, not towards zero: a width of 1 at -100 has its middle at -99.5 and gives -100,
// where truncation would give -99.
TEST(CaptureArea, CentreRoundsHalvesDown) {
    const struct {
        Rect rect;
        Point centre;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5}},
        {{0, 0, 11, 7}, {5, 3}},
        {{-100, -50, 1, 1}, {-100, -50}},
        {{-1920, 0, 1920, 1080}, {-960, 540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.rect));
        EXPECT_EQ(centre_of(c.rect), c.centre);
    }
}

// An odd side loses one pixel, so 51 becomes 50, and anything below 2, even a negative side,
// becomes 2. The area keeps its top left corner and shrinks or grows only at the right and bottom.
TEST(CaptureArea, GifSidesAreEvenAndAtLeastTwo) {
    const struct {
        int side, recorded;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {51, 50}, {101, 100}, {-3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(gif_side(c.side), c.recorded);
    }
    EXPECT_EQ(gif_area({7, 9, 101, 51}), (Rect{7, 9, 100, 50}));
    EXPECT_EQ(gif_area({7, 9, 1, 1}), (Rect{7, 9, 2, 2}));
}

// The fraction is kept, so 1500 microseconds are 1.5 ms, and an end before the start counts as 0.
TEST(CapturePerf, MillisecondsBetweenInstantsNeverNegative) {
    using std::chrono::microseconds;
    using std::chrono::seconds;
    const Clock::time_point t0{};
    const struct {
        Clock::duration span;
        float ms;
    } cases[] = {
        {seconds(0), 0.0f},
        {microseconds(1500), 1.5f},
        {seconds(3) + microseconds(250), 3000.25f},
        {-microseconds(10), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_FLOAT_EQ(ms_between(t0, t0 + c.span), c.ms);
    }
}

}  // namespace
}  // namespace mv_core::capture_service
