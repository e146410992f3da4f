/*
 * Turns a frame's window messages into page input events and hands them to one sink. `handle`
 * routes mouse, wheel, key, text and composition messages to their methods and returns a result,
 * or none when the caller should go on with the message. State is kept between messages: buttons
 * and keys whose press was seen, the last mouse point, a first surrogate half and whether a
 * composition is open. It lets releases and cancels match what the page was told before. A key and
 * the text it types come as separate messages and go out as separate events.
 */
#include "app/src/win/shell/frame_input.h"

#include <windows.h>

#include <imm.h>
#include <windowsx.h>

#include <string>

#include "app/src/shell/page_keys.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;

constexpr double kPixelsPerNotch = 100.0;
constexpr UINT kDontChangeKeyboardState = 0x4;  // ToUnicodeEx, Windows 10 1607 on

// GetKeyState answers as of the message being handled, so modifiers fit the event even when the
// queue lags behind; the top bit means down.
bool key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

int current_modifiers() {
    return sh::modifier_mask(key_down(VK_MENU), key_down(VK_CONTROL),
                             key_down(VK_LWIN) || key_down(VK_RWIN), key_down(VK_SHIFT));
}

// Mouse messages carry Shift and Ctrl; Alt and the Windows keys are read.
int mouse_modifiers(WPARAM wparam) {
    const WORD keys = GET_KEYSTATE_WPARAM(wparam);
    return sh::modifier_mask(key_down(VK_MENU), (keys & MK_CONTROL) != 0,
                             key_down(VK_LWIN) || key_down(VK_RWIN), (keys & MK_SHIFT) != 0);
}

// The flags describe the state after the event: a press includes its own button, a release no
// longer does.
int held_buttons(WPARAM wparam) {
    const WORD keys = GET_KEYSTATE_WPARAM(wparam);
    return ((keys & MK_LBUTTON) ? sh::kButtonsLeft : 0) |
           ((keys & MK_RBUTTON) ? sh::kButtonsRight : 0) |
           ((keys & MK_MBUTTON) ? sh::kButtonsMiddle : 0);
}

struct ButtonMessage {
    sh::PageMouseButton button = sh::PageMouseButton::None;
    int mask = 0;
    sh::MouseAction action = sh::MouseAction::Move;
    bool double_click = false;
};

// With CS_DBLCLKS the second press of a double click arrives as DBLCLK in place of DOWN, so it
// must count as a press too: DOWN, UP, DBLCLK, UP gives the page two full clicks.
std::optional<ButtonMessage> button_message(UINT msg) {
    using sh::MouseAction;
    using sh::PageMouseButton;
    switch (msg) {
        case WM_LBUTTONDOWN:
            return ButtonMessage{PageMouseButton::Left, sh::kButtonsLeft, MouseAction::Down, false};
        case WM_LBUTTONDBLCLK:
            return ButtonMessage{PageMouseButton::Left, sh::kButtonsLeft, MouseAction::Down, true};
        case WM_LBUTTONUP:
            return ButtonMessage{PageMouseButton::Left, sh::kButtonsLeft, MouseAction::Up, false};
        case WM_RBUTTONDOWN:
            return ButtonMessage{PageMouseButton::Right, sh::kButtonsRight, MouseAction::Down,
                                 false};
        case WM_RBUTTONDBLCLK:
            return ButtonMessage{PageMouseButton::Right, sh::kButtonsRight, MouseAction::Down,
                                 true};
        case WM_RBUTTONUP:
            return ButtonMessage{PageMouseButton::Right, sh::kButtonsRight, MouseAction::Up, false};
        case WM_MBUTTONDOWN:
            return ButtonMessage{PageMouseButton::Middle, sh::kButtonsMiddle, MouseAction::Down,
                                 false};
        case WM_MBUTTONDBLCLK:
            return ButtonMessage{PageMouseButton::Middle, sh::kButtonsMiddle, MouseAction::Down,
                                 true};
        case WM_MBUTTONUP:
            return ButtonMessage{PageMouseButton::Middle, sh::kButtonsMiddle, MouseAction::Up,
                                 false};
        default:
            return std::nullopt;
    }
}

