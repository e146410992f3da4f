// The overlay over mixed monitor layouts: presets, nudges and repaints must
// follow the monitors, not the bounding box of the virtual screen, which
// holds areas that no monitor shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/overlay/model.h"

namespace mv_core::overlay {
namespace {

// Stands in for the platform side of the overlay. Repaint requests are kept for the tests to
// inspect; the other calls are accepted without effect.
class RecordingHost : public OverlayHost {
public:
    // Gives a text 7 px per byte at any DPI and scales just the height, so widths can be worked
    // out by hand. A character of several bytes, such as ×, counts once for each byte.
    BoxSize measure(const std::string& text, std::uint32_t dpi, FontWeight) override {
        return {static_cast<std::int32_t>(text.size()) * 7, geometry::scale_px(dpi, 13)};
    }
    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void move_cursor(Point) override {}
    // Reports no position, so the pointer is where input.cursor and the events put it.
    std::optional<Point> cursor_position() override { return std::nullopt; }
    bool put_text(const std::string&) override { return true; }
    void start_message_timer(std::uint32_t) override {}

    // In call order and growing over the whole run; a test clears it just before the move it wants
    // to look at.
    std::vector<Rect> invalidated;
};

// The first monitor has a special role: input_for() puts the starting pointer on it.
struct Layout {
    const char* name;
    std::vector<screen::MonitorInfo> monitors;
};

// The display name counts from 1 while the index counts from 0. The same rectangle fills both area
// fields, and the last field is true for index 0 alone.
screen::MonitorInfo monitor(std::uint64_t index, Rect rect, std::uint32_t dpi) {
    return {"\\\\.\\DISPLAY" + std::to_string(index + 1), index, rect, rect, dpi, index == 0};
}

// The list must not be empty, or the starting extremes would be subtracted from each other and
// overflow. For the layout with negative origins the result is {-1920, -300, 4480, 1740}: right
// 2560 minus -1920, and bottom 1440 minus -300.
Rect bounding_box(const std::vector<screen::MonitorInfo>& monitors) {
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& m : monitors) {
        left = std::min(left, m.rect.x);
        top = std::min(top, m.rect.y);
        right = std::max(right, m.rect.x + m.rect.w);
        bottom = std::max(bottom, m.rect.y + m.rect.h);
    }
    return {left, top, right - left, bottom - top};
}

// Side by side with a taller neighbour, negative origins, a vertical stack
// of unequal widths and a gap, over 96 to 288 DPI.
const std::vector<Layout>& layouts() {
    // Static, so the references the tests hold stay valid. Some tests pick a layout by position,
    // [0] and [2], so a new one belongs at the end.
    static const std::vector<Layout> all = {
        {"taller neighbour",
         {monitor(0, {0, 0, 1920, 1080}, 96), monitor(1, {1920, 0, 2560, 1440}, 120)}},
        {"negative origins",
         {monitor(0, {-1920, -300, 1920, 1080}, 144), monitor(1, {0, 0, 2560, 1440}, 96)}},
        {"vertical stack",
         {monitor(0, {0, 0, 1920, 1080}, 192), monitor(1, {0, 1080, 3840, 2160}, 96)}},
        {"gap", {monitor(0, {0, 0, 1920, 1080}, 96), monitor(1, {2000, 0, 1920, 1080}, 288)}},
    };
    return all;
}

// Touching edges count as inside: x + w is the first column past a rectangle, so equal sums mean
// the same last column.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// A partial overlap is enough, so a region may hang over an edge as long as some monitor shows a
// part of it.
bool on_some_monitor(const Rect& r, const std::vector<screen::MonitorInfo>& monitors) {
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const auto& m) { return r.intersect(m.rect).has_value(); });
}

OverlayInput input_for(const Layout& layout) {
    OverlayInput input;
    input.monitors = layout.monitors;
    input.virtual_rect = bounding_box(layout.monitors);
    input.cursor = {layout.monitors[0].rect.x + 10, layout.monitors[0].rect.y + 10};
    return input;
}

// Points just inside each edge and corner of a monitor.
std::vector<Point> edge_points(const Rect& m) {
    // The last column is m.x + m.w - 1, so the 3 on the far side mirrors the 2 on the near side: a
    // monitor 1920 px wide from x 0 gives 2 and 1917, each two pixels from its edge.
    const std::int32_t l = m.x + 2, r = m.x + m.w - 3, t = m.y + 2, b = m.y + m.h - 3;
    const std::int32_t cx = m.x + m.w / 2, cy = m.y + m.h / 2;
    return {{l, cy}, {r, cy}, {cx, t}, {cx, b}, {l, t}, {r, t}, {l, b}, {r, b}};
}

