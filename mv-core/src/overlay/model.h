#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/overlay/frozen_screen.h"
#include "mv-core/src/overlay/host.h"
#include "mv-core/src/overlay/keys.h"
#include "mv-core/src/overlay/layout.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/overlay/settings.h"
#include "mv-core/src/screen/monitors.h"

namespace mv_core::overlay {

struct OverlayInput {
    std::vector<screen::MonitorInfo> monitors;  // sorted and numbered
    std::vector<Rect> candidates;               // snapping windows, front-most first
    OverlaySettings settings;
    FrozenScreen frozen;  // the undimmed grab of `virtual_rect`
    Rect virtual_rect;
    std::optional<Rect> last_region;
    Point cursor;  // where the mouse is when the overlay opens
};

// The region-selection overlay as a state machine: input events in, the
// texts and layout to show and, once the user decides, the choice out. All
// coordinates are virtual-screen coordinates. Once a choice is made further
// events change nothing. Used on the overlay window's thread only.
class OverlayModel {
public:
    OverlayModel(OverlayInput input, OverlayHost& host);

    void on_move(Point at);
    // Left button down.
    void on_press(Point at);
    // Left button up.
    void on_click(Point at);
    void on_right_press();
    void on_wheel(std::int32_t delta);
    void on_message_timer();
    void handle_key(std::uint32_t virtual_key, KeyModifiers modifiers);
    // Deactivation, closing, a broken message loop: Cancelled, unless a
    // choice was made already.
    void cancel();

    // Recomputes the hovered window, the texts and the layout, and asks the
    // host to repaint what the old and the new layout cover.
    void relayout();

    // The rectangle of the current preset size at the cursor, in fixed-size mode.
    std::optional<Rect> fixed_rect() const;

    bool running() const { return !outcome_.has_value(); }
    const std::optional<OverlayChoice>& outcome() const { return outcome_; }
    AfterCapture action() const { return action_; }
    const OverlayLayout& layout() const { return layout_; }
    const std::string& size_text() const { return size_text_; }
    const std::string& hint_text() const { return hint_text_; }
    Point cursor() const { return cursor_; }
    std::int32_t zoom() const { return zoom_; }
    // The DPI of the monitor under the cursor at the last relayout.
    std::uint32_t dpi() const { return dpi_; }
    const std::optional<Rect>& pending() const { return pending_; }
    std::optional<std::size_t> hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }
    const Rect& virtual_rect() const { return input_.virtual_rect; }
    const OverlaySettings& settings() const { return input_.settings; }
    const FrozenScreen& frozen() const { return input_.frozen; }
    // 0xRRGGBB of the undimmed grab at a virtual-screen point; none outside it.
    std::optional<std::uint32_t> colour_at(Point at) const;

private:
    void choose(OverlayChoice choice);
    void act(AfterCapture action);
    void confirm();
    void copy_colour();
    void next_fixed_size();
    void arrow(std::int32_t dx, std::int32_t dy, bool resize);
    Rect stepped(Rect region, std::int32_t dx, std::int32_t dy, bool resize) const;
    bool on_a_monitor(const Rect& region) const;
    std::uint64_t monitor_index_at(Point at) const;
    std::optional<std::size_t> candidate_at(Point at) const;
    std::optional<Rect> shown_selection() const;
    std::string current_hint() const;
    std::int32_t readout_width();

    OverlayInput input_;
    OverlayHost& host_;
    std::optional<OverlayChoice> outcome_;
    AfterCapture action_ = AfterCapture::None;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> fixed_;
    std::optional<std::string> message_;
    std::string size_text_;
    std::string hint_text_;
    Point cursor_;
    bool pressed_ = false;
    Point press_;
    bool dragging_ = false;
    std::optional<Rect> pending_;
    std::int32_t zoom_ = 8;
    std::uint32_t dpi_ = 96;
    std::int32_t readout_width_ = 0;  // measured at readout_dpi_
    std::uint32_t readout_dpi_ = 0;
    OverlayLayout layout_;
};

// "#RRGGBB" of 0xRRGGBB, upper-case.
std::string colour_hex(std::uint32_t rgb);

}  // namespace mv_core::overlay
