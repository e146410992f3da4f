/*
 * Checks what the overlay shows: hint and size texts, magnifier, crosshair and the areas it asks
 * to repaint. Events go to model_, whose layout() the tests then read, while host_ records
 * clipboard texts, timers and invalidated areas. Expected sizes depend on the DPI of the monitor
 * under the pointer and on the width the host gives a character, so a change to either in the
 * fixture shifts the numbers here.
 */
#include <gtest/gtest.h>

#include "mv-core/src/overlay/damage.h"
#include "mv-core/src/overlay/model.h"
#include "mv-core/tests/overlay/model_fixture.h"

namespace mv_core::overlay {
namespace {

using namespace test;

// The copied text replaces the hint until on_message_timer() brings the hint back. The second copy
// starts the 1500 timer again, so its message gets the full time.
TEST_F(OverlayModelTest, CCopiesTheColourUnderTheCursorAndShowsItForAWhile) {
    set_pixel({300, 200}, 0xFF, 0, 0);
    set_pixel({301, 200}, 0x12, 0xAB, 0x0C);
    open().on_move({300, 200});
    model_->handle_key('C', {});
    EXPECT_EQ(host_.clipboard, (std::vector<std::string>{"#FF0000"}));
    EXPECT_EQ(model_->hint_text(), "Copied #FF0000");
    model_->on_move({301, 200});
    model_->handle_key('C', {});
    EXPECT_EQ(host_.clipboard.back(), "#12AB0C");
    EXPECT_EQ(host_.timers, (std::vector<std::uint32_t>{1500, 1500}));  // restarted
    model_->on_message_timer();
    EXPECT_EQ(model_->hint_text(), kHint);
    EXPECT_TRUE(model_->running());
}
// A screen point becomes a grab pixel by subtracting the origin of virtual_rect: (-100, 0) reads
// pixel (0, 0), and (-101, 0) would be column -1, so nothing is copied. A refused copy starts no
// timer and leaves the hint, so the user is not told of a copy that did not happen.
TEST_F(OverlayModelTest, CShowsNothingWhenTheClipboardRefusesOrOutsideTheImage) {
    input_.virtual_rect = {-100, 0, 3840, 1080};  // grab pixel (0, 0) is at x = -100
    set_pixel({0, 0}, 0, 0, 0xFF);
    open().on_move({-100, 0});
    host_.clipboard_works = false;
    model_->handle_key('C', {});
    EXPECT_EQ(model_->hint_text(), kHint);
    EXPECT_TRUE(host_.timers.empty());
    host_.clipboard_works = true;
    model_->on_move({-101, 0});
    model_->handle_key('C', {});
    EXPECT_TRUE(host_.clipboard.empty());
    model_->on_move({-100, 0});
    model_->handle_key('C', {});
    EXPECT_EQ(host_.clipboard, (std::vector<std::string>{"#0000FF"}));
}
TEST_F(OverlayModelTest, WheelStepsTheZoomBetweenTwoAndSixteen) {
    open();
    // The steps share one run, so each starts at the zoom the previous one left and their order
    // matters. A delta of 0 zooms out like a negative one. The cell counts are odd, which leaves
    // one cell in the middle, and keep the square near 120 px: 7 × 16 = 112, 15 × 8 = 120, 31 × 4
    // = 124, 61 × 2 = 122.
    const struct {
        std::int32_t delta, zoom, cells;
    } steps[] = {{120, 16, 7},  {120, 16, 7},  {-120, 8, 15}, {0, 4, 31},
                 {-120, 2, 61}, {-240, 2, 61}, {120, 4, 31}};
    for (const auto& s : steps) {
        model_->on_wheel(s.delta);
        SCOPED_TRACE(std::to_string(s.delta) + " to " + std::to_string(s.zoom));
        EXPECT_EQ(model_->zoom(), s.zoom);
        ASSERT_TRUE(model_->layout().magnifier);
        EXPECT_EQ(model_->layout().magnifier->cells, s.cells);
    }
}
TEST_F(OverlayModelTest, MAndXToggleMagnifierAndCrosshair) {
    open();
    EXPECT_TRUE(model_->layout().magnifier && model_->layout().crosshair);
    model_->handle_key('M', {});
    model_->handle_key('X', {});
    EXPECT_FALSE(model_->layout().magnifier || model_->layout().crosshair);
    model_->handle_key('M', {});
    EXPECT_TRUE(model_->layout().magnifier);
}
TEST_F(OverlayModelTest, WhileDraggingOnlyTheSelectionLabelAndMagnifierShow) {
    open();
    model_->on_press({100, 100});
    model_->on_move({300, 250});
    const OverlayLayout& layout = model_->layout();
    EXPECT_EQ(layout.selection, (Rect{100, 100, 201, 151}));
    EXPECT_EQ(model_->size_text(), "201 \u00D7 151");
    EXPECT_TRUE(layout.label && layout.magnifier);
    EXPECT_FALSE(layout.hint || layout.crosshair);
}
// Without the crosshair, whose lines would add areas of their own, the magnifier and the hint are
// what is left to repaint.
TEST_F(OverlayModelTest, AMoveRepaintsOnlyTheOldAndTheNewParts) {
    input_.settings.show_crosshair = false;
    open().on_move({500, 500});
    // A copy, because the next move changes the model's layout.
    const OverlayLayout before = model_->layout();
    host_.invalidated.clear();
    model_->on_move({600, 520});
    std::vector<Rect> expected = damage_rects(before, 4);
    for (const Rect& r : damage_rects(model_->layout(), 4)) expected.push_back(r);
    EXPECT_EQ(host_.invalidated, expected);
    // The magnifier (grown for its frame) and the hint, old and new.
    EXPECT_EQ(host_.invalidated.size(), 4u);
    // 172 px wide for its readout (see below).
    EXPECT_EQ(host_.invalidated[0], (Rect{519, 519, 182, 170}));
}
// The box is as wide as the larger of 120 px and the colour line. With 3 px characters the line
// needs 24 + 60 + 8 = 92, so 120 stays; with 7 px it needs 172. At 144 DPI the margins grow to 36
// and 12 but the characters do not, which gives 188.
TEST_F(OverlayModelTest, TheMagnifierIsWideEnoughForItsWholeReadout) {
    // The colour line "#RRGGBB  255,255,255" (20 characters) starts 24 px in,
    // after the swatch, and keeps 8 px to the right edge.
    const struct {
        const char* name;
        std::int32_t char_width;
        Point cursor;
        std::int32_t box_width;
    } cases[] = {
        {"short texts keep the square's width", 3, {500, 500}, 120},
        {"a wider colour line widens the box", 7, {500, 500}, 24 + 20 * 7 + 8},
        {"at 144 dpi", 7, {2500, 500}, 36 + 20 * 7 + 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.char_width = c.char_width;
        open().on_move(c.cursor);
        ASSERT_TRUE(model_->layout().magnifier);
        EXPECT_EQ(model_->layout().magnifier->box.w, c.box_width);
        EXPECT_EQ(model_->layout().magnifier->info.w, c.box_width);
        // Another pointer place and colour on that monitor: the same width.
        set_pixel({c.cursor.x + 40, c.cursor.y + 30}, 255, 255, 255);
        // White has the longest colour text, so a box sized for the current text would change its
        // width here.
        model_->on_move({c.cursor.x + 40, c.cursor.y + 30});
        EXPECT_EQ(model_->layout().magnifier->box.w, c.box_width);
    }
}
TEST_F(OverlayModelTest, LayoutUsesTheDpiAndMonitorUnderTheCursor) {
    open().on_move({2500, 300});
    EXPECT_EQ(model_->dpi(), 144u);
    const OverlayLayout& layout = model_->layout();
    ASSERT_TRUE(layout.magnifier && layout.hint && layout.crosshair);
    EXPECT_EQ(layout.magnifier->cell, 12);
    // The width is 7 px for each byte of the hint plus 24 px of padding; the hint is then centred
    // on the second monitor, which starts at x 1920.
    const std::int32_t hint_w = static_cast<std::int32_t>(std::string(kHint).size()) * 7 + 24;
    EXPECT_EQ(*layout.hint, (Rect{1920 + (1920 - hint_w) / 2, 36, hint_w, 20 + 12}));
    // The line spans the monitor under the pointer, not the virtual screen, and is 2 px thick at
    // 144 DPI.
    EXPECT_EQ(layout.crosshair->horizontal, (Rect{1920, 300, 1920, 2}));
}
// A click still ends in a choice: monitor 0, although the list is empty.
TEST_F(OverlayModelTest, WithoutMonitorsTheVirtualScreenAt96DpiIsUsed) {
    input_.monitors.clear();
    open().on_move({3000, 1000});
    EXPECT_EQ(model_->dpi(), 96u);
    ASSERT_TRUE(model_->layout().crosshair);
    EXPECT_EQ(model_->layout().crosshair->horizontal, (Rect{0, 1000, 3840, 1}));
    model_->on_press({3000, 1000});
    model_->on_click({3000, 1000});
    EXPECT_EQ(model_->outcome(), Choice::of_monitor(0));
}
// Small values are padded with zeros to six digits, so 0x00ab0c keeps its leading pair.
TEST(ColourHex, IsUpperCaseWithANumberSign) {
    EXPECT_EQ(colour_hex(0xFF0000), "#FF0000");
    EXPECT_EQ(colour_hex(0x00ab0c), "#00AB0C");
    EXPECT_EQ(colour_hex(0), "#000000");
}

}  // namespace
}  // namespace mv_core::overlay
