/*
 * Builds a repeatable noise picture and shows a window-sized part of it that moves with the wheel,
 * so a stitched capture can be compared with the source pixel by pixel. The constructor starts a
 * thread that copies the picture into a bitmap, opens the window and reports back before pumping
 * messages. From then on the window procedure alone moves the scroll position, and it repaints
 * from the bitmap after each wheel message. The test thread reads only the result of the start and
 * the wheel count. The destructor posts a quit message and joins the thread, so the picture passed
 * in must outlive the page.
 */
#pragma once

// A page that scrolls its own content by a fixed step per wheel notch, in a
// topmost window on its own thread, for scrolling captures under Wine.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::test {

inline constexpr std::int32_t kStep = 20;  // pixels per wheel notch

// Detail everywhere: every row and every column differs from the others.
inline image::Image page_content(std::uint32_t width, std::uint32_t height) {
    // Four bytes per pixel. The size_t factor comes first so that the product is not computed in
    // 32 bits.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // A hash of the coordinates: unsigned overflow simply wraps, so the same x and y give
            // the same colour on every run. The shift mixes high bits into the low ones before the
            // multiplication spreads them again.
            std::uint32_t v = (x * 73856093u) ^ (y * 19349663u);
            v ^= v >> 11;
            v *= 0x9E3779B1u;
            // For x = 2, y = 1 and a width of 260 this is byte (260 + 2) * 4 = 1048.
            std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            p[3] = 0;
        }
    }
    return std::move(*image::Image::from_raw(width, height, std::move(pixels)));
}

// Compares three bytes of every four and leaves out the last one, which carries no colour. The
// size check comes first because the loop uses the length of a to index b as well.
inline bool same_colours(const image::Image& a, const image::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    const auto pa = a.pixels(), pb = b.pixels();
    for (std::size_t i = 0; i < pa.size(); i += 4) {
        if (std::memcmp(&pa[i], &pb[i], 3) != 0) return false;
    }
    return true;
}

// A window showing `view` of its content, scrolled by kStep per notch.
class ScrollingPage {
public:
    // Blocks until run has reported, so ok_ is final and thread_id_ is set when the constructor
    // returns. The thread starts in the body, after all members are initialised.
    ScrollingPage(const image::Image& content, const Rect& view) : content_(content), view_(view) {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] { run(ready); });
        ok_ = started.get();
    }
    ~ScrollingPage() {
        // WM_QUIT makes GetMessageW return 0, so run leaves its loop and its window is released on
        // the thread that created it. If run gave up early, there is only the join left to do.
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    ScrollingPage(const ScrollingPage&) = delete;
    ScrollingPage& operator=(const ScrollingPage&) = delete;

    bool ok() const { return ok_; }
    int wheel_messages() const { return wheels_; }

private:
    void run(std::promise<bool>& ready) {
        thread_id_ = GetCurrentThreadId();
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MirvaneTestScrollingPage";
        // The result is not checked: a second page in the same process finds the class already
        // registered, with the same procedure and instance, and uses that.
        RegisterClassW(&wc);
        // The content in a bitmap section, blitted at the scroll position.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = static_cast<LONG>(content_.width());
        // A negative height makes the bitmap top-down, so its row 0 is the image's row 0. At 32
        // bits per pixel rows have no padding, and one memcpy can fill it.
        info.bmiHeader.biHeight = -static_cast<LONG>(content_.height());
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        win::UniqueBitmap bitmap(
            CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        win::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
        if (!bitmap || !memory) {
            ready.set_value(false);
            return;
        }
        std::memcpy(bits, content_.pixels().data(), content_.pixels().size());
        win::SelectionScope select(memory.get(), bitmap.get());
        // Set before the window exists, because the first WM_PAINT already draws from it. The
        // locals end in reverse order, the window before the DC and bitmap it paints from.
        memory_ = memory.get();
        win::UniqueWindow window(CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"page",
                                                 WS_POPUP | WS_VISIBLE, view_.x, view_.y, view_.w,
                                                 view_.h, nullptr, nullptr, wc.hInstance, this));
        if (!window) {
            ready.set_value(false);
            return;
        }
        // Wheel input that is sent to the focused window must reach this one.
        SetForegroundWindow(window.get());
        SetFocus(window.get());
        // Paints at once, so the content is drawn before the constructor returns.
        UpdateWindow(window.get());
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before we report
        ready.set_value(true);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        // CreateWindowExW passes the page in here. Messages that arrive earlier find no pointer
        // and get the default handling. WM_NCCREATE itself also goes on to DefWindowProcW, whose
        // result lets the creation continue.
        if (msg == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* page = reinterpret_cast<ScrollingPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!page) return DefWindowProcW(hwnd, msg, wparam, lparam);
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                BitBlt(dc, 0, 0, page->view_.w, page->view_.h, page->memory_, page->x_, page->y_,
                       SRCCOPY);
                EndPaint(hwnd, &ps);
                return 0;
            }
            // Claims the background is erased, so no blank frame shows between a scroll and its
            // paint.
            case WM_ERASEBKGND:
                return 1;
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL: {
                ++page->wheels_;
                // Whole notches only: a delta of -360 gives -3, and one smaller than 120 gives 0
                // but is still counted in wheels_.
                const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
                if (msg == WM_MOUSEWHEEL) {
                    // A positive delta scrolls up, hence the minus. With 600 rows in a view of 200
                    // the limit is 400: from 360, three notches down give 420, cut to 400. The
                    // content must be at least as large as the view, or the clamp bounds cross.
                    page->y_ = std::clamp<std::int32_t>(
                        page->y_ - notches * kStep, 0,
                        static_cast<std::int32_t>(page->content_.height()) - page->view_.h);
                } else {
                    // A positive horizontal delta goes right, hence the plus. With 700 columns in
                    // a view of 260 the position stops at 440.
                    page->x_ = std::clamp<std::int32_t>(
                        page->x_ + notches * kStep, 0,
                        static_cast<std::int32_t>(page->content_.width()) - page->view_.w);
                }
                InvalidateRect(hwnd, nullptr, FALSE);
                // Repaints before the message returns, so the screen already shows the new
                // position.
                UpdateWindow(hwnd);
                return 0;
            }
            default:
                return DefWindowProcW(hwnd, msg, wparam, lparam);
        }
    }

    const image::Image& content_;
    const Rect view_;
    // Borrowed from a local of run, and valid only while that function runs.
    HDC memory_ = nullptr;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    // Atomic because the window thread counts while the test thread reads.
    std::atomic<int> wheels_{0};
    DWORD thread_id_ = 0;
    bool ok_ = false;
    std::thread thread_;
};

}  // namespace mv_core::test
