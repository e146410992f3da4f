/*
 * Checks the screen grabbing functions against windows painted in known colours, reading single
 * pixels back through the image view. The tests cover where a grab lands, its size and stride,
 * cropping, the cursor, refused sizes and the monitor list. One test follows a pixel buffer
 * through its cycle: a grab takes it, give_back keeps it, and the next grab of the same size gets
 * it again with new contents. They need a live desktop, and the cursor test moves the real mouse.
 */
#include "mv-core/src/win/screen.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "mv-core/tests/win/test_window.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::screen {
namespace {

// The first three bytes of pixel (x, y), read as 0xRRGGBB.
std::uint32_t rgb_at(const image::ImageView& view, std::uint32_t x, std::uint32_t y) {
    // Four bytes to a pixel, stored blue first: 30 20 10 reads as 0x102030.
    const std::uint8_t* p = view.row(y).data() + x * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

TEST(ScreenGrab, CopiesAPaintedWindowAtItsScreenOffset) {
    const Rect place{300, 200, 80, 60};
    test::PaintedWindow window(place);
    ASSERT_TRUE(window.get());
    // A margin of 10 left and 5 above the window.
    auto grab =
        grab_rect({place.x - 10, place.y - 5, place.w + 20, place.h + 10}, IncludeCursor::No);
    ASSERT_TRUE(grab) << grab.error();
    ASSERT_EQ(grab->width(), 100u);
    ASSERT_EQ(grab->height(), 70u);
    const image::ImageView view = grab->view();
    // 100 pixels × 4 bytes, with no padding at the end of a row.
    EXPECT_EQ(view.stride(), 400u);
    const test::Quadrants& q = window.colours();
    // In the grab the window covers columns 10 to 89 and rows 5 to 64, so its quadrants meet at
    // column 10 + 40 = 50 and row 5 + 30 = 35. Each colour is checked at two opposite corners of
    // its quadrant, where an offset of one pixel would show.
    const struct {
        std::uint32_t x, y, rgb;
    } cases[] = {
        {10, 5, q.top_left},      {49, 34, q.top_left},     {50, 5, q.top_right},
        {89, 34, q.top_right},    {10, 35, q.bottom_left},  {49, 64, q.bottom_left},
        {50, 35, q.bottom_right}, {89, 64, q.bottom_right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(rgb_at(view, c.x, c.y), c.rgb);
    }
    // The pixels just outside the window are not its colours.
    EXPECT_NE(rgb_at(view, 9, 5), q.top_left);
    EXPECT_NE(rgb_at(view, 10, 4), q.top_left);
    EXPECT_NE(rgb_at(view, 90, 64), q.bottom_right);

    // The crop keeps the layout: its first row is the window's top edge.
    auto cropped = grab->crop({10, 5, 80, 60});
    // The crop starts at the window's own corner, so (0, 0) and (79, 59) are now its first and
    // last pixels.
    ASSERT_TRUE(cropped);
    EXPECT_EQ(rgb_at(cropped->view(), 0, 0), q.top_left);
    EXPECT_EQ(rgb_at(cropped->view(), 79, 59), q.bottom_right);
}

TEST(ScreenGrab, AReusedSectionHoldsTheNewGrabOnly) {
    const Rect place{300, 200, 80, 60};
    test::Quadrants first_colours;
    test::Quadrants second_colours{0x102030, 0x405060, 0x708090, 0xA0B0C0};
    std::uint8_t* first_bits = nullptr;
    {
        test::PaintedWindow window(place, first_colours);
        ASSERT_TRUE(window.get());
        auto grab = grab_reusing(place, IncludeCursor::No);
        ASSERT_TRUE(grab) << grab.error();
        EXPECT_EQ(rgb_at(grab->view(), 0, 0), first_colours.top_left);
        // Kept only as the identity of the section, to compare addresses; it is not read through
        // after the section is given back.
        first_bits = grab->bits();
        give_back(std::move(*grab));
    }
    test::PaintedWindow window(place, second_colours);
    ASSERT_TRUE(window.get());
    // Another size makes a section of its own and leaves the kept one alone.
    auto other = grab_reusing({place.x, place.y, place.w, place.h - 1}, IncludeCursor::No);
    ASSERT_TRUE(other) << other.error();
    EXPECT_NE(other->bits(), first_bits);
    auto again = grab_reusing(place, IncludeCursor::No);
    ASSERT_TRUE(again) << again.error();
    // The same address shows that the section was reused, and the new colours below that it was
    // filled again.
    EXPECT_EQ(again->bits(), first_bits);
    EXPECT_EQ(rgb_at(again->view(), 0, 0), second_colours.top_left);
    EXPECT_EQ(rgb_at(again->view(), 79, 59), second_colours.bottom_right);
    // Taken: the next grab of the size cannot share it.
    auto meanwhile = grab_reusing(place, IncludeCursor::No);
    // This works because `again` is still alive and holds the kept section.
    ASSERT_TRUE(meanwhile) << meanwhile.error();
    EXPECT_NE(meanwhile->bits(), first_bits);
}

TEST(ScreenGrab, RefusesEmptyAndOversizedRectangles) {
    // The last case has two negative sides whose product is positive, so a check on the area alone
    // would let it through.
    const struct {
        Rect rect;
    } empty[] = {{{0, 0, 0, 10}}, {{0, 0, 10, 0}}, {{5, 5, 10, -5}}, {{5, 5, -1, -1}}};
    for (const auto& c : empty) {
        SCOPED_TRACE(debug_text(c.rect));
        auto grab = grab_rect(c.rect, IncludeCursor::No);
        ASSERT_FALSE(grab);
        EXPECT_EQ(grab.error().kind(), ErrorKind::EmptySelection);
    }
    // One column more than a square of 16384. Calling create_dib directly tests the limit without
    // a screen rectangle of that size.
    auto huge = create_dib(16385, 16384);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), Error::too_large(16385, 16384));
    auto zero = create_dib(0, 7);
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().kind(), ErrorKind::EmptySelection);
}

