#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/pin/maths.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/pin/command.h"
#include "mv-core/src/win/pin/shared.h"
#include "mv-core/src/win/screen.h"

// Pin windows: an image above all other windows inside a one-pixel frame.
// Everything here runs on the pin thread.
namespace mv_core::win::pin {

// The target of the pin thread's log lines.
inline constexpr std::string_view kLogTarget = "mv_core::win::pin";

inline constexpr wchar_t kClassName[] = L"MirvanePin";

// The state of one pin, owned by its window (the window's user data) and
// freed when the window is destroyed.
struct PinWindow {
    PinWindow(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
              std::shared_ptr<PinShared> shared, screen::ScreenBitmap bitmap, HDC mem_dc) noexcept;
    PinWindow(const PinWindow&) = delete;
    PinWindow& operator=(const PinWindow&) = delete;

    std::vector<std::uint8_t> pixels;  // as shown, kept for copying
    std::uint32_t width;
    std::uint32_t height;
    std::shared_ptr<PinShared> shared;
    screen::ScreenBitmap bitmap;  // declared before the DC and its selection,
    UniqueMemoryDc mem_dc;        // so it is deselected, then the DC deleted,
    SelectionScope selection;     // and only then the bitmap
    float scale = 1.0f;           // within 0.1 … 8.0
    bool locked = false;          // a locked pin cannot be dragged
    bool click_through = false;   // mouse input passes through
    bool active = false;
    std::uint8_t alpha = 255;
};

// Registers the window class once per process.
void register_class();

// Creates and shows the pin of a Show command, topmost and not activated,
// and adds it to the shared window list. InvalidImage when the buffer is
// not width × height × 4 bytes; the bitmap's error; or Other "pin window
// creation failed ({code})".
// `owner` (may be null) owns the window.
Status<> create_pin(PinCommand::Show show, std::shared_ptr<PinShared> shared, HWND owner);

LRESULT CALLBACK pin_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

// The pin of a window of this class, or null.
PinWindow* pin_of(HWND window) noexcept;

// Applies a zoom factor (clamped); with an anchor in screen pixels the image
// point under it stays in place, else the top-left corner does.
void set_zoom(PinWindow& pin, HWND window, float scale,
              std::optional<mv_core::pin::Position> anchor);

// Puts the pin's image on the clipboard as a bitmap and a PNG; a failure is
// logged as "pin copy: {}".
void copy_pin(const PinWindow& pin);

// Sets and applies the layered-window opacity.
void set_alpha(PinWindow& pin, HWND window, std::uint8_t alpha);

// Lets mouse input pass through the pin, at an alpha of at most 200, until
// release_click_through.
void make_click_through(PinWindow& pin, HWND window);

// Makes a click-through pin clickable again, at the alpha it has.
void release_click_through(HWND window);

}  // namespace mv_core::win::pin