// Each size fits on all the monitors in the list. 1920 × 1080 leaves no room on a monitor of that
// size, so the preset has to cover it exactly, wherever the pointer is.
TEST(OverlayMonitorEdges, APresetThatFitsStaysInsideTheMonitorUnderThePointer) {
    const FixedSize sizes[] = {{1280, 720}, {800, 600}, {1920, 1080}, {1, 1}};
    for (const Layout& layout : layouts()) {
        for (const auto& m : layout.monitors) {
            for (const FixedSize size : sizes) {
                for (const Point at : edge_points(m.rect)) {
                    SCOPED_TRACE(std::string(layout.name) + " monitor " + std::to_string(m.index) +
                                 " size " + std::to_string(size.width) + " at " +
                                 std::to_string(at.x) + "," + std::to_string(at.y));
                    OverlayInput input = input_for(layout);
                    input.settings.fixed_sizes = {size};
                    input.settings.fixed_mode = true;
                    RecordingHost host;
                    OverlayModel model(input, host);
                    model.on_move(at);
                    const std::optional<Rect> rect = model.fixed_rect();
                    ASSERT_TRUE(rect);
                    EXPECT_EQ(rect->w, static_cast<std::int32_t>(size.width));
                    EXPECT_EQ(rect->h, static_cast<std::int32_t>(size.height));
                    EXPECT_TRUE(inside(*rect, m.rect)) << debug_text(*rect);
                    // The pointer must stay within the preset even after it is pushed back from an
                    // edge; for the 1 × 1 preset this means the pointer's own pixel.
                    EXPECT_TRUE(inside({at.x, at.y, 1, 1}, *rect)) << debug_text(*rect);
                }
            }
        }
    }
}

// The bounding box is {0, 0, 4480, 1440}. From x 1900 the preset ends at 4460 and fits, so x
// stays; in height it needs all 1440 rows, so y goes from 1000 to 0.
TEST(OverlayMonitorEdges, APresetLargerThanItsMonitorFallsBackToTheVirtualScreen) {
    const Layout& layout = layouts()[0];  // 1920 × 1080 beside 2560 × 1440
    OverlayInput input = input_for(layout);
    input.settings.fixed_sizes = {{2560, 1440}};
    input.settings.fixed_mode = true;
    RecordingHost host;
    OverlayModel model(input, host);
    model.on_move({1900, 1000});
    EXPECT_EQ(model.fixed_rect(), (Rect{1900, 0, 2560, 1440}));
}

TEST(OverlayMonitorEdges, ThePointerOnTheOldPresetSpotMatchesTheWantedPlace) {
    // A 1920 × 1080 monitor beside a taller one: 1280 × 720 at (100, 1000)
    // used to be pushed only into the bounding box, mostly off every monitor.
    OverlayInput input = input_for(layouts()[0]);
    input.settings.fixed_sizes = {{1280, 720}};
    input.settings.fixed_mode = true;
    RecordingHost host;
    OverlayModel model(input, host);
    model.on_move({100, 1000});
    // 100 + 1280 = 1380 fits in the width. 1000 + 720 passes the monitor's bottom at 1080, so y
    // becomes 1080 - 720 = 360; the bounding box, 1440 high, would have allowed 720.
    EXPECT_EQ(model.fixed_rect(), (Rect{100, 360, 1280, 720}));
}

struct Direction {
    const char* name;
    std::uint32_t key;
};
constexpr Direction kDirections[] = {{"left", hotkey::kVkLeft},
                                     {"right", hotkey::kVkRight},
                                     {"up", hotkey::kVkUp},
                                     {"down", hotkey::kVkDown}};

