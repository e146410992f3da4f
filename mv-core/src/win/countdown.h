#pragma once

// The countdown before a delayed capture and the status bubble of longer
// operations: one window class, MirvaneCountdown, for both. The windows never
// take the focus, let clicks through and are kept out of screen captures.
// Each window belongs to the thread that made it, which must keep
// dispatching its messages (the countdown runs its own loop).

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::win::countdown {

// One per window, owned by its creator; the window procedure reaches it
// through the window's user data, on the window's thread only.
struct CountdownState {
    std::string label;  // under the number; may be empty
    std::chrono::steady_clock::time_point deadline;
    std::uint32_t number = 0;  // seconds left, or the bubble owner's count
    std::uint32_t dpi = 96;    // of the monitor the window stands on
    bool cancelled = false;    // Esc was pressed
    bool done = false;         // the countdown's loop may end
};

// Shows `seconds` counting down in the corner of `area` and blocks until the
// time is up (true) or Esc is pressed (false). 0 seconds returns true at
// once. A WM_QUIT taken by the loop ends it early (true) and is posted again
// for the thread's own loop. Other thread messages arriving meanwhile are
// discarded.
bool run_countdown(std::uint32_t seconds, const Rect& area, std::uint32_t dpi,
                   const std::string& label);

// A status bubble: a number and a label, shown without blocking. Move-only;
// destroying it destroys the window before its state. Use it on the thread
// that made it.
class Bubble {
public:
    Bubble(UniqueWindow window, std::unique_ptr<CountdownState> state) noexcept
        : state_(std::move(state)), window_(std::move(window)) {}
    Bubble(Bubble&&) noexcept = default;
    // Assigning would free the old state while its window still lives.
    Bubble& operator=(Bubble&&) = delete;

    HWND window() const noexcept { return window_.get(); }
    const CountdownState& state() const noexcept { return *state_; }

    // Shows `number` and paints it before returning.
    void show_number(std::uint32_t number);

private:
    std::unique_ptr<CountdownState> state_;
    UniqueWindow window_;  // after the state: it goes first
};

// None when the window could not be made; the caller then goes on without it.
std::optional<Bubble> show_bubble(const Rect& area, std::uint32_t dpi, std::uint32_t number,
                                  const std::string& label);

// Takes the window's pending WM_PAINT messages off the queue and dispatches
// them, so it is painted now even where no message loop runs.
void dispatch_paint(HWND window);

LRESULT CALLBACK countdown_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

// Registers MirvaneCountdown, once per process; later calls do nothing.
void register_class();

}  // namespace mv_core::win::countdown
