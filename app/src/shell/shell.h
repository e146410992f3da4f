#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/src/shell/drag_regions.h"
#include "app/src/shell/identity.h"
#include "app/src/shell/placement.h"
#include "app/src/shell/tray_menu.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::shell {

enum class Theme : std::uint8_t { System, Light, Dark };

// How a page-window frame is made. Sizes are in logical pixels (96 an inch)
// and follow the monitor's DPI.
struct FrameOptions {
    std::string label;    // "main", "editor", "preview"
    std::string address;  // the page: "index.html#general"
    std::string title;
    std::optional<LogicalSize> inner_size;  // none: 0 x 0 until set
    std::optional<LogicalSize> min_inner_size;
    bool centred = false;  // on the primary monitor's work area
    bool resizable = true;
    std::optional<bool> maximised;
    bool decorations = true;
    bool shadow = false;  // for a frame without decorations
    bool visible = true;
    // With `visible` false: parked once its page has sent its first
    // picture, to come back through `renew` as a closed frame that was
    // parked does; a page prepared before anyone asks for the window.
    bool parked = false;
    bool focused = true;
    bool always_on_top = false;
    bool taskbar_button = true;
    Theme theme = Theme::System;
    bool excluded_from_capture = false;
    // Asked before each navigation a page starts; false blocks it.
    std::function<bool(const std::string& address)> navigation_filter;
};

enum class FrameEventKind : std::uint8_t { CloseRequested, Destroyed, Focused, Blurred };

struct FrameEvent {
    std::string label;
    FrameEventKind kind = FrameEventKind::Focused;
};

// The answer to a close request: Close destroys the frame.
enum class CloseDecision : std::uint8_t { Close, Keep };

enum class FrameShow : std::uint8_t { Created, Existing };

enum class MouseButton : std::uint8_t { Left, Right, Middle };
enum class ButtonState : std::uint8_t { Down, Up };
enum class TrayEventKind : std::uint8_t { Click, DoubleClick, Enter, Move, Leave };

struct TrayEvent {
    std::string id;  // the icon's
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
    PhysicalPosition position;
};

struct TrayOptions {
    std::string id;
    std::string tooltip;
    TrayMenu menu;
    bool menu_on_left_click = false;
    IconImage icon;  // empty: the identity's icon, else the system's
    std::function<void(const std::string& entry_id)> on_menu;  // main thread
    std::function<void(const TrayEvent&)> on_event;            // main thread
};

// The native shell as its callers see it: frames by label, tray icons by
// id, and exit requests. Every operation may be called from any thread; off
// the main thread it is carried over to it and waits for the answer. A
// label or id that names nothing is an error.
class Shell {
public:
    virtual ~Shell() = default;

    // Queues `task` for the main thread; false when it will never run.
    virtual bool run_on_main(std::function<void()> task) = 0;

    // Creates the frame, or, when one with that label exists, runs
    // `when_existing` instead; both on the main thread, one label at a time.
    virtual mv_core::Result<FrameShow> show_or_create(const FrameOptions& options,
                                                      std::function<void()> when_existing) = 0;
    virtual bool has_frame(const std::string& label) = 0;
    virtual mv_core::Status<> unminimize(const std::string& label) = 0;
    virtual mv_core::Status<> show(const std::string& label) = 0;
    virtual mv_core::Status<> hide(const std::string& label) = 0;
    virtual mv_core::Status<> focus(const std::string& label) = 0;
    // Destroys the frame without a close request.
    virtual mv_core::Status<> destroy(const std::string& label) = 0;
    // Hides the frame and keeps it with its page, to come back through
    // `renew`; an error where the page cannot be kept (its view does not
    // draw inside the frame) or the frame does not exist.
    virtual mv_core::Status<> park(const std::string& /*label*/) {
        return mv_core::Error::other("this shell keeps no hidden pages");
    }
    virtual bool is_parked(const std::string& /*label*/) { return false; }
    // Takes a parked frame back into use for `address`: its picture is
    // dropped, its next show waits for a picture of the page's new content,
    // and the view is told what the page now shows (the page itself learns
    // it from its own event). An error for a frame that is not parked.
    virtual mv_core::Status<> renew(const std::string& /*label*/, const std::string& /*address*/) {
        return mv_core::Error::other("this shell keeps no hidden pages");
    }
    virtual mv_core::Result<bool> is_visible(const std::string& label) = 0;
    virtual mv_core::Result<bool> is_minimized(const std::string& label) = 0;
    virtual mv_core::Result<PhysicalSize> inner_size(const std::string& label) = 0;
    virtual mv_core::Result<PhysicalPosition> outer_position(const std::string& label) = 0;
    virtual mv_core::Status<> set_inner_size(const std::string& label, PhysicalSize size) = 0;
    virtual mv_core::Status<> set_outer_position(const std::string& label,
                                                 PhysicalPosition position) = 0;
    // The HWND as a number.
    virtual mv_core::Result<std::uintptr_t> native_handle(const std::string& label) = 0;
    virtual mv_core::Status<> set_taskbar_button(const std::string& label, bool shown) = 0;
    virtual mv_core::Status<> set_always_on_top(const std::string& label, bool on_top) = 0;
    virtual mv_core::Status<> set_theme(const std::string& label, Theme theme) = 0;
    // What the pages ask of their own frame.
    virtual mv_core::Status<> start_dragging(const std::string& label) = 0;
    virtual mv_core::Status<> toggle_maximize(const std::string& label) = 0;
    // Where the page's frame moves and maximises as by its title bar.
    virtual mv_core::Status<> set_drag_regions(const std::string& label, DragRegions regions) = 0;

    virtual mv_core::Status<> create_tray(TrayOptions options) = 0;
    virtual bool has_tray(const std::string& id) = 0;
    virtual mv_core::Status<> set_tray_menu(const std::string& id, TrayMenu menu) = 0;
    virtual mv_core::Status<> set_tray_tooltip(const std::string& id, const std::string& text) = 0;

    // Asks the loop to end: with a code from the program, without one when
    // the last frame closed. The exit handler may refuse either.
    virtual void request_exit(std::optional<int> code) = 0;
    void exit(int code) { request_exit(code); }
};

// The poster a page host takes: queues a task for the main thread.
using MainThreadPoster = std::function<bool(std::function<void()>)>;
inline MainThreadPoster main_thread_poster(Shell& shell) {
    return [&shell](std::function<void()> task) { return shell.run_on_main(std::move(task)); };
}

}  // namespace mirvane_lib::shell
