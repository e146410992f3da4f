#pragma once

#include <string>
#include <variant>

namespace mirvane_lib::shell {

// The input a frame passes on to its page, in the frame's physical client
// pixels. Modifier masks are `PageModifier` bits.
enum PageModifier : int {
    kModifierAlt = 1,
    kModifierCtrl = 2,
    kModifierMeta = 4,
    kModifierShift = 8
};

enum class MouseAction { Move, Down, Up, Leave };
enum class PageMouseButton { None, Left, Middle, Right };
// Held buttons, as a mask.
enum PageButtons : int { kButtonsLeft = 1, kButtonsRight = 2, kButtonsMiddle = 4 };

struct MouseInput {
    MouseAction action = MouseAction::Move;
    int x = 0;
    int y = 0;
    PageMouseButton button = PageMouseButton::None;
    int buttons = 0;
    int click_count = 0;
    int modifiers = 0;
};

// Deltas in CSS pixels; a positive delta_y scrolls down.
struct WheelInput {
    int x = 0;
    int y = 0;
    double delta_x = 0;
    double delta_y = 0;
    int modifiers = 0;
};

enum class KeyAction { Down, Up };

struct KeyInput {
    KeyAction action = KeyAction::Down;
    std::string key;   // the DOM key value
    std::string code;  // the DOM code value
    int key_code = 0;  // the Windows virtual-key code
    int modifiers = 0;
    bool repeat = false;
    int location = 0;
};

// One whole character (UTF-8) that a key typed.
struct CharInput {
    std::string text;
    int modifiers = 0;
};

enum class ImeAction { Compose, Commit, Cancel };

struct ImeInput {
    ImeAction action = ImeAction::Cancel;
    std::string text;
    int selection_start = 0;  // in UTF-16 units of `text`, for Compose
    int selection_end = 0;
};

struct PasteInput {
    std::string text;
};

enum class ClipboardAction { Copy, Cut };

struct ClipboardInput {
    ClipboardAction action = ClipboardAction::Copy;
};

struct FocusInput {
    bool focused = false;
};

using PageInput = std::variant<MouseInput, WheelInput, KeyInput, CharInput, ImeInput, PasteInput,
                               ClipboardInput, FocusInput>;

}  // namespace mirvane_lib::shell