TEST(ScreenGrab, GrabsBeyondTheVirtualScreen) {
    const Rect screen = virtual_screen();
    // Starts 50 left of and 40 above the desktop's corner, so only the lower right quarter can lie
    // on it. The result must keep the size asked for and not be clipped.
    auto grab = grab_rect({screen.x - 50, screen.y - 40, 100, 80}, IncludeCursor::No);
    ASSERT_TRUE(grab) << grab.error();
    EXPECT_EQ(grab->width(), 100u);
    EXPECT_EQ(grab->height(), 80u);
}

TEST(ScreenGrab, DrawsTheCursorOnlyWhenAsked) {
    // White all over, so any other colour in the grab has to be the cursor.
    test::PaintedWindow window({500, 300, 100, 100}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    ASSERT_TRUE(window.get());
    // Wine reports the cursor of the foreground thread: make it ours.
    SetForegroundWindow(window.get());
    ASSERT_TRUE(test_support::win::move_mouse(550, 350));
    test_support::win::pump_messages_for(200);
    const Rect area{520, 320, 60, 60};  // the cursor's hot spot at (30, 30)
    auto plain = grab_rect(area, IncludeCursor::No);
    // The same area as the plain grab, which must be white throughout, so each difference comes
    // from the cursor flag.
    auto with_cursor = grab_rect(area, IncludeCursor::Yes);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(with_cursor);
    int changed_near = 0, changed_far = 0;
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 0; x < 60; ++x) {
            EXPECT_EQ(rgb_at(plain->view(), x, y), 0xFFFFFFu);
            // The bool adds 0 or 1 to one of two counts. The split at 28 rather than 30 allows the
            // arrow's outline two pixels of slack around the hot spot.
            const bool differs = rgb_at(with_cursor->view(), x, y) != 0xFFFFFFu;
            // An arrow is drawn to the right of and below its hot spot.
            if (x >= 28 && y >= 28)
                changed_near += differs;
            else
                changed_far += differs;
        }
    }
    EXPECT_GT(changed_near, 0);
    EXPECT_EQ(changed_far, 0);
}

TEST(ScreenGrab, ListsTheMonitorsOfTheDesktop) {
    const std::vector<MonitorInfo> list = list_monitors();
    ASSERT_FALSE(list.empty());
    const Rect screen = virtual_screen();
    bool one_primary = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].device);
        EXPECT_EQ(list[i].index, i);
        EXPECT_FALSE(list[i].device.empty());
        EXPECT_GE(list[i].dpi, 96u);
        // A rectangle equals its intersection with another only when it lies wholly inside it:
        // each monitor within the desktop, each work area within its monitor.
        EXPECT_EQ(list[i].rect.intersect(screen), list[i].rect);
        EXPECT_EQ(list[i].work.intersect(list[i].rect), list[i].work);
        // Flips at each primary monitor: one leaves it true, none or two leave it false.
        one_primary = one_primary != list[i].primary;
    }
    EXPECT_TRUE(one_primary);
    // One pixel in from the desktop's top left corner, which presumes a layout where a monitor
    // covers that corner.
    const MonitorInfo* at = monitor_at(list, screen.x + 1, screen.y + 1);
    ASSERT_NE(at, nullptr);
}

}  // namespace
}  // namespace mv_core::win::screen
