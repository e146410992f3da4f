/*
 * Keeps the state of a region selection and turns mouse and key events into one final choice. The
 * handlers change the cursor, the drag, the pending region or the fixed size and then call
 * relayout, which derives the hovered window, the texts and the boxes from that state and
 * invalidates what the old and the new layout cover. Events that settle the selection go to choose
 * instead, which keeps the first outcome. Text measuring, repaints, the pointer, the clipboard and
 * the timer are reached through the OverlayHost.
 */
#include "mv-core/src/overlay/model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/hotkey/virtual_keys.h"
#include "mv-core/src/overlay/damage.h"

namespace mv_core::overlay {
namespace {

using geometry::scale_px;

constexpr std::uint32_t kMessageMs = 1500;
// Ascending order matters: on_wheel moves through it by index, with 3 as the last index and 2 as
// its fallback, so a change here must be matched there.
constexpr std::int32_t kZoomSteps[] = {2, 4, 8, 16};

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty: an empty text matches at every position and the loop
// would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// "1280 × 720", with the multiplication sign between single spaces.
std::string size_label(std::int32_t w, std::int32_t h) {
    return std::to_string(w) + " \u00D7 " + std::to_string(h);
}

// Right and bottom edges are outside, so of two rectangles side by side only one holds a point on
// their border.
bool contains(const Rect& r, Point p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

// From the press point to the cursor, both included.
Rect drag_rect(Point a, Point b) {
    // The + 1 counts the end pixel: from (10, 10) to (19, 14) is 10 by 5, and a drag along one row
    // is still 1 high.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
            std::abs(a.y - b.y) + 1};
}

// The longest form a coordinate of [low, high) takes, with every digit a 0.
std::string widest_coordinate(std::int32_t low, std::int32_t high) {
    // The minus sign counts towards the length: for [-1920, 1920) the ends are "-1920" and "1919",
    // the first is longer, and the result is "-0000".
    std::string a = std::to_string(low);
    std::string b = std::to_string(high - 1);
    std::string& longer = a.size() >= b.size() ? a : b;
    std::replace_if(
        longer.begin(), longer.end(), [](char c) { return c >= '1' && c <= '9'; }, '0');
    return longer;
}

// Takes 64-bit values so that callers can add offsets and sizes without overflow. When high lies
// below low, low wins.
std::int32_t fit(std::int64_t v, std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(v > high ? std::max(high, low) : std::max(v, low));
}

}  // namespace

// The mask keeps the text at six digits, which with "#" and the terminator fills the buffer
// exactly. 0x0A0B0C gives "#0A0B0C".
std::string colour_hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// The cursor is read from input_, since the parameter has been moved from by then; this relies on
// input_ being declared before cursor_.
OverlayModel::OverlayModel(OverlayInput input, OverlayHost& host)
    : input_(std::move(input)), host_(host), cursor_(input_.cursor) {
    if (input_.settings.fixed_mode && !input_.settings.fixed_sizes.empty()) fixed_ = 0;
}

void OverlayModel::choose(OverlayChoice choice) {
    // The first choice stands; later calls change nothing.
    if (!outcome_) outcome_ = choice;
}

void OverlayModel::cancel() { choose(OverlayChoice::cancelled()); }

void OverlayModel::on_move(Point at) {
    if (!running()) return;
    cursor_ = at;
    // A press becomes a drag once the pointer has moved the threshold on either axis, so a
    // slightly shaky click stays a click. With a fixed size there is no drag, as the box just
    // follows the pointer.
    if (pressed_ && !fixed_ && !dragging_) {
        const screen::MonitorInfo* monitor = screen::monitor_at(input_.monitors, at.x, at.y);
        const std::int32_t threshold = scale_px(monitor ? monitor->dpi : 96, 3);
        if (std::abs(at.x - press_.x) >= threshold || std::abs(at.y - press_.y) >= threshold) {
            dragging_ = true;
            // The old region goes only now, not on the press: a press and release without a drag
            // must still find it, because on_click then confirms it.
            pending_.reset();
        }
    }
    relayout();
}

void OverlayModel::on_press(Point at) {
    if (!running()) return;
    cursor_ = at;
    press_ = at;
    pressed_ = true;
    dragging_ = false;
    relayout();
}

void OverlayModel::on_click(Point at) {
    if (!running()) return;
    cursor_ = at;
    // A release without a press on the overlay (a button held down when it
    // opened, or one whose drag the right button cancelled) is no click.
    if (!std::exchange(pressed_, false)) {
        relayout();
        return;
    }
    if (fixed_) {
        dragging_ = false;
        if (auto rect = fixed_rect()) return choose(OverlayChoice::of_region(*rect));
    }
    if (dragging_) {
        dragging_ = false;
        // The pointer's track may reach past the screens, so only the part inside the virtual
        // screen counts.
        const std::optional<Rect> region = drag_rect(press_, at).intersect(input_.virtual_rect);
        if (region && !input_.settings.confirm_region)
            return choose(OverlayChoice::of_region(*region));
        // With confirm_region set, the region waits here for a further click or key and can be
        // nudged with the arrows. If nothing of the drag was visible, an earlier state simply gets
        // laid out again.
        if (region) pending_ = region;
        return relayout();
    }
    if (pending_) return choose(OverlayChoice::of_region(*pending_));
    // hovered_ comes from the last relayout, so the click takes the window that was highlighted.
    if (hovered_) return choose(OverlayChoice::of_window(*hovered_));
    choose(OverlayChoice::of_monitor(monitor_index_at(at)));
}

void OverlayModel::on_right_press() {
    if (!running()) return;
    // The first right press only drops the region or the drag; with neither there it cancels the
    // overlay. Clearing pressed_ makes on_click ignore the release of the left button that is
    // still to come.
    if (pending_ || dragging_) {
        pending_.reset();
        dragging_ = false;
        pressed_ = false;
        action_ = AfterCapture::None;  // picked for the region just dropped
        return relayout();
    }
    cancel();
}

void OverlayModel::on_wheel(std::int32_t delta) {
    if (!running()) return;
    const auto* step = std::find(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_);
    // A zoom that is not among the steps counts as index 2, that is 8, before the wheel moves it.
    // From 8 one step up gives 16, and further steps up stay at 16.
    std::ptrdiff_t index = step == std::end(kZoomSteps) ? 2 : step - std::begin(kZoomSteps);
    index =
        delta > 0 ? std::min<std::ptrdiff_t>(index + 1, 3) : std::max<std::ptrdiff_t>(index - 1, 0);
    zoom_ = kZoomSteps[index];
    relayout();
}

void OverlayModel::on_message_timer() {
    if (!running()) return;
    // Without the message current_hint falls back to the regular hint.
    message_.reset();
    relayout();
}

void OverlayModel::handle_key(std::uint32_t vk, KeyModifiers modifiers) {
    if (!running()) return;
    const std::int32_t step = modifiers.ctrl ? 10 : 1;
    // Letters are compared as characters because the Windows virtual-key codes of A to Z equal
    // their upper-case ASCII codes.
    switch (vk) {
        case hotkey::kVkEscape:
            // Like the right button, Escape first gives up a pending region and its action, and
            // cancels only when none is there.
            if (!pending_) return cancel();
            pending_.reset();
            action_ = AfterCapture::None;
            return relayout();
        case hotkey::kVkEnter:
        case hotkey::kVkSpace:
            return confirm();
        case 'P':
            return act(AfterCapture::Pin);
        case 'E':
            return act(AfterCapture::Edit);
        case 'T':
            return act(AfterCapture::Text);
        case 'A':
            return choose(OverlayChoice::all_monitors());
        case 'F':
            return choose(OverlayChoice::of_monitor(monitor_index_at(cursor_)));
        case 'W':
            // Asks candidate_at directly instead of reading hovered_, so the key also works while
            // window detection is off or a fixed size is shown. With no window under the cursor
            // nothing happens.
            if (auto window = candidate_at(cursor_)) choose(OverlayChoice::of_window(*window));
            return;
        case 'L':
            if (!input_.last_region) return;
            // The monitors may be arranged differently than when the region was taken: its visible
            // part is used, and a region wholly outside is ignored.
            if (auto visible = input_.last_region->intersect(input_.virtual_rect)) {
                choose(OverlayChoice::of_region(*visible));
            }
            return;
        case 'S':
            return next_fixed_size();
        case 'M':
            input_.settings.show_magnifier = !input_.settings.show_magnifier;
            return relayout();
        case 'X':
            input_.settings.show_crosshair = !input_.settings.show_crosshair;
            return relayout();
        case 'C':
            return copy_colour();
        case hotkey::kVkLeft:
            return arrow(-step, 0, modifiers.shift);
        case hotkey::kVkRight:
            return arrow(step, 0, modifiers.shift);
        case hotkey::kVkUp:
            return arrow(0, -step, modifiers.shift);
        case hotkey::kVkDown:
            return arrow(0, step, modifiers.shift);
        default:
            return;  // F4 of Alt+F4 included: the overlay stays open
    }
}

// During a drag the region is not there yet: the release takes it with the
// action, instead of a confirm that would take the monitor under the pointer.
void OverlayModel::act(AfterCapture action) {
    // Stored before confirm, so the action is in place when the choice is made. After a drag with
    // confirm_region set it stays with the pending region until that is confirmed or dropped.
    action_ = action;
    if (dragging_ && pressed_) return;
    confirm();
}

// Follows the order of shown_selection, so that the outlined area is the one taken; the whole
// monitor is the last resort.
void OverlayModel::confirm() {
    if (pending_) return choose(OverlayChoice::of_region(*pending_));
    if (auto rect = fixed_rect()) return choose(OverlayChoice::of_region(*rect));
    if (hovered_) return choose(OverlayChoice::of_window(*hovered_));
    choose(OverlayChoice::of_monitor(monitor_index_at(cursor_)));
}

void OverlayModel::copy_colour() {
    // Read from the frozen grab, not from the live screen, where the overlay itself would be in
    // the way. Outside the grab there is no colour and the key does nothing.
    const std::optional<std::uint32_t> rgb = colour_at(cursor_);
    if (!rgb) return;
    const std::string hex = colour_hex(*rgb);
    // The message claims a copy, so it appears only once the clipboard has accepted the text.
    if (!host_.put_text(hex)) return;
    message_ = replace_all(input_.settings.color_copied, "{hex}", hex);
    host_.start_message_timer(kMessageMs);
    relayout();
}

void OverlayModel::next_fixed_size() {
    const std::size_t count = input_.settings.fixed_sizes.size();
    // Steps through the sizes and then switches the mode off: with two sizes the key gives first,
    // second, off, first. An empty list leaves it off.
    if (count == 0 || (fixed_ && *fixed_ + 1 >= count)) {
        fixed_.reset();
    } else {
        // The box shows where the pointer is: moves made before the
        // overlay window was under it never came here as on_move.
        if (!fixed_) {
            if (const std::optional<Point> now = host_.cursor_position()) cursor_ = *now;
        }
        fixed_ = fixed_ ? *fixed_ + 1 : 0;
    }
    // A pending region takes precedence in shown_selection and would hide the fixed box.
    pending_.reset();
    relayout();
}

void OverlayModel::arrow(std::int32_t dx, std::int32_t dy, bool resize) {
    // Without a region the arrows move the real pointer. cursor_ is left alone here, as the move
    // comes back through on_move and is laid out there.
    if (!pending_) return host_.move_cursor({cursor_.x + dx, cursor_.y + dy});
    // A region that shows on some monitor keeps showing on one: the step is
    // cut short where the region would leave the last monitor it touches,
    // so it never ends up in an area no monitor displays.
    const bool anchored = on_a_monitor(*pending_);
    const std::int32_t steps = std::max(std::abs(dx), std::abs(dy));
    // Tries the full step first and then one pixel less each time. For dx -10 the division gives
    // the direction -1, so the offsets are -10, -9 and so on down to 0, which ends the loop in any
    // case. This works because the arrow keys change one axis at a time; the maximum with 1 avoids
    // a division by zero.
    for (std::int32_t taken = steps; taken >= 0; --taken) {
        const Rect next = stepped(*pending_, dx / std::max(steps, 1) * taken,
                                  dy / std::max(steps, 1) * taken, resize);
        if (!anchored || on_a_monitor(next) || taken == 0) {
            *pending_ = next;
            break;
        }
    }
    relayout();
}

Rect OverlayModel::stepped(Rect r, std::int32_t dx, std::int32_t dy, bool resize) const {
    const Rect& screen = input_.virtual_rect;
    // Resizing moves the right and bottom edges, between one pixel and the end of the virtual
    // screen. On a screen from 0 to 1920, a region at x 1900 with width 15 and dx 10 ends at width
    // 20, not 25.
    if (resize) {
        r.w = std::min(std::max(1, r.w + dx), screen.x + screen.w - r.x);
        r.h = std::min(std::max(1, r.h + dy), screen.y + screen.h - r.y);
    } else {
        // Moving keeps the size, and the position stops at the edge: the same region moved by 10
        // lands at x 1905, where its right side meets 1920.
        r.w = std::min(r.w, screen.w);
        r.h = std::min(r.h, screen.h);
        r.x = fit(std::int64_t{r.x} + dx, screen.x, std::int64_t{screen.x} + screen.w - r.w);
        r.y = fit(std::int64_t{r.y} + dy, screen.y, std::int64_t{screen.y} + screen.h - r.h);
    }
    return r;
}

bool OverlayModel::on_a_monitor(const Rect& r) const {
    return std::any_of(
        input_.monitors.begin(), input_.monitors.end(),
        [&](const screen::MonitorInfo& m) { return r.intersect(m.rect).has_value(); });
}

std::optional<Rect> OverlayModel::fixed_rect() const {
    if (!fixed_ || *fixed_ >= input_.settings.fixed_sizes.size()) return std::nullopt;
    const FixedSize size = input_.settings.fixed_sizes[*fixed_];
    // A configured size of 0 counts as 1. The 64-bit type holds every unsigned 32-bit size until
    // it is cut to the area below.
    const std::int64_t wanted_w = std::max<std::uint32_t>(size.width, 1);
    const std::int64_t wanted_h = std::max<std::uint32_t>(size.height, 1);
    // Inside the monitor under the pointer when the size fits there; the
    // virtual screen's bounding box may hold areas that no monitor shows.
    const screen::MonitorInfo* monitor = screen::monitor_at(input_.monitors, cursor_.x, cursor_.y);
    // Both sides must fit, or the box is placed in the whole virtual screen and may span monitors.
    const bool fits = monitor && wanted_w <= monitor->rect.w && wanted_h <= monitor->rect.h;
    const Rect& area = fits ? monitor->rect : input_.virtual_rect;
    const auto w = static_cast<std::int32_t>(std::min<std::int64_t>(wanted_w, area.w));
    const auto h = static_cast<std::int32_t>(std::min<std::int64_t>(wanted_h, area.h));
    // The cursor is the top-left corner until the box would leave the area. For 1280 by 720 on a
    // 1920 by 1080 monitor at (0, 0), a cursor at (1000, 100) puts the box at (640, 100).
    return Rect{fit(cursor_.x, area.x, std::int64_t{area.x} + area.w - w),
                fit(cursor_.y, area.y, std::int64_t{area.y} + area.h - h), w, h};
}

std::optional<std::uint32_t> OverlayModel::colour_at(Point at) const {
    // Converts to grab coordinates. With a virtual screen starting at x -1920, the pointer at
    // -1900 reads column 20.
    return input_.frozen.rgb_at(std::int64_t{at.x} - input_.virtual_rect.x,
                                std::int64_t{at.y} - input_.virtual_rect.y);
}

std::uint64_t OverlayModel::monitor_index_at(Point at) const {
    const screen::MonitorInfo* monitor = screen::monitor_at(input_.monitors, at.x, at.y);
    return monitor ? monitor->index : 0;
}

std::optional<std::size_t> OverlayModel::candidate_at(Point at) const {
    // The first match wins, so the order of the candidates decides between overlapping windows.
    // The index returned is also what of_window receives.
    for (std::size_t i = 0; i < input_.candidates.size(); ++i) {
        if (contains(input_.candidates[i], at)) return i;
    }
    return std::nullopt;
}

// Pending region, fixed box, drag, hovered window: the first one present is outlined, and its size
// goes into the label.
std::optional<Rect> OverlayModel::shown_selection() const {
    if (pending_) return pending_;
    if (auto rect = fixed_rect()) return rect;
    if (dragging_) return pressed_ ? std::optional<Rect>(drag_rect(press_, cursor_)) : std::nullopt;
    if (hovered_) return input_.candidates[*hovered_];
    return std::nullopt;
}

std::string OverlayModel::current_hint() const {
    // A message covers the other hints until its timer runs out.
    if (message_) return *message_;
    if (pending_) return input_.settings.hint_confirm;
    if (auto rect = fixed_rect()) {
        // Shows the size after fitting, which is smaller than the configured one when that exceeds
        // the screen.
        return replace_all(input_.settings.hint_fixed, "{size}", size_label(rect->w, rect->h));
    }
    return input_.settings.hint;
}

// The magnifier's strip holds "X {x}   Y {y}" 8 px in and "#RRGGBB  r,g,b"
// after the 10 px swatch, 24 px in; measured for their widest values once
// per DPI, so that the box does not change width under the moving pointer.
std::int32_t OverlayModel::readout_width() {
    // Relies on relayout having set dpi_ first; a new DPI is what triggers another measurement.
    if (readout_dpi_ == dpi_) return readout_width_;
    const Rect& screen = input_.virtual_rect;
    const std::string position = "X " + widest_coordinate(screen.x, screen.x + screen.w) + "   Y " +
                                 widest_coordinate(screen.y, screen.y + screen.h);
    std::int32_t colour = 0;
    // Letters and digits can differ in width, so a hex value of each kind is measured and the
    // wider one counts.
    for (const char* text : {"#DDDDDD  255,255,255", "#000000  255,255,255"}) {
        colour = std::max(colour, host_.measure(text, dpi_, FontWeight::Normal).w);
    }
    const std::int32_t first =
        scale_px(dpi_, 8) + host_.measure(position, dpi_, FontWeight::Normal).w;
    // The wider line decides, each with its own left offset, plus 8 scaled pixels on the right.
    readout_width_ = std::max(first, scale_px(dpi_, 24) + colour) + scale_px(dpi_, 8);
    readout_dpi_ = dpi_;
    return readout_width_;
}

void OverlayModel::relayout() {
    // Window detection rests while something else determines the selection. hovered_ must be
    // settled before shown_selection reads it below.
    const bool detect = input_.settings.detect_windows && !dragging_ && !pending_ && !fixed_;
    hovered_ = detect ? candidate_at(cursor_) : std::nullopt;

    const screen::MonitorInfo* monitor = screen::monitor_at(input_.monitors, cursor_.x, cursor_.y);
    const std::uint32_t previous_dpi = dpi_;
    // Set before the first measurement, since padded and readout_width both use it; the previous
    // value is kept for the margin. A point on no monitor counts as 96 DPI.
    dpi_ = monitor ? monitor->dpi : 96;
    const auto padded = [&](const std::string& text, FontWeight weight) {
        const BoxSize extent = host_.measure(text, dpi_, weight);
        return BoxSize{extent.w + scale_px(dpi_, 16), extent.h + scale_px(dpi_, 8)};
    };

    OverlayLayoutInput in;
    in.monitor = monitor ? monitor->rect : input_.virtual_rect;
    in.dpi = dpi_;
    in.cursor = cursor_;
    in.selection = shown_selection();
    if (in.selection) {
        size_text_ = size_label(in.selection->w, in.selection->h);
        in.label = padded(size_text_, FontWeight::Semibold);
    }
    hint_text_ = current_hint();
    // During a drag the hint and any message are hidden, so the box does not cover the area being
    // selected.
    if (!dragging_ && !hint_text_.empty()) in.hint = padded(hint_text_, FontWeight::Normal);
    in.magnifier = input_.settings.show_magnifier && !pending_;
    in.crosshair = input_.settings.show_crosshair && !dragging_ && !pending_;
    in.zoom = zoom_;
    if (in.magnifier) in.readout_width = readout_width();
    OverlayLayout next = place_overlay_boxes(in);

    // The old frame was drawn at the old monitor's thickness: a move onto a
    // monitor of lower DPI must still clear all of it.
    const std::int32_t margin = scale_px(std::max(previous_dpi, dpi_), 2) + 2;
    // The old areas are invalidated to erase them, the new ones to draw them. layout_ is replaced
    // last because the first loop still needs the old layout.
    for (const Rect& r : damage_rects(layout_, margin)) host_.invalidate(r);
    for (const Rect& r : damage_rects(next, margin)) host_.invalidate(r);
    layout_ = std::move(next);
}

}  // namespace mv_core::overlay
