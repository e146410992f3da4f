/*
 * Creates a real popup window and paints its client area in four solid colours. The constructor
 * stores the address of its own colours in the window's user data, shows the window and pumps
 * messages for a while; the window procedure reads that address whenever it paints. The object
 * must therefore stay where it is while its window lives.
 */
#include "mv-core/tests/win/test_window.h"

#include <windows.h>

#include "test-support/src/win/input_helper.h"

namespace mv_core::test {

namespace {

// COLORREF keeps red in the lowest byte, so the order turns round: 0x123456 becomes 0x00563412.
COLORREF to_colorref(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void fill(HDC dc, RECT area, std::uint32_t rgb) {
    win::UniqueBrush brush(CreateSolidBrush(to_colorref(rgb)));
    FillRect(dc, &area, brush.get());
}

}  // namespace

PaintedWindow::PaintedWindow(const Rect& rect, Quadrants colours, DWORD ex_style,
                             const std::wstring& title)
    : colours_(colours) {
    // The static initialiser runs once per process; registering the same class name again would
    // fail.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPaintedWindowClass;
        return RegisterClassW(&wc);
    }();
    (void)atom;
    window_.reset(CreateWindowExW(ex_style, kPaintedWindowClass, title.c_str(), WS_POPUP, rect.x,
                                  rect.y, rect.w, rect.h, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), &colours_));
    if (!window_) return;
    // Must precede ShowWindow: a paint without this pointer would draw no quadrants.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&colours_));
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window_.get());
    test_support::win::pump_messages_for(300);
}

LRESULT CALLBACK PaintedWindow::proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const auto* colours =
            reinterpret_cast<const Quadrants*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (colours) {
            RECT client;
            GetClientRect(hwnd, &client);
            // An odd size gives its spare pixel to the right or bottom: width 301 splits into 150
            // and 151.
            const LONG mx = client.right / 2, my = client.bottom / 2;
            fill(dc, {0, 0, mx, my}, colours->top_left);
            fill(dc, {mx, 0, client.right, my}, colours->top_right);
            fill(dc, {0, my, mx, client.bottom}, colours->bottom_left);
            fill(dc, {mx, my, client.right, client.bottom}, colours->bottom_right);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace mv_core::test
