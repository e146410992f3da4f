#include "mv-core/src/overlay/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/overlay/damage.h"

namespace mv_core::overlay {
namespace {

constexpr const char* kHint = "Drag: region   Esc: cancel";
constexpr const char* kHintConfirm = "Arrows: move   Enter: capture";
constexpr const char* kHintFixed = "{size}   Click: capture   S: next size";

// Records what the model asks of its window.
class FakeHost : public OverlayHost {
public:
    BoxSize measure(const std::string& text, std::uint32_t dpi, FontWeight) override {
        return {static_cast<std::int32_t>(text.size()) * char_width, geometry::scale_px(dpi, 13)};
    }
    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void move_cursor(Point to) override { cursor_moves.push_back(to); }
    std::optional<Point> cursor_position() override { return pointer; }
    bool put_text(const std::string& text) override {
        if (!clipboard_works) return false;
        clipboard.push_back(text);
        return true;
    }
    void start_message_timer(std::uint32_t ms) override { timers.push_back(ms); }

    std::vector<Rect> invalidated;
    std::vector<Point> cursor_moves;
    std::vector<std::string> clipboard;
    std::vector<std::uint32_t> timers;
    bool clipboard_works = true;
    std::optional<Point> pointer;  // none: the pointer cannot be read
    std::int32_t char_width = 7;
};

screen::MonitorInfo monitor(std::uint64_t index, Rect rect, std::uint32_t dpi) {
    return {"\\\\.\\DISPLAY" + std::to_string(index + 1), index, rect, rect, dpi, index == 0};
}

// A 1920 × 1080 monitor at 96 DPI beside one of 1920 × 1080 at 144 DPI.
class OverlayModelTest : public ::testing::Test {
protected:
    OverlayModelTest() : pixels_(3840 * 1080 * 4, 0x40) {
        input_.monitors = {monitor(0, {0, 0, 1920, 1080}, 96),
                           monitor(1, {1920, 0, 1920, 1080}, 144)};
        input_.virtual_rect = {0, 0, 3840, 1080};
        input_.settings.hint = kHint;
        input_.settings.hint_confirm = kHintConfirm;
        input_.settings.hint_fixed = kHintFixed;
        input_.settings.color_copied = "Copied {hex}";
        input_.settings.show_magnifier = true;
        input_.settings.show_crosshair = true;
        input_.settings.detect_windows = true;
        input_.frozen = {pixels_.data(), 3840 * 4, 3840, 1080};
        input_.cursor = {500, 500};
    }

    OverlayModel& open() {
        model_.emplace(input_, host_);
        model_->relayout();
        return *model_;
    }

    // Press, move past the drag threshold, end at `to` and release there.
    void drag(Point from, Point to) {
        model_->on_press(from);
        model_->on_move({from.x + 20, from.y + 20});
        model_->on_move(to);
        model_->on_click(to);
    }

    void set_pixel(Point at, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &pixels_[(static_cast<std::size_t>(at.y) * 3840 + at.x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }

    std::vector<std::uint8_t> pixels_;
    OverlayInput input_;
    FakeHost host_;
    std::optional<OverlayModel> model_;
};

using Choice = OverlayChoice;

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
        EXPECT_FALSE(model_->dragging());
    }
}

TEST_F(OverlayModelTest, MovesBelowTheThresholdOfTheMonitorAreAClick) {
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
        drag({c.pending.x, c.pending.y},
             {c.pending.x + c.pending.w - 1, c.pending.y + c.pending.h - 1});
        ASSERT_EQ(model_->pending(), c.pending);
        model_->handle_key(c.key, c.modifiers);
        EXPECT_EQ(model_->pending(), c.expected);
        EXPECT_TRUE(host_.cursor_moves.empty());
        EXPECT_TRUE(model_->running());
    }
}

TEST_F(OverlayModelTest, ArrowsWithoutARegionMoveThePointer) {
    open().on_move({400, 300});
    model_->handle_key(hotkey::kVkLeft, {});
    model_->handle_key(hotkey::kVkDown, {true, false});
    model_->handle_key(hotkey::kVkRight, {false, true});
    EXPECT_EQ(host_.cursor_moves, (std::vector<Point>{{399, 300}, {400, 310}, {401, 300}}));
    EXPECT_TRUE(model_->running());
}

TEST_F(OverlayModelTest, SCyclesThePresetSizes) {
    input_.virtual_rect = {0, 0, 1920, 1080};
    input_.settings.fixed_sizes = {{800, 600}, {1280, 720}};
    open().on_move({100, 50});
    model_->handle_key('S', {});
    EXPECT_EQ(model_->fixed_rect(), (Rect{100, 50, 800, 600}));
    EXPECT_EQ(model_->layout().selection, (Rect{100, 50, 800, 600}));
    EXPECT_EQ(model_->hint_text(), "800 \u00D7 600   Click: capture   S: next size");
    model_->handle_key('S', {});
    EXPECT_EQ(model_->fixed_rect(), (Rect{100, 50, 1280, 720}));
    EXPECT_EQ(model_->hint_text(), "1280 \u00D7 720   Click: capture   S: next size");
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
        host_.pointer = std::nullopt;
        open().on_move({100, 50});
        host_.pointer = c.pointer;
        model_->handle_key('S', {});
        EXPECT_EQ(model_->fixed_rect(), c.expected);
        EXPECT_EQ(model_->layout().selection, c.expected);
        model_->on_press({c.expected.x, c.expected.y});
        model_->on_click({c.expected.x, c.expected.y});
        EXPECT_EQ(model_->outcome(), Choice::of_region(c.expected));
    }
}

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
        model_->on_move({c.click.x - 30, c.click.y});  // no drag in fixed-size mode
        model_->on_click(c.click);
        EXPECT_EQ(model_->outcome(), Choice::of_region(c.expected));
    }
}