// Starts a 50 × 40 region at the centre of each monitor and runs it in each direction, once moving
// and once resizing, until it can go no further.
TEST(OverlayMonitorEdges, ArrowRunsNeverPushTheRegionOffEveryMonitor) {
    const KeyModifiers ctrl{true, false}, ctrl_shift{true, true};
    for (const Layout& layout : layouts()) {
        for (const auto& m : layout.monitors) {
            for (const Direction& direction : kDirections) {
                for (const KeyModifiers modifiers : {ctrl, ctrl_shift}) {
                    SCOPED_TRACE(std::string(layout.name) + " monitor " + std::to_string(m.index) +
                                 " " + direction.name + (modifiers.shift ? " resizing" : ""));
                    OverlayInput input = input_for(layout);
                    input.settings.confirm_region = true;
                    RecordingHost host;
                    OverlayModel model(input, host);
                    const Point from{m.rect.x + m.rect.w / 2, m.rect.y + m.rect.h / 2};
                    model.on_press(from);
                    // Starts the drag, so that the release below leaves a region to confirm and
                    // not a click.
                    model.on_move({from.x + 20, from.y + 20});
                    model.on_click({from.x + 49, from.y + 39});
                    ASSERT_TRUE(model.pending());
                    // 1000 steps of 10 px cover 10000 px, more than any of the layouts measures,
                    // so each run reaches its stop.
                    for (int i = 0; i < 1000; ++i) {
                        model.handle_key(direction.key, modifiers);
                        // Checked after each step, not just at the end, because a region could
                        // leave the monitors and come back: the gap between x 1920 and 1999 is 80
                        // px wide and would hide one that is 50 px wide.
                        ASSERT_TRUE(on_some_monitor(*model.pending(), layout.monitors))
                            << "after " << i + 1 << " steps: " << debug_text(*model.pending());
                    }
                    const Rect stopped = *model.pending();
                    // One more press must change nothing, which rules out a region that swings
                    // between two places at its limit.
                    model.handle_key(direction.key, modifiers);
                    EXPECT_EQ(*model.pending(), stopped);
                    EXPECT_TRUE(inside(stopped, input.virtual_rect));
                }
            }
        }
    }
}

TEST(OverlayMonitorEdges, ARegionStopsWhereItWouldLeaveTheLastMonitorItTouches) {
    // Vertical stack: to the right of the upper, narrower monitor no monitor
    // shows anything. Ctrl+Right steps by 10 and then by what is left.
    OverlayInput input = input_for(layouts()[2]);
    input.settings.confirm_region = true;
    RecordingHost host;
    OverlayModel model(input, host);
    model.on_press({100, 100});
    model.on_move({120, 120});
    model.on_click({149, 139});
    ASSERT_EQ(model.pending(), (Rect{100, 100, 50, 40}));
    // 181 steps lead from x 100 to 1910 and a last one of 9 px to 1919, the final column of the
    // upper monitor. The remaining presses must have no effect.
    for (int i = 0; i < 300; ++i) model.handle_key(hotkey::kVkRight, {true, false});
    EXPECT_EQ(model.pending(), (Rect{1919, 100, 50, 40}));
    // Down it may go on, onto the wide monitor below.
    for (int i = 0; i < 400; ++i) model.handle_key(hotkey::kVkDown, {true, false});
    // The virtual screen ends at 1080 + 2160 = 3240, so a region 40 px high stops at 3200. The
    // wide monitor covers x 1919 to 1968, so nothing holds the region back at the seam.
    EXPECT_EQ(model.pending(), (Rect{1919, 3200, 50, 40}));
}

// The move changes the DPI and with it the frame thickness, yet the old frame has to be cleared at
// its old thickness. At 288 DPI the frame is 6 px thick, so the 51 × 51 selection at (1800, 500)
// needs {1794, 494, 63, 63}; with the 2 px of 96 DPI a border of 4 px would stay on the screen.
TEST(OverlayMonitorEdges, DraggingOntoALowerDpiMonitorClearsTheOldFrame) {
    const std::uint32_t high_dpis[] = {120, 144, 192, 264, 288};
    for (const std::uint32_t high : high_dpis) {
        SCOPED_TRACE(high);
        OverlayInput input;
        input.monitors = {monitor(0, {0, 0, 1920, 1080}, high),
                          monitor(1, {1920, 0, 1920, 1080}, 96)};
        input.virtual_rect = {0, 0, 3840, 1080};
        input.cursor = {1800, 500};
        RecordingHost host;
        OverlayModel model(input, host);
        model.relayout();
        model.on_press({1800, 500});
        model.on_move({1850, 550});
        ASSERT_TRUE(model.dragging());
        // Copied before the next move gives the model another selection.
        const Rect old_selection = *model.layout().selection;
        // The frame is drawn around the selection, as thick as its monitor's DPI asks.
        const std::int32_t thickness = std::max(1, geometry::scale_px(high, 2));
        const Rect old_frame{old_selection.x - thickness, old_selection.y - thickness,
                             old_selection.w + 2 * thickness, old_selection.h + 2 * thickness};

        host.invalidated.clear();
        model.on_move({1950, 560});
        // Makes sure the DPI did change; otherwise the check below would prove nothing about the
        // old thickness.
        ASSERT_EQ(model.dpi(), 96u);
        // One repaint area must hold the whole frame; several that cover it between them would not
        // pass.
        EXPECT_TRUE(std::any_of(host.invalidated.begin(), host.invalidated.end(),
                                [&](const Rect& r) { return inside(old_frame, r); }))
            << "old frame " << debug_text(old_frame);
    }
}

}  // namespace
}  // namespace mv_core::overlay
