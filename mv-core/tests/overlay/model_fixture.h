// The overlay model with a host that records what the model asks of its
// window, over two monitors of different DPI.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/geometry/dpi_scale.h"
#include "mv-core/src/overlay/model.h"

namespace mv_core::overlay::test {

constexpr const char* kHint = "Drag: region   Esc: cancel";
constexpr const char* kHintConfirm = "Arrows: move   Enter: capture";
// The model puts the preset's size in place of {size}, for example "800 × 600"; the other two
// hints are shown as they are.
constexpr const char* kHintFixed = "{size}   Click: capture   S: next size";

// Records what the model asks of its window.
class FakeHost : public OverlayHost {
public:
    // Counts bytes, not characters, so the width depends on no font: kHint has 26 bytes and is 182
    // pixels wide at 7 each. A "×" counts as two. The height is 13 at 96 DPI and 20 at 144.
    BoxSize measure(const std::string& text, std::uint32_t dpi, FontWeight) override {
        return {static_cast<std::int32_t>(text.size()) * char_width, geometry::scale_px(dpi, 13)};
    }
    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void move_cursor(Point to) override { cursor_moves.push_back(to); }
    std::optional<Point> cursor_position() override { return pointer; }
    // A failed write leaves `clipboard` unchanged, so the list holds only texts that were
    // accepted.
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

// The index counts from 0 but the name from 1, and only index 0 gets the final flag. Both areas of
// the monitor are set to the same rectangle.
inline screen::MonitorInfo monitor(std::uint64_t index, Rect rect, std::uint32_t dpi) {
    return {"\\\\.\\DISPLAY" + std::to_string(index + 1), index, rect, rect, dpi, index == 0};
}

// A 1920 × 1080 monitor at 96 DPI beside one of 1920 × 1080 at 144 DPI.
class OverlayModelTest : public ::testing::Test {
protected:
    // Four bytes for each pixel of the two monitors side by side, all 0x40, so the picture is an
    // even grey until set_pixel changes it.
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
        // Points into pixels_ with 3840 × 4 bytes a row. Pixels may be changed in place, but
        // resizing the vector would leave this pointer dangling.
        input_.frozen = {pixels_.data(), 3840 * 4, 3840, 1080};
        input_.cursor = {500, 500};
    }

    // Builds a new model from input_ as it is now, so a test changes input_ first and may call
    // this once per case. What host_ has recorded is kept from one call to the next.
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
        // The point must lie within 3840 × 1080. Bytes are in the order blue, green, red, and the
        // fourth is left alone.
        std::uint8_t* p = &pixels_[(static_cast<std::size_t>(at.y) * 3840 + at.x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }

    std::vector<std::uint8_t> pixels_;
    OverlayInput input_;
    FakeHost host_;
    // Declared last so that it is destroyed first, before the host and the pixels it was built on.
    std::optional<OverlayModel> model_;
};

using Choice = OverlayChoice;
}  // namespace mv_core::overlay::test