// What the key types without Ctrl (AltGr, which Windows reports as
// Ctrl+Alt, stays), read without touching the dead-key state.
sh::KeyStroke stroke_of(WPARAM wparam, LPARAM lparam) {
    sh::KeyStroke stroke;
    stroke.virtual_key = static_cast<unsigned>(wparam);
    stroke.scan_code = static_cast<unsigned>((lparam >> 16) & 0xFF);
    stroke.extended = ((lparam >> 24) & 1) != 0;
    // The top bit of the mapped value marks a dead key, such as an accent that waits for its
    // letter; it has no character of its own yet.
    const UINT mapped = MapVirtualKeyW(stroke.virtual_key, MAPVK_VK_TO_CHAR);
    if (mapped & 0x80000000u) {
        stroke.dead = true;
        return stroke;
    }
    BYTE state[256] = {};
    if (!GetKeyboardState(state)) return stroke;
    // In the state array the top bit of a byte means down. Without AltGr, Ctrl and Alt are cleared
    // so that Ctrl+C yields the letter c rather than control character 3; with AltGr they must
    // stay, or its third-level characters would be lost.
    const bool alt_gr = (state[VK_CONTROL] & 0x80) && (state[VK_MENU] & 0x80);
    if (!alt_gr) {
        for (int vk : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU}) {
            state[vk] = 0;
        }
    }
    wchar_t typed[4] = {};
    // A count of 0 means no character and a negative one a dead key; both leave the stroke's
    // character unset, as do two units that form no surrogate pair.
    const int count = ToUnicodeEx(stroke.virtual_key, stroke.scan_code, state, typed, 4,
                                  kDontChangeKeyboardState, GetKeyboardLayout(0));
    if (count == 1) {
        stroke.character = typed[0];
    } else if (count == 2 && IS_HIGH_SURROGATE(typed[0]) && IS_LOW_SURROGATE(typed[1])) {
        // For example 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        stroke.character = 0x10000 + ((char32_t(typed[0]) - 0xD800) << 10) + (typed[1] - 0xDC00);
    }
    return stroke;
}

std::optional<std::string> clipboard_text() {
    // The scope must outlive the copy below: the handle belongs to the clipboard, so it is locked
    // and read here but not freed.
    auto scope = mv_core::win::clipboard::open();
    if (!scope) return std::nullopt;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text) return std::nullopt;
    // The block may be larger than its text, and need not end in a null.
    const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < units && text[length] != L'\0') ++length;
    std::string utf8 = mv_core::win::to_utf8(std::wstring_view(text, length));
    GlobalUnlock(data);
    return utf8;
}

std::wstring composition_string(HIMC context, DWORD which) {
    // The first call asks for the size in bytes, without a terminating null: 6 bytes make 3 units.
    // Zero is an empty string and a negative value an error; both return empty text.
    const LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
    if (bytes <= 0) return {};
    std::wstring text(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
    ImmGetCompositionStringW(context, which, text.data(), static_cast<DWORD>(bytes));
    return text;
}

}  // namespace

// Without a sink the event is dropped, while the state kept by the callers still moves on.
void FrameInput::send(const sh::PageInput& input) const {
    if (sink_) sink_(input);
}

