#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/src/shell/page_view.h"
#include "app/src/shell/shell.h"
#include "app/src/win/shell/frame_input.h"
#include "app/src/win/shell/page_surface.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

class Frames;

// One page-window frame: a real top-level window whose client area shows
// the page. With a viewer that draws pages off-screen, the frame paints the
// page's pictures itself, passes its input on, shows the page's cursor and
// stays hidden until the first picture is there (at most a second). Lives
// and dies on the main thread; a page that reloads or loses its connection
// leaves the frame as it is.
class Frame {
public:
    Frame(Frames& owner, mirvane_lib::shell::FrameOptions options);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    const std::string& label() const noexcept { return options_.label; }
    HWND hwnd() const noexcept { return window_.get(); }
    bool allows_navigation(const std::string& address) const;

    mv_core::Status<> unminimize();
    mv_core::Status<> show();
    mv_core::Status<> hide();
    mv_core::Status<> focus();
    // Without a close request. The frame object is gone when it returns.
    mv_core::Status<> destroy();
    // Hidden and kept for `renew` (only a frame that draws its page).
    mv_core::Status<> park();
    bool is_parked() const noexcept { return parked_; }
    mv_core::Status<> renew(const std::string& address);
    mv_core::Result<bool> is_visible();
    mv_core::Result<bool> is_minimized();
    mv_core::Result<mirvane_lib::shell::PhysicalSize> inner_size();
    mv_core::Result<mirvane_lib::shell::PhysicalPosition> outer_position();
    mv_core::Status<> set_inner_size(mirvane_lib::shell::PhysicalSize size);
    mv_core::Status<> set_outer_position(mirvane_lib::shell::PhysicalPosition position);
    mv_core::Result<std::uintptr_t> native_handle();
    mv_core::Status<> set_taskbar_button(bool shown);
    mv_core::Status<> set_always_on_top(bool on_top);
    mv_core::Status<> set_theme(mirvane_lib::shell::Theme theme);
    mv_core::Status<> start_dragging();
    mv_core::Status<> toggle_maximize();
    mv_core::Status<> set_drag_regions(mirvane_lib::shell::DragRegions regions);

    mirvane_lib::shell::Theme theme() const noexcept { return options_.theme; }

    // Asks as the user's close button does.
    void request_close();

    // The page's newest picture and cursor, from the viewer.
    void show_page_frame(const mv_core::image::Image& frame);
    void set_page_cursor(mirvane_lib::shell::SystemCursor cursor);

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

private:
    friend class Frames;
    mv_core::Status<> create(HWND hidden_owner, HICON icon);
    // Shows a new frame as asked, or keeps the show until its first picture.
    void show_at_start();
    LRESULT handle(HWND self, UINT msg, WPARAM wparam, LPARAM lparam);
    // The messages of a frame that draws its page; none when the rest of
    // `handle` should see the message.
    std::optional<LRESULT> handle_drawn(HWND self, UINT msg, WPARAM wparam, LPARAM lparam);
    void report_bounds();
    void report_visibility(mirvane_lib::shell::Visibility visibility);
    void apply_theme();
    // Whether the frame follows the dark look: the page's theme, or the
    // system's when the page follows it.
    bool dark() const;
    COLORREF background() const;
    void paint();
    bool set_cursor();
    // Keeps a show back until the first picture: false when it must wait.
    bool let_show(WINDOWPOS& pos);
    void hold_show(int show_command);
    void reveal();

    Frames& owner_;
    mirvane_lib::shell::FrameOptions options_;
    mv_core::win::UniqueWindow window_;
    const bool draws_;  // the view draws into the frame
    bool opened_ = false;
    std::optional<mirvane_lib::shell::Visibility> reported_;
    std::optional<mirvane_lib::shell::ViewBounds> reported_bounds_;
    PageSurface surface_;
    FrameInput input_;
    HCURSOR cursor_;
    bool awaiting_picture_;
    std::optional<int> held_show_;  // ShowWindow command of a show kept back
    bool parked_ = false;
    // Where the page asked to be moved by, when the frame draws it.
    mirvane_lib::shell::DragRegions drag_regions_;
};

}  // namespace mirvane_lib::win::shell
