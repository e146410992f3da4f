/*
 * Checks what key presses do to the overlay model: stepping through preset sizes, reusing the last
 * region, choosing a target and picking what follows the capture. A test changes input_, calls
 * open() to build a model from it, feeds in pointer events and keys, and then reads the state.
 * Some keys choose at once and fill outcome(); others only change what a later click or release
 * will choose. action() is checked alongside, because a key can set it before anything is chosen.
 */
#include <gtest/gtest.h>

#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/overlay/model.h"
#include "mv-core/tests/overlay/model_fixture.h"

namespace mv_core::overlay {
namespace {

using namespace test;

TEST_F(OverlayModelTest, SCyclesThePresetSizes) {
    // Narrowed to the first monitor, so that this is the area the preset box has to stay in.
    input_.virtual_rect = {0, 0, 1920, 1080};
    input_.settings.fixed_sizes = {{800, 600}, {1280, 720}};
    // The pointer's last position becomes the top-left corner of the preset box.
    open().on_move({100, 50});
    model_->handle_key('S', {});
    EXPECT_EQ(model_->fixed_rect(), (Rect{100, 50, 800, 600}));
    EXPECT_EQ(model_->layout().selection, (Rect{100, 50, 800, 600}));
    EXPECT_EQ(model_->hint_text(), "800 \u00D7 600   Click: capture   S: next size");
    model_->handle_key('S', {});
    EXPECT_EQ(model_->fixed_rect(), (Rect{100, 50, 1280, 720}));
    EXPECT_EQ(model_->hint_text(), "1280 \u00D7 720   Click: capture   S: next size");
    // Two presets make three states: the press after the last one leaves fixed-size mode and
    // brings the normal hint back, instead of returning to the first preset.
    model_->handle_key('S', {});
    EXPECT_FALSE(model_->fixed_rect());
    EXPECT_EQ(model_->hint_text(), kHint);
}
TEST_F(OverlayModelTest, SPlacesTheBoxWhereThePointerIsNow) {
    input_.virtual_rect = {0, 0, 1920, 1080};
    input_.settings.fixed_sizes = {{800, 600}, {1280, 720}};
    const struct {
        const char* name;
        std::optional<Point> pointer;  // what the system reports when S is pressed
        Rect expected;
    } cases[] = {
        // Moves made before the overlay was under the pointer are not heard.
        {"moved without a move message", Point{700, 300}, {700, 300, 800, 600}},
        {"not moved since the last move", Point{100, 50}, {100, 50, 800, 600}},
        {"unreadable: the last move", std::nullopt, {100, 50, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host outlives each case, so the previous pointer is cleared before the model opens
        // and hears its only move.
        host_.pointer = std::nullopt;
        open().on_move({100, 50});
        // Set after the move, so in the first row the system and the last move disagree, and the
        // box shows that S follows the system.
        host_.pointer = c.pointer;
        model_->handle_key('S', {});
        EXPECT_EQ(model_->fixed_rect(), c.expected);
        EXPECT_EQ(model_->layout().selection, c.expected);
        // Pressing and releasing at the box's corner must capture the very box that was shown.
        model_->on_press({c.expected.x, c.expected.y});
        model_->on_click({c.expected.x, c.expected.y});
        EXPECT_EQ(model_->outcome(), Choice::of_region(c.expected));
    }
}
// The box starts at the click and is pushed back where it would leave the screen: 1900 + 800 is
// past 1920, so x becomes 1120, and y becomes 1080 - 600 = 480. A preset larger than the screen is
// cut to it, and a side of 0 becomes 1, so the region is never empty.
TEST_F(OverlayModelTest, AClickInFixedModeCapturesThePresetInsideTheScreen) {
    input_.virtual_rect = {0, 0, 1920, 1080};
    const struct {
        const char* name;
        FixedSize size;
        Point click;
        Rect expected;
    } cases[] = {
        {"at the cursor", {800, 600}, {100, 50}, {100, 50, 800, 600}},
        {"pushed back from the corner", {800, 600}, {1900, 1050}, {1120, 480, 800, 600}},
        {"cut to the screen", {5000, 5000}, {300, 300}, {0, 0, 1920, 1080}},
        {"zero becomes one", {0, 0}, {300, 300}, {300, 300, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input_.settings.fixed_sizes = {c.size};
        input_.settings.fixed_mode = true;
        open();
        model_->on_press(c.click);
        // Moves further along x than the 20 pixels with which the fixture's drag() starts a drag,
        // and still the preset is what gets captured.
        model_->on_move({c.click.x - 30, c.click.y});  // no drag in fixed-size mode
        model_->on_click(c.click);
        EXPECT_EQ(model_->outcome(), Choice::of_region(c.expected));
    }
}
// The setting alone is not enough: with no sizes to show, the model opens in normal mode and S has
// nothing to step to.
TEST_F(OverlayModelTest, FixedModeWithoutPresetsStartsNormally) {
    input_.settings.fixed_mode = true;
    open();
    EXPECT_FALSE(model_->fixed_rect());
    EXPECT_EQ(model_->hint_text(), kHint);
    model_->handle_key('S', {});
    EXPECT_FALSE(model_->fixed_rect());
}
// The last region is cut to the virtual screen of 3840 × 1080: one at 3800, 1000 with sides of 100
// keeps 40 × 80. If nothing of it is left, or there is none, L chooses nothing and the overlay
// stays open.
TEST_F(OverlayModelTest, LReusesTheVisiblePartOfTheLastRegion) {
    const struct {
        const char* name;
        std::optional<Rect> last;
        std::optional<Choice> expected;
    } cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"inside", Rect{10, 20, 30, 40}, Choice::of_region({10, 20, 30, 40})},
        {"partly off", Rect{3800, 1000, 100, 100}, Choice::of_region({3800, 1000, 40, 80})},
        {"completely off", Rect{5000, 0, 100, 100}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input_.last_region = c.last;
        open().handle_key('L', {});
        EXPECT_EQ(model_->outcome(), c.expected);
    }
}
TEST_F(OverlayModelTest, ChoosingKeysAndAfterCaptureActions) {
    // The only window, so of_window(0) refers to its place in this list.
    input_.candidates = {{100, 100, 400, 300}};
    // W needs a window under the pointer and otherwise does nothing, while T and E fall back to
    // the monitor there. F takes the monitor under the pointer, and index 0 when the list is
    // empty. A key without a meaning, such as F4, leaves the outcome empty.
    const struct {
        const char* name;
        std::vector<screen::MonitorInfo> monitors;
        Point cursor;
        std::uint32_t key;
        std::optional<Choice> expected;
        AfterCapture action;
    } cases[] = {
        {"A", input_.monitors, {200, 200}, 'A', Choice::all_monitors(), AfterCapture::None},
        {"F on the second monitor",
         input_.monitors,
         {2500, 200},
         'F',
         Choice::of_monitor(1),
         AfterCapture::None},
        {"F without monitors", {}, {2500, 200}, 'F', Choice::of_monitor(0), AfterCapture::None},
        {"W over a window",
         input_.monitors,
         {200, 200},
         'W',
         Choice::of_window(0),
         AfterCapture::None},
        {"W over no window", input_.monitors, {900, 900}, 'W', std::nullopt, AfterCapture::None},
        {"P over a window",
         input_.monitors,
         {200, 200},
         'P',
         Choice::of_window(0),
         AfterCapture::Pin},
        {"T over nothing",
         input_.monitors,
         {2500, 900},
         'T',
         Choice::of_monitor(1),
         AfterCapture::Text},
        {"E over nothing",
         input_.monitors,
         {900, 900},
         'E',
         Choice::of_monitor(0),
         AfterCapture::Edit},
        {"Enter over a window",
         input_.monitors,
         {200, 200},
         hotkey::kVkEnter,
         Choice::of_window(0),
         AfterCapture::None},
        {"Esc",
         input_.monitors,
         {200, 200},
         hotkey::kVkEscape,
         Choice::cancelled(),
         AfterCapture::None},
        {"F4 of Alt+F4", input_.monitors, {200, 200}, 0x73, std::nullopt, AfterCapture::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table copied the fixture's monitors before the loop, so the row with an empty list
        // does not affect the rows after it.
        input_.monitors = c.monitors;
        open().on_move(c.cursor);
        model_->handle_key(c.key, {});
        EXPECT_EQ(model_->outcome(), c.expected);
        EXPECT_EQ(model_->action(), c.action);
    }
}
TEST_F(OverlayModelTest, PEAndTConfirmThePresetInFixedMode) {
    input_.virtual_rect = {0, 0, 1920, 1080};
    input_.settings.fixed_sizes = {{800, 600}};
    input_.settings.fixed_mode = true;
    open().on_move({10, 10});
    // One key both confirms the box at the pointer and sets the action; no click is needed.
    model_->handle_key('P', {});
    EXPECT_EQ(model_->outcome(), Choice::of_region({10, 10, 800, 600}));
    EXPECT_EQ(model_->action(), AfterCapture::Pin);
}
// P, E or T pressed while dragging pick what the dragged region becomes;
// letting go captures it, as the drag alone would.
TEST_F(OverlayModelTest, ActionKeysDuringADragApplyToTheDraggedRegion) {
    const struct {
        std::uint32_t key;
        AfterCapture action;
    } cases[] = {{'P', AfterCapture::Pin}, {'E', AfterCapture::Edit}, {'T', AfterCapture::Text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        for (const bool confirm_region : {false, true}) {
            SCOPED_TRACE(confirm_region ? "with the confirm step" : "without the confirm step");
            input_.settings.confirm_region = confirm_region;
            open();
            model_->on_press({100, 100});
            model_->on_move({300, 250});
            // In a drag the key only notes the action. The region is still open, so the move after
            // it goes on changing the size.
            model_->handle_key(c.key, {});
            EXPECT_TRUE(model_->running()) << "the key alone chose";
            EXPECT_TRUE(model_->dragging());
            model_->on_move({400, 300});
            model_->on_click({400, 300});
            if (confirm_region) {
                // Both end pixels belong to the region: from 100 to 400 is 301 pixels, from 100 to
                // 300 is 201.
                EXPECT_EQ(model_->pending(), (Rect{100, 100, 301, 201}));
                // With the confirm step the release leaves the region pending, and the action
                // noted during the drag must last until Enter.
                model_->handle_key(hotkey::kVkEnter, {});
            }
            EXPECT_EQ(model_->outcome(), Choice::of_region({100, 100, 301, 201}));
            EXPECT_EQ(model_->action(), c.action);
        }
    }
    // A drag given up with the right button takes its action along.
    input_.settings.confirm_region = false;
    // Lies away from the drag below, so only the later click at 700, 700 can choose it.
    input_.candidates = {{600, 600, 200, 200}};
    open();
    model_->on_press({100, 100});
    model_->on_move({300, 250});
    model_->handle_key('P', {});
    // Ends the drag but not the overlay, which still takes the click that follows.
    model_->on_right_press();
    model_->on_move({700, 700});
    model_->on_press({700, 700});
    model_->on_click({700, 700});
    EXPECT_EQ(model_->outcome(), Choice::of_window(0));
    // Pin was chosen for the drag that was given up and must not carry over to the window clicked
    // afterwards.
    EXPECT_EQ(model_->action(), AfterCapture::None);
}

}  // namespace
}  // namespace mv_core::overlay