TEST_F(OverlayModelTest, FixedModeWithoutPresetsStartsNormally) {
    input_.settings.fixed_mode = true;
    open();
    EXPECT_FALSE(model_->fixed_rect());
    EXPECT_EQ(model_->hint_text(), kHint);
    model_->handle_key('S', {});
    EXPECT_FALSE(model_->fixed_rect());
}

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
    input_.candidates = {{100, 100, 400, 300}};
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
            model_->handle_key(c.key, {});
            EXPECT_TRUE(model_->running()) << "the key alone chose";
            EXPECT_TRUE(model_->dragging());
            model_->on_move({400, 300});
            model_->on_click({400, 300});
            if (confirm_region) {
                EXPECT_EQ(model_->pending(), (Rect{100, 100, 301, 201}));
                model_->handle_key(hotkey::kVkEnter, {});
            }
            EXPECT_EQ(model_->outcome(), Choice::of_region({100, 100, 301, 201}));
            EXPECT_EQ(model_->action(), c.action);
        }
    }
    // A drag given up with the right button takes its action along.
    input_.settings.confirm_region = false;
    input_.candidates = {{600, 600, 200, 200}};
    open();
    model_->on_press({100, 100});
    model_->on_move({300, 250});
    model_->handle_key('P', {});
    model_->on_right_press();
    model_->on_move({700, 700});
    model_->on_press({700, 700});
    model_->on_click({700, 700});
    EXPECT_EQ(model_->outcome(), Choice::of_window(0));
    EXPECT_EQ(model_->action(), AfterCapture::None);
}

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

TEST_F(OverlayModelTest, AReleaseWithoutAPressChoosesNothing) {
    input_.settings.fixed_sizes = {{800, 600}};
    input_.settings.fixed_mode = true;
    open().on_click({200, 200});
    EXPECT_TRUE(model_->running());
}

TEST_F(OverlayModelTest, TheFirstChoiceStays) {
    open().handle_key('A', {});
    model_->cancel();
    model_->handle_key(hotkey::kVkEscape, {});
    model_->on_press({10, 10});
    model_->on_click({10, 10});
    EXPECT_EQ(model_->outcome(), Choice::all_monitors());
}

TEST_F(OverlayModelTest, AMoveRepaintsOnlyTheOldAndTheNewParts) {
    input_.settings.show_crosshair = false;
    open().on_move({500, 500});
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
    const std::int32_t hint_w = static_cast<std::int32_t>(std::string(kHint).size()) * 7 + 24;
    EXPECT_EQ(*layout.hint, (Rect{1920 + (1920 - hint_w) / 2, 36, hint_w, 20 + 12}));
    EXPECT_EQ(layout.crosshair->horizontal, (Rect{1920, 300, 1920, 2}));
}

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

TEST(ColourHex, IsUpperCaseWithANumberSign) {
    EXPECT_EQ(colour_hex(0xFF0000), "#FF0000");
    EXPECT_EQ(colour_hex(0x00ab0c), "#00AB0C");
    EXPECT_EQ(colour_hex(0), "#000000");
}

}  // namespace
}  // namespace mv_core::overlay
