#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::test {

// Colours as 0xRRGGBB, the way a grabbed pixel's first three bytes read as
// a little-endian number.
struct Quadrants {
    std::uint32_t top_left = 0xFF0000;
    std::uint32_t top_right = 0x00FF00;
    std::uint32_t bottom_left = 0x0000FF;
    std::uint32_t bottom_right = 0x123456;
};

// A real top-level popup window painted in four solid quadrants, shown
// topmost at `rect` and painted before the constructor returns. Lives and
// dies on the creating thread.
class PaintedWindow {
public:
    PaintedWindow(const Rect& rect, Quadrants colours = {}, DWORD ex_style = WS_EX_TOPMOST,
                  const std::wstring& title = L"painted");
    PaintedWindow(PaintedWindow&&) = delete;  // the window points at colours_
    PaintedWindow& operator=(PaintedWindow&&) = delete;
    HWND get() const noexcept { return window_.get(); }
    const Quadrants& colours() const noexcept { return colours_; }

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;
    Quadrants colours_;
    win::UniqueWindow window_;
};

inline constexpr wchar_t kPaintedWindowClass[] = L"MirvaneTestPainted";

}  // namespace mv_core::test