std::optional<LRESULT> FrameInput::handle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM& lparam) {
    if (button_message(msg)) return mouse_button(hwnd, msg, wparam, lparam);
    switch (msg) {
        case WM_MOUSEMOVE:
            mouse_move(hwnd, wparam, lparam);
            return 0;
        case WM_MOUSELEAVE:
            mouse_leave();
            return 0;
        case WM_CAPTURECHANGED:
            // lparam names the window that gains the mouse; when it is this frame, the press goes
            // on and nothing is released.
            if (reinterpret_cast<HWND>(lparam) != hwnd) capture_lost();
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            wheel(hwnd, msg, wparam, lparam);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return key(msg, wparam, lparam);
        case WM_CHAR:
            character(wparam);
            return 0;
        case WM_SYSCHAR:
            // Alt+Space opens the system menu; other Alt letters would beep.
            if (wparam == L' ') return std::nullopt;
            return 0;
        case WM_UNICHAR:
            // UNICODE_NOCHAR is a sender's question whether the window takes WM_UNICHAR at all;
            // TRUE says yes.
            if (wparam == UNICODE_NOCHAR) return TRUE;
            return std::nullopt;
        // lparam is a reference, so the cleared flag is still cleared for whoever handles the
        // message next.
        case WM_IME_SETCONTEXT:
            // The page draws the composition itself.
            lparam &= ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW);
            return std::nullopt;
        case WM_IME_STARTCOMPOSITION:
            composing_ = true;
            return 0;
        case WM_IME_COMPOSITION:
            composition(hwnd, lparam);
            return 0;
        case WM_IME_ENDCOMPOSITION:
            end_composition();
            return 0;
        case WM_IME_CHAR:
            return 0;  // the result came with the composition already
        case WM_SETFOCUS:
            send(sh::FocusInput{true});
            return std::nullopt;
        case WM_KILLFOCUS:
            // The open composition is cancelled before the page hears that the focus is gone, so
            // the cancel reaches it while it still counts as focused.
            end_composition();
            send(sh::FocusInput{false});
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

LRESULT FrameInput::mouse_button(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Needs a message that `button_message` knows, as `handle` has checked; another one would
    // dereference an empty optional.
    const ButtonMessage what = *button_message(msg);
    last_ = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (what.action == sh::MouseAction::Down) {
        click_count_ = what.double_click ? 2 : 1;
        held_buttons_ |= what.mask;
        // Drags that leave the frame keep reaching the page.
        if (GetCapture() != hwnd) SetCapture(hwnd);
    } else {
        // The click count stays as the press set it, so the release of a double click reports 2 as
        // well.
        held_buttons_ &= ~what.mask;
    }
    send(sh::MouseInput{what.action, last_.x, last_.y, what.button, held_buttons(wparam),
                        click_count_, mouse_modifiers(wparam)});
    // With two buttons down, the first release keeps the capture and the last one gives it up.
    // This comes after the send and after the mask is cleared, so the WM_CAPTURECHANGED it causes
    // finds no button of this press to release again.
    if (what.action == sh::MouseAction::Up && held_buttons(wparam) == 0 && GetCapture() == hwnd) {
        ReleaseCapture();
    }
    return 0;
}

void FrameInput::mouse_move(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    // Windows reports a leave once per request, so tracking is asked for again on the first move
    // after each leave. A failed request leaves the flag false and the next move retries.
    if (!tracking_leave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        tracking_leave_ = TrackMouseEvent(&track) != FALSE;
    }
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Windows repeats a move when nothing moved (a window shown under it).
    if (at.x == last_.x && at.y == last_.y && held_buttons_ == held_buttons(wparam)) return;
    last_ = at;
    send(sh::MouseInput{sh::MouseAction::Move, at.x, at.y, sh::PageMouseButton::None,
                        held_buttons(wparam), 0, mouse_modifiers(wparam)});
}

void FrameInput::mouse_leave() {
    tracking_leave_ = false;
    // Forgetting the last point lets the mouse come back at the very spot it left from and still
    // count as a move.
    last_ = POINT{-1, -1};
    if (held_buttons_ != 0) return;  // captured: the page still follows the drag
    send(sh::MouseInput{sh::MouseAction::Leave, -1, -1, sh::PageMouseButton::None, 0, 0,
                        current_modifiers()});
}

// Another window took the mouse during a press (a window move the page
// asked for, a menu): the page gets its releases, as it would at the end.
void FrameInput::capture_lost() {
    const struct {
        int mask;
        sh::PageMouseButton button;
    } buttons[] = {{sh::kButtonsLeft, sh::PageMouseButton::Left},
                   {sh::kButtonsRight, sh::PageMouseButton::Right},
                   {sh::kButtonsMiddle, sh::PageMouseButton::Middle}};
    for (const auto& held : buttons) {
        if (!(held_buttons_ & held.mask)) continue;
        // The bit is cleared before the send, so each release reports the buttons still down: with
        // left and right held, the left release carries the right mask and the right release
        // carries 0.
        held_buttons_ &= ~held.mask;
        send(sh::MouseInput{sh::MouseAction::Up, last_.x, last_.y, held.button, held_buttons_,
                            click_count_, current_modifiers()});
    }
}

void FrameInput::wheel(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};  // screen coordinates
    // Unlike the other mouse messages, the wheel ones give screen coordinates, while the page
    // expects those of the client area.
    ScreenToClient(hwnd, &at);
    // A notch is a delta of 120, and fine wheels and touchpads send less. The fraction is kept: a
    // delta of 30 is 0.25 notches and scrolls 25 pixels.
    const double notches = GET_WHEEL_DELTA_WPARAM(wparam) / double(WHEEL_DELTA);
    sh::WheelInput input{at.x, at.y, 0, 0, mouse_modifiers(wparam)};
    // Up the wheel is a positive delta, which scrolls up; right is right.
    if (msg == WM_MOUSEWHEEL) {
        input.delta_y = -notches * kPixelsPerNotch;
    } else {
        input.delta_x = notches * kPixelsPerNotch;
    }
    send(input);
}

