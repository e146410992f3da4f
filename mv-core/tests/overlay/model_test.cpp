/*
 * Drives the overlay model with pointer and key events and checks which choice, if any, a run ends
 * with. A run begins with open(), so input_ is filled in beforehand; events then reach model_ in
 * the order a user would cause them: move, press, move, release. The release of the left button
 * arrives as on_click(). outcome() stays empty while nothing is chosen or cancelled, and with
 * confirm_region set a finished drag waits in pending() for a further key or click. Requests to
 * the surroundings, such as pointer moves, are read back from host_.
 */
#include "mv-core/src/overlay/model.h"

#include <gtest/gtest.h>

#include <functional>

#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/tests/overlay/model_fixture.h"

namespace mv_core::overlay {
namespace {

using namespace test;

// Both end pixels count, so a side is the difference plus one: x 10 to 209 gives 200. Of x 3800 to
// 4000 the screen keeps columns 3800 to 3839, hence 40. A drag without a pixel on the screen
// leaves the outcome empty instead of giving an empty rectangle.
TEST_F(OverlayModelTest, DragGivesTheInclusiveRectangleClippedToTheScreen) {
    const struct {
        const char* name;
        Point from, to;
        std::optional<Choice> expected;
    } cases[] = {
        {"back past the press point", {100, 100}, {99, 99}, Choice::of_region({99, 99, 2, 2})},
        {"down and right", {10, 10}, {209, 109}, Choice::of_region({10, 10, 200, 100})},
        {"up and left", {300, 300}, {100, 250}, Choice::of_region({100, 250, 201, 51})},
        {"over two monitors", {1800, 10}, {2000, 20}, Choice::of_region({1800, 10, 201, 11})},
        {"ending outside", {3800, 1000}, {4000, 1200}, Choice::of_region({3800, 1000, 40, 80})},
        {"ending above and left", {5, 5}, {-30, -30}, Choice::of_region({0, 0, 6, 6})},
        {"entirely outside", {-100, -100}, {-10, -10}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        drag(c.from, c.to);
        EXPECT_EQ(model_->outcome(), c.expected);
        EXPECT_EQ(model_->action(), AfterCapture::None);
        // Holds for the drag that chose nothing as well: its release has ended it.
        EXPECT_FALSE(model_->dragging());
    }
}
// At 96 DPI a move of 2 px is still a click and 3 px is a drag; at 144 DPI the step lies between 4
// and 5 px. One axis is enough: 2000 to 2005 on a single row gives a 6 × 1 region. A click takes
// the window under the pointer, or the monitor if there is no window or detection is off.
TEST_F(OverlayModelTest, MovesBelowTheThresholdOfTheMonitorAreAClick) {
    // Front to back: (150, 150) lies in both rectangles and index 0 wins, while (700, 500) lies in
    // the second alone, which covers x 50 to 849 and y 50 to 649.
    input_.candidates = {{100, 100, 400, 300}, {50, 50, 800, 600}};
    const struct {
        const char* name;
        bool detect;
        Point press, move;
        Choice expected;
    } cases[] = {
        {"front window", true, {150, 150}, {152, 150}, Choice::of_window(0)},
        {"window behind it", true, {700, 500}, {700, 502}, Choice::of_window(1)},
        {"no window", true, {1000, 900}, {1000, 900}, Choice::of_monitor(0)},
        {"detection off", false, {150, 150}, {150, 150}, Choice::of_monitor(0)},
        {"144 dpi: 4 px is no drag", true, {2000, 100}, {2004, 100}, Choice::of_monitor(1)},
        {"144 dpi: 5 px is a drag",
         true,
         {2000, 100},
         {2005, 100},
         Choice::of_region({2000, 100, 6, 1})},
        {"96 dpi: 3 px is a drag",
         true,
         {1000, 900},
         {1000, 897},
         Choice::of_region({1000, 897, 1, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input_.settings.detect_windows = c.detect;
        open();
        model_->on_move(c.press);
        model_->on_press(c.press);
        model_->on_move(c.move);
        model_->on_click(c.move);
        EXPECT_EQ(model_->outcome(), c.expected);
    }
}
// With no button down the hovered window serves as the selection, so the size text gives the
// window's own width and height. Leaving the window clears the index and the selection together.
TEST_F(OverlayModelTest, ShowsTheHoveredWindowWithItsSize) {
    input_.candidates = {{100, 100, 400, 300}};
    open().on_move({200, 200});
    EXPECT_EQ(model_->hovered(), 0u);
    EXPECT_EQ(model_->layout().selection, (Rect{100, 100, 400, 300}));
    EXPECT_EQ(model_->size_text(), "400 \u00D7 300");
    model_->on_move({500, 200});  // x = left + w is outside
    EXPECT_FALSE(model_->hovered());
    EXPECT_FALSE(model_->layout().selection);
}
// Enter, Space and a click, here far outside the region, turn the pending region into the outcome.
// Esc and the right button drop the region but do not cancel the run: the outcome stays empty and
// the normal hint returns.
TEST_F(OverlayModelTest, ConfirmModeKeepsTheDraggedRegionUntilConfirmed) {
    input_.settings.confirm_region = true;
    const Rect region{100, 100, 51, 41};
    using Step = std::function<void(OverlayModel&)>;
    const struct {
        const char* name;
        Step step;
        std::optional<Choice> expected;
    } cases[] = {
        {"Enter", [](OverlayModel& m) { m.handle_key(hotkey::kVkEnter, {}); },
         Choice::of_region(region)},
        {"Space", [](OverlayModel& m) { m.handle_key(hotkey::kVkSpace, {}); },
         Choice::of_region(region)},
        {"plain click",
         [](OverlayModel& m) {
             m.on_press({900, 900});
             m.on_click({900, 900});
         },
         Choice::of_region(region)},
        {"Esc drops it", [](OverlayModel& m) { m.handle_key(hotkey::kVkEscape, {}); },
         std::nullopt},
        {"right button drops it", [](OverlayModel& m) { m.on_right_press(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        drag({100, 100}, {150, 140});
        // Asserted because the step below needs a run that the release has not ended.
        ASSERT_TRUE(model_->running());
        EXPECT_EQ(model_->pending(), region);
        EXPECT_EQ(model_->hint_text(), kHintConfirm);
        EXPECT_FALSE(model_->layout().magnifier);
        EXPECT_FALSE(model_->layout().crosshair);
        EXPECT_EQ(model_->layout().selection, region);
        c.step(*model_);
        EXPECT_EQ(model_->outcome(), c.expected);
        if (!c.expected) {
            EXPECT_FALSE(model_->pending());
            EXPECT_EQ(model_->hint_text(), kHint);
        }
    }
}
// The old region goes once the new drag passes the threshold, before the release. The release
// point sets the size, not the last move: (500, 500) to (600, 550) is 101 × 51, where the move to
// (520, 520) would give 21 × 21.
TEST_F(OverlayModelTest, ANewDragReplacesThePendingRegion) {
    input_.settings.confirm_region = true;
    open();
    drag({100, 100}, {150, 140});
    model_->on_press({500, 500});
    model_->on_move({520, 520});
    EXPECT_FALSE(model_->pending());
    model_->on_click({600, 550});
    EXPECT_EQ(model_->pending(), (Rect{500, 500, 101, 51}));
    model_->handle_key(hotkey::kVkEnter, {});
    EXPECT_EQ(model_->outcome(), Choice::of_region({500, 500, 101, 51}));
}
// Arrows step by 1 px, with Ctrl by 10. Shift changes the width or height and leaves the top left
// corner in place. A step is shortened to what fits: at x 1900 a width of 15 grows to 20, not 25,
// and a 10 px wide region at 1905 stops at 1910, both ending at 1920.
TEST_F(OverlayModelTest, ArrowsMoveOrResizeThePendingRegion) {
    input_.settings.confirm_region = true;
    input_.virtual_rect = {0, 0, 1920, 1080};
    const KeyModifiers none{}, ctrl{true, false}, shift{false, true}, both{true, true};
    const struct {
        const char* name;
        Rect pending;
        std::uint32_t key;
        KeyModifiers modifiers;
        Rect expected;
    } cases[] = {
        {"left", {100, 100, 50, 40}, hotkey::kVkLeft, none, {99, 100, 50, 40}},
        {"ctrl+right", {100, 100, 50, 40}, hotkey::kVkRight, ctrl, {110, 100, 50, 40}},
        {"ctrl+up", {100, 100, 50, 40}, hotkey::kVkUp, ctrl, {100, 90, 50, 40}},
        {"down", {100, 100, 50, 40}, hotkey::kVkDown, none, {100, 101, 50, 40}},
        {"shift+left narrows", {100, 100, 50, 40}, hotkey::kVkLeft, shift, {100, 100, 49, 40}},
        {"ctrl+shift+down grows", {100, 100, 50, 40}, hotkey::kVkDown, both, {100, 100, 50, 50}},
        {"never below 1 pixel", {100, 100, 1, 5}, hotkey::kVkLeft, both, {100, 100, 1, 5}},
        {"never past the right edge",
         {1900, 100, 15, 5},
         hotkey::kVkRight,
         both,
         {1900, 100, 20, 5}},
        {"never past the bottom edge",
         {100, 1070, 5, 8},
         hotkey::kVkDown,
         both,
         {100, 1070, 5, 10}},
        {"moving stops at the left edge",
         {5, 100, 10, 10},
         hotkey::kVkLeft,
         ctrl,
         {0, 100, 10, 10}},
        {"moving stops at the right edge",
         {1905, 100, 10, 10},
         hotkey::kVkRight,
         ctrl,
         {1910, 100, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // The end point belongs to the region, hence the minus one: x 100 with width 50 ends at
        // 149. A case needs one side of at least 4 px, or the drag would count as a click.
        drag({c.pending.x, c.pending.y},
             {c.pending.x + c.pending.w - 1, c.pending.y + c.pending.h - 1});
        ASSERT_EQ(model_->pending(), c.pending);
        model_->handle_key(c.key, c.modifiers);
        EXPECT_EQ(model_->pending(), c.expected);
        EXPECT_TRUE(host_.cursor_moves.empty());
        EXPECT_TRUE(model_->running());
    }
}
// The model asks the host to move the pointer and keeps its own position until on_move() reports a
// new one. No such report comes here, so all three keys start from (400, 300). Shift alone leaves
// the step at 1 px.
TEST_F(OverlayModelTest, ArrowsWithoutARegionMoveThePointer) {
    open().on_move({400, 300});
    model_->handle_key(hotkey::kVkLeft, {});
    model_->handle_key(hotkey::kVkDown, {true, false});
    model_->handle_key(hotkey::kVkRight, {false, true});
    EXPECT_EQ(host_.cursor_moves, (std::vector<Point>{{399, 300}, {400, 310}, {401, 300}}));
    EXPECT_TRUE(model_->running());
}
// The left button is still down after the first right press, so the moves and the release that
// follow must neither resume the drag nor choose anything. With no drag left to drop, the second
// right press cancels the run.
TEST_F(OverlayModelTest, RightButtonCancelsADragAndItsRelease) {
    open();
    model_->on_press({100, 100});
    model_->on_move({300, 250});
    model_->on_right_press();
    EXPECT_TRUE(model_->running());
    EXPECT_FALSE(model_->layout().selection);
    model_->on_move({320, 260});
    model_->on_click({320, 260});  // the left button goes up after the cancel
    EXPECT_TRUE(model_->running());
    model_->on_right_press();
    EXPECT_EQ(model_->outcome(), Choice::cancelled());
}
// In fixed mode a rectangle is ready without any drag, so a stray release could pass for a choice.
TEST_F(OverlayModelTest, AReleaseWithoutAPressChoosesNothing) {
    input_.settings.fixed_sizes = {{800, 600}};
    input_.settings.fixed_mode = true;
    open().on_click({200, 200});
    EXPECT_TRUE(model_->running());
}
// The key 'A' chooses all monitors and so settles the outcome; a cancel, Esc or a complete click
// afterwards must not replace it.
TEST_F(OverlayModelTest, TheFirstChoiceStays) {
    open().handle_key('A', {});
    model_->cancel();
    model_->handle_key(hotkey::kVkEscape, {});
    model_->on_press({10, 10});
    model_->on_click({10, 10});
    EXPECT_EQ(model_->outcome(), Choice::all_monitors());
}

}  // namespace
}  // namespace mv_core::overlay
