// Scrolling capture of a real window under Wine.
#include "mv-core/src/win/scroll.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "mv-core/src/scroll/stitch.h"
#include "mv-core/tests/win/scrolling_page.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::scroll {
namespace {

using test::kStep;
using test::page_content;
using test::same_colours;
using test::ScrollingPage;

// The result stays {0, 0} if GetCursorPos fails. No test here expects that point, so a failed read
// cannot pass for a restored cursor.
POINT cursor_pos() {
    POINT at{};
    GetCursorPos(&at);
    return at;
}

TEST(ScrollCapture, CapturesAScrollingPageIntoItsWholeContent) {
    const Rect view{600, 300, 260, 200};
    // The page starts at scroll position 0 in each case. With 80 frames allowed, the stitched
    // image must cover the whole content. With 2 frames it is the first view plus one scroll of
    // three notches: 200 + 3 * 20 = 260 rows.
    const struct {
        const char* name;
        std::uint32_t width, height;
        bool horizontal;
        std::uint64_t max_frames;
        std::uint32_t expected_width, expected_height;
    } cases[] = {
        {"vertical", 260, 600, false, 80, 260, 600},
        {"horizontal", 700, 200, true, 80, 700, 200},
        {"frame limit", 260, 600, false, 2, 260, 200 + 3 * kStep},
    };
    std::int32_t start_x = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const image::Image content = page_content(c.width, c.height);
        // The page keeps a reference to content, so content is declared first and outlives it.
        // Both end with each pass of the loop, so the window of one case is gone before the next
        // one opens.
        ScrollingPage page(content, view);
        ASSERT_TRUE(page.ok());
        test_support::win::pump_messages_for(300);
        // Off the centre, a new place each time: Wine must see a real move
        // before the capture warps the cursor. Inside the page, so that a late
        // event of that move still leaves the wheel input to the page.
        start_x += 10;
        ASSERT_TRUE(test_support::win::move_mouse(start_x, 310));

        ScrollOptions options{"Esc to stop", c.max_frames, c.horizontal};
        auto frames = run_scroll_capture(view, {0, 0, 1920, 1080}, 96, options);
        ASSERT_TRUE(frames) << frames.error().display();
        EXPECT_LE(frames->size(), c.max_frames);
        const auto stitched =
            mv_core::scroll::stitch(*frames, c.horizontal ? mv_core::scroll::Direction::Horizontal
                                                          : mv_core::scroll::Direction::Vertical);
        ASSERT_TRUE(stitched);
        EXPECT_EQ(stitched->status, mv_core::scroll::StitchStatus::Success);
        EXPECT_EQ(stitched->image.width(), c.expected_width) << page.wheel_messages() << " wheels";
        EXPECT_EQ(stitched->image.height(), c.expected_height);
        const Rect part{0, 0, static_cast<std::int32_t>(c.expected_width),
                        static_cast<std::int32_t>(c.expected_height)};
        // Scrolling began at the top left, so the result must equal that corner of the content. In
        // the frame limit case this is only the first 260 of 600 rows.
        EXPECT_TRUE(same_colours(stitched->image, *content.view().crop(part)));

        const POINT at = cursor_pos();
        EXPECT_EQ(at.x, start_x);
        EXPECT_EQ(at.y, 310);
        EXPECT_EQ(FindWindowW(L"MirvaneCountdown", nullptr), nullptr) << "the bubble stayed";
    }
}

TEST(ScrollCapture, AGrabErrorEndsTheCaptureWithTheCursorBack) {
    ASSERT_TRUE(test_support::win::move_mouse(321, 234));
    // A view of width 0 is the failing input: it has to come back as EmptySelection, with the
    // cursor where it was and no countdown window left behind.
    const auto frames =
        run_scroll_capture({600, 300, 0, 200}, {0, 0, 1920, 1080}, 96, ScrollOptions{});
    ASSERT_FALSE(frames);
    EXPECT_EQ(frames.error().kind(), ErrorKind::EmptySelection);
    const POINT at = cursor_pos();
    EXPECT_EQ(at.x, 321);
    EXPECT_EQ(at.y, 234);
    EXPECT_EQ(FindWindowW(L"MirvaneCountdown", nullptr), nullptr);
}

}  // namespace
}  // namespace mv_core::win::scroll