std::optional<LRESULT> FrameInput::key(UINT msg, WPARAM wparam, LPARAM lparam) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    const bool system = msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
    const auto virtual_key = static_cast<unsigned>(wparam);
    const int modifiers = current_modifiers();
    // The Alt test matters because F10 and keys pressed without a focus window also come as system
    // keys. This returns before the press is recorded, so the matching release is not sent to the
    // page either.
    if (system && down && (virtual_key == VK_F4 || virtual_key == VK_SPACE) &&
        (modifiers & sh::kModifierAlt)) {
        return std::nullopt;  // closes the frame, opens its system menu
    }
    // The page did not see the press of a clipboard shortcut, so it must not see the release. Zero
    // is no virtual key and stands for none.
    if (!down && swallowed_key_ == virtual_key) {
        swallowed_key_ = 0;
        return 0;
    }
    if (down && !system) {
        // Holding the keys down repeats the shortcut, since repeats are presses too. A paste with
        // no text on the clipboard sends nothing, yet the key is still taken.
        const sh::ClipboardShortcut shortcut = sh::clipboard_shortcut(virtual_key, modifiers);
        if (shortcut != sh::ClipboardShortcut::None) {
            swallowed_key_ = virtual_key;
            if (shortcut == sh::ClipboardShortcut::Copy) {
                send(sh::ClipboardInput{sh::ClipboardAction::Copy});
            } else if (shortcut == sh::ClipboardShortcut::Cut) {
                send(sh::ClipboardInput{sh::ClipboardAction::Cut});
            } else if (auto text = clipboard_text(); text && !text->empty()) {
                send(sh::PasteInput{std::move(*text)});
            }
            return 0;
        }
    }
    // A release whose press went elsewhere (a hot key took it) stays here.
    const std::size_t slot = virtual_key & 0xFF;
    if (!down && !pressed_[slot]) return 0;
    // Recorded for presses and releases alike, so a second release without a new press stops at
    // the test above.
    pressed_[slot] = down;
    const sh::DomKey dom = sh::dom_key(stroke_of(wparam, lparam));
    sh::KeyInput input;
    input.action = down ? sh::KeyAction::Down : sh::KeyAction::Up;
    input.key = dom.key;
    input.code = dom.code;
    input.key_code = static_cast<int>(virtual_key);
    input.modifiers = modifiers;
    // Bit 30 tells that the key was down before this message, which on a press means auto-repeat.
    input.repeat = down && ((lparam >> 30) & 1) != 0;
    input.location = dom.location;
    send(input);
    // Returning here keeps a lone Alt or F10 from entering the menu mode.
    return 0;
}

void FrameInput::character(WPARAM wparam) {
    const auto unit = static_cast<wchar_t>(wparam);
    // Characters beyond 0xFFFF come as two WM_CHAR messages; the first half waits here and nothing
    // is sent until the second arrives.
    if (IS_HIGH_SURROGATE(unit)) {
        high_surrogate_ = unit;
        return;
    }
    char32_t code_point = unit;
    if (IS_LOW_SURROGATE(unit)) {
        // A second half without a first is no character and is dropped.
        if (!high_surrogate_) return;
        code_point = 0x10000 + ((char32_t(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Cleared after any complete unit, so a first half followed by an ordinary character is
    // forgotten and cannot pair with a later second half.
    high_surrogate_ = 0;
    // Ctrl+letters type control characters, Backspace and Escape too: the
    // page has their keys already. Ctrl+Backspace types DEL.
    if ((code_point < 0x20 && code_point != U'\r' && code_point != U'\t') || code_point == 0x7F) {
        return;
    }
    send(sh::CharInput{sh::utf8_of(code_point), current_modifiers()});
}

void FrameInput::composition(HWND hwnd, LPARAM lparam) {
    const HIMC context = ImmGetContext(hwnd);
    if (!context) return;
    // One message may carry both a result and the next composition, so the commit goes first. It
    // also clears the flag: an empty composition string alongside the result then sends no cancel
    // for text just committed.
    if (lparam & GCS_RESULTSTR) {
        const std::wstring result = composition_string(context, GCS_RESULTSTR);
        send(sh::ImeInput{sh::ImeAction::Commit, mv_core::win::to_utf8(result), 0, 0});
        composing_ = false;
    }
    if (lparam & GCS_COMPSTR) {
        const std::wstring text = composition_string(context, GCS_COMPSTR);
        if (!text.empty()) {
            LONG cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
            // The position counts UTF-16 units, not bytes of the UTF-8 text sent. An error or a
            // value past the end puts the caret at the end; both ends of the range are the same,
            // so nothing is selected.
            if (cursor < 0 || cursor > static_cast<LONG>(text.size())) {
                cursor = static_cast<LONG>(text.size());
            }
            composing_ = true;
            send(sh::ImeInput{sh::ImeAction::Compose, mv_core::win::to_utf8(text),
                              static_cast<int>(cursor), static_cast<int>(cursor)});
        } else if (composing_) {
            composing_ = false;
            send(sh::ImeInput{sh::ImeAction::Cancel, {}, 0, 0});
        }
    }
    ImmReleaseContext(hwnd, context);
}

void FrameInput::end_composition() {
    // After a commit the flag is already false, so the end message that follows sends nothing; a
    // composition given up without a result is cancelled once.
    if (!composing_) return;
    composing_ = false;
    send(sh::ImeInput{sh::ImeAction::Cancel, {}, 0, 0});
}

}  // namespace mirvane_lib::win::shell
