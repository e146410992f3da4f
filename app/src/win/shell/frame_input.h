#pragma once

#include <windows.h>

#include <bitset>
#include <functional>
#include <optional>

#include "app/src/shell/page_input.h"

namespace mirvane_lib::win::shell {

// Turns a frame's mouse, wheel, key, character, IME and focus messages into
// its page's input, in order, and carries out the clipboard shortcuts
// against the system clipboard. Alt+F4, Alt+Space and the system's own keys
// keep their usual meaning. Main thread.
class FrameInput {
public:
    using Sink = std::function<void(const mirvane_lib::shell::PageInput&)>;
    explicit FrameInput(Sink sink) : sink_(std::move(sink)) {}

    // The message's result when it was the page's; nothing when the frame
    // handles it as usual (its window procedure, then DefWindowProcW). An
    // IME context message comes back with its lparam changed.
    std::optional<LRESULT> handle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM& lparam);

private:
    LRESULT mouse_button(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void mouse_move(HWND hwnd, WPARAM wparam, LPARAM lparam);
    void mouse_leave();
    void capture_lost();
    void wheel(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    std::optional<LRESULT> key(UINT msg, WPARAM wparam, LPARAM lparam);
    void character(WPARAM wparam);
    void composition(HWND hwnd, LPARAM lparam);
    void end_composition();
    void send(const mirvane_lib::shell::PageInput& input) const;

    Sink sink_;
    bool tracking_leave_ = false;
    int held_buttons_ = 0;  // PageButtons pressed inside the frame
    int click_count_ = 0;
    POINT last_{0, 0};
    wchar_t high_surrogate_ = 0;
    bool composing_ = false;
    unsigned swallowed_key_ = 0;  // a shortcut's key, whose release stays here
    std::bitset<256> pressed_;    // keys whose press reached the page
};

}  // namespace mirvane_lib::win::shell
