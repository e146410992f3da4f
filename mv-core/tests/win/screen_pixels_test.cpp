// Proves the Windows test path end to end: a real window painted in known
// colours, read back from the screen with BitBlt into a DIB section.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "mv-core/src/win/handle.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win {
namespace {

LRESULT CALLBACK paint_halves(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the window's update region; without it Windows would keep
        // sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        RECT left = client, right = client;
        // FillRect leaves out the right edge, so sharing the value 50 gives columns 0 to 49 to red
        // and 50 to 99 to blue, with no gap or overlap.
        left.right = client.right / 2;
        right.left = client.right / 2;
        UniqueBrush red(CreateSolidBrush(RGB(255, 0, 0)));
        UniqueBrush blue(CreateSolidBrush(RGB(0, 0, 255)));
        FillRect(dc, &left, red.get());
        FillRect(dc, &right, blue.get());
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(ScreenPixels, GrabOfAPaintedWindowGivesItsColours) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = paint_halves;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneTestHalves";
    RegisterClassW(&wc);
    // Topmost keeps ordinary windows from covering it, and a bare popup has no border, so the
    // client area is the full 100 × 60 at (200, 150).
    UniqueWindow window(CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"halves",
                                        WS_POPUP | WS_VISIBLE, 200, 150, 100, 60, nullptr, nullptr,
                                        wc.hInstance, nullptr));
    ASSERT_TRUE(window);
    UpdateWindow(window.get());
    // Lets the painted window reach the screen, and handles further paint messages, before the
    // copy.
    test_support::win::pump_messages_for(500);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -60;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    WindowDc screen(nullptr);
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap);
    {
        SelectionScope select(memory.get(), bitmap.get());
        // CAPTUREBLT makes the copy include layered windows as well.
        ASSERT_TRUE(
            BitBlt(memory.get(), 0, 0, 100, 60, screen.get(), 200, 150, SRCCOPY | CAPTUREBLT));
    }
    // GDI may batch its calls, so the copy has to be flushed before the section's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);  // BGRx: red in the third byte
    // Pixels are indexed as y × 100 + x: this is the last red column of the bottom row. The mask
    // drops the unused fourth byte.
    EXPECT_EQ(pixels[59 * 100 + 49] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[50] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[59 * 100 + 99] & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
}  // namespace mv_core::win
