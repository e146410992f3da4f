// The overlay window with real X input: xdotool drives the mouse and keys
// while the test thread blocks in the overlay's modal loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/overlay/window.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/tests/win/clipboard_text.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::overlay {
namespace {

using mv_core::overlay::OverlayChoice;
using mv_core::overlay::OverlayInput;
using mv_core::overlay::OverlayOutcome;

constexpr std::uint32_t kBackground = 0x3C78B4;  // 0xRRGGBB of the frozen screen
constexpr Point kRedPixel{901, 333};

std::uint8_t dim(std::uint8_t c) { return static_cast<std::uint8_t>(c / 2 + c / 8); }

// A top-down 32-bit bitmap section of the virtual screen's size.
struct Dib {
    UniqueBitmap bitmap;
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;

    Dib(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        pixels = static_cast<std::uint32_t*>(bits);
    }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using test::clipboard_text;

// The test's own clipboard writer, standing in for the product's.
bool put_clipboard_text(const std::string& text) {
    const std::wstring wide = to_utf16(text);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    bool done = false;
    if (void* target = memory ? GlobalLock(memory.get()) : nullptr) {
        std::memcpy(target, wide.c_str(), bytes);
        GlobalUnlock(memory.get());
        done = SetClipboardData(CF_UNICODETEXT, memory.get()) != nullptr;
        if (done) memory.release();
    }
    CloseClipboard();
    return done;
}

HWND overlay_window() {
    const HWND hwnd = FindWindowW(kClassName, nullptr);
    return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// A frozen screen in one colour with a red pixel, its dimmed copy, and a
// driver thread that acts once the overlay shows.
class OverlayWindowTest : public ::testing::Test {
protected:
    OverlayWindowTest()
        : screen_{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
          bright_(screen_.w, screen_.h),
          dimmed_(screen_.w, screen_.h) {
        for (int y = 0; y < screen_.h; ++y) {
            for (int x = 0; x < screen_.w; ++x) {
                // A gentle pattern so that the magnifier has something to show.
                const std::uint32_t shade = ((x / 40 + y / 40) % 2) ? 0x101010 : 0;
                bright_.at(x, y) = (kBackground + shade) | 0xFF000000u;
            }
        }
        bright_.at(kRedPixel.x - screen_.x, kRedPixel.y - screen_.y) = 0xFFFF0000u;
        for (int i = 0; i < screen_.w * screen_.h; ++i) {
            const std::uint32_t p = bright_.pixels[i];
            dimmed_.pixels[i] = 0xFF000000u | (dim((p >> 16) & 0xFF) << 16) |
                                (dim((p >> 8) & 0xFF) << 8) | dim(p & 0xFF);
        }
        GdiFlush();
        input_.monitors = {{"\\\\.\\DISPLAY1", 0, screen_, screen_, 96, true}};
        input_.virtual_rect = screen_;
        input_.settings.hint = "Drag: region   Click: window   Esc: cancel";
        input_.settings.hint_confirm = "Enter: capture";
        input_.settings.color_copied = "Copied {hex}";
        input_.settings.show_magnifier = true;
        input_.settings.detect_windows = true;
        input_.frozen = {reinterpret_cast<const std::uint8_t*>(bright_.pixels),
                         static_cast<std::uint64_t>(screen_.w) * 4,
                         static_cast<std::uint32_t>(screen_.w),
                         static_cast<std::uint32_t>(screen_.h)};
    }

    // Runs the overlay while `drive` acts from another thread once it shows.
    // A driver that did not end the overlay closes it within a few seconds.
    OverlayOutcome run(std::function<void()> drive) {
        test_support::win::move_mouse(50, 50);
        POINT cursor{};
        GetCursorPos(&cursor);
        input_.cursor = {cursor.x, cursor.y};
        std::atomic<bool> done = false;
        std::jthread driver([&] {
            for (int i = 0; i < 500 && !overlay_window(); ++i) Sleep(10);
            Sleep(200);
            drive();
            for (int i = 0; i < 300 && !done; ++i) Sleep(10);
            if (!done) PostMessageW(FindWindowW(kClassName, nullptr), WM_CLOSE, 0, 0);
        });
        auto outcome = show_overlay(input_, bright_.bitmap.get(), dimmed_.bitmap.get(),
                                    std::chrono::steady_clock::now(), put_clipboard_text);
        done = true;
        driver.join();
        EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().display());
        return outcome ? *outcome : OverlayOutcome{};
    }

    // The desktop as it is now; false when the overlay was not shown all along.
    bool shoot(Dib& shot) const {
        WindowDc desktop(nullptr);
        UniqueMemoryDc memory(CreateCompatibleDC(desktop.get()));
        const bool before = overlay_window() != nullptr;
        {
            SelectionScope select(memory.get(), shot.bitmap.get());
            BitBlt(memory.get(), 0, 0, screen_.w, screen_.h, desktop.get(), screen_.x, screen_.y,
                   SRCCOPY);
        }
        GdiFlush();
        return before && overlay_window() != nullptr;
    }

    Rect screen_;
    Dib bright_;
    Dib dimmed_;
    OverlayInput input_;
};

TEST_F(OverlayWindowTest, DragReturnsTheExactRegion) {
    const OverlayOutcome outcome = run([] { test_support::win::drag(300, 200, 700, 500); });
    EXPECT_EQ(outcome.choice, OverlayChoice::of_region({300, 200, 401, 301}))
        << debug_text(outcome.choice);
    EXPECT_GE(outcome.show_ms, 0.0f);
    EXPECT_GT(outcome.select_ms, 0.0f);
    EXPECT_FALSE(FindWindowW(kClassName, nullptr));  // destroyed on the way out
}

TEST_F(OverlayWindowTest, EscapeCancels) {
    const OverlayOutcome outcome = run([] { test_support::win::press_key("Escape"); });
    EXPECT_EQ(outcome.choice, OverlayChoice::cancelled()) << debug_text(outcome.choice);
}

TEST_F(OverlayWindowTest, AChoosesAllMonitors) {
    const OverlayOutcome outcome = run([] { test_support::win::press_key("a"); });
    EXPECT_EQ(outcome.choice, OverlayChoice::all_monitors()) << debug_text(outcome.choice);
}

TEST_F(OverlayWindowTest, POverAWindowPinsIt) {
    input_.candidates = {{400, 300, 500, 400}};
    const OverlayOutcome outcome = run([] {
        test_support::win::move_mouse(600, 400);
        Sleep(100);
        test_support::win::press_key("p");
    });
    EXPECT_EQ(outcome.choice, OverlayChoice::of_window(0)) << debug_text(outcome.choice);
    EXPECT_EQ(outcome.action, mv_core::overlay::AfterCapture::Pin);
}

TEST_F(OverlayWindowTest, CCopiesTheColourUnderTheCursor) {
    ASSERT_TRUE(put_clipboard_text("before"));
    const OverlayOutcome outcome = run([] {
        test_support::win::move_mouse(kRedPixel.x, kRedPixel.y);
        Sleep(100);
        test_support::win::press_key("c");
        Sleep(300);
        test_support::win::press_key("Escape");
    });
    EXPECT_EQ(outcome.choice, OverlayChoice::cancelled());
    EXPECT_EQ(clipboard_text(), L"#FF0000");
}

TEST_F(OverlayWindowTest, TheThreadsOwnMessagesAreDiscardedWhileItRuns) {
    const DWORD thread = GetCurrentThreadId();
    run([thread] {
        PostThreadMessageW(thread, WM_APP + 1, 7, 0);
        test_support::win::press_key("Escape");
    });
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE));
}

TEST_F(OverlayWindowTest, QuitCancelsAndIsPostedAgainForTheOuterLoop) {
    const DWORD thread = GetCurrentThreadId();
    const OverlayOutcome outcome = run([thread] { PostThreadMessageW(thread, WM_QUIT, 3, 0); });
    EXPECT_EQ(outcome.choice, OverlayChoice::cancelled());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << msg.message;
    const OverlayOutcome again = run([] { test_support::win::press_key("a"); });
    EXPECT_EQ(again.choice, OverlayChoice::all_monitors()) << debug_text(again.choice);
}

// Writes the screen as a 32-bit BMP next to the test binary, for a look.
void save_bmp(const Dib& shot, const std::wstring& name) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + name;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = shot.width;
    info.biHeight = -shot.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const std::uint32_t bytes = static_cast<std::uint32_t>(shot.width) * shot.height * 4;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    std::vector<std::uint32_t> opaque(shot.pixels, shot.pixels + bytes / 4);
    for (std::uint32_t& p : opaque) p |= 0xFF000000u;  // GDI leaves the fourth byte 0
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(opaque.data()), bytes);
}

TEST_F(OverlayWindowTest, ScreenShowsDimmedScreenFrameLabelAndMagnifier) {
    input_.candidates = {{400, 300, 600, 400}};
    Dib shot(screen_.w, screen_.h);
    // The Wine desktop's focus keeper can take activation away, which
    // cancels the overlay; try again when it was gone during the shot.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        run([&] {
            test_support::win::move_mouse(kRedPixel.x, kRedPixel.y);
            Sleep(400);
            shown = shoot(shot);
            test_support::win::press_key("Escape");
        });
    }
    ASSERT_TRUE(shown);
    save_bmp(shot, L"overlay-screenshot.bmp");
    const auto rgb = [&](int x, int y) { return shot.at(x - screen_.x, y - screen_.y) & 0xFFFFFF; };
    const auto dimmed = [&](int x, int y) {
        return dimmed_.at(x - screen_.x, y - screen_.y) & 0xFFFFFF;
    };
    const auto bright = [&](int x, int y) {
        return bright_.at(x - screen_.x, y - screen_.y) & 0xFFFFFF;
    };
    EXPECT_EQ(rgb(100, 900), dimmed(100, 900));  // outside everything: dimmed
    EXPECT_EQ(rgb(450, 650), bright(450, 650));  // inside the hovered window: bright
    EXPECT_EQ(rgb(398, 500), 0x3B82F6u);         // its frame, just outside (blue)
    EXPECT_EQ(rgb(400 + 599 + 2, 650), 0x3B82F6u);
    // The magnifier right of and below the cursor: its frame, black zoom
    // background replaced by magnified pixels, and the red centre cell. The
    // box is as wide as its readout needs, the square centred in it.
    const int box_x = kRedPixel.x + 24, zoom_y = kRedPixel.y + 24;
    EXPECT_EQ(rgb(box_x - 1, zoom_y + 60), 0x3B82F6u);
    int box_right = box_x + 120;
    while (box_right < box_x + 400 && rgb(box_right, zoom_y + 60) != 0x3B82F6u) ++box_right;
    ASSERT_LT(box_right, box_x + 400) << "no right edge of the magnifier frame";
    const int zoom_x = box_x + (box_right - box_x - 120) / 2;
    EXPECT_EQ(rgb(zoom_x + 7 * 8 + 4, zoom_y + 7 * 8 + 4), 0xFF0000u);  // centre cell
    EXPECT_EQ(rgb(zoom_x + 3, zoom_y + 3), bright(kRedPixel.x - 7, kRedPixel.y - 7));
    EXPECT_EQ(rgb(zoom_x + 8, zoom_y + 3), 0x404046u);        // grid line
    EXPECT_EQ(rgb(box_x + 2, zoom_y + 120 + 30), 0x18181Bu);  // info strip
    // The size label above the window: a dark box.
    EXPECT_EQ(rgb(410, 300 - 6 - 3), 0x18181Bu);
}

// Moves repaint only their damage: after a few moves the crosshair and the
// magnifier stand at the new place only, and where they were is dimmed
// screen again, without leftovers from the old layout.
TEST_F(OverlayWindowTest, MovesLeaveNothingBehindWhereThePartsWere) {
    input_.settings.show_crosshair = true;
    input_.settings.detect_windows = false;
    Dib shot(screen_.w, screen_.h);
    const Point from{300, 200}, to{700, 500};
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        run([&] {
            test_support::win::move_mouse(from.x, from.y);
            Sleep(300);
            for (int step = 1; step <= 4; ++step) {
                test_support::win::move_mouse(from.x + (to.x - from.x) * step / 4,
                                              from.y + (to.y - from.y) * step / 4);
                Sleep(100);
            }
            Sleep(300);
            shown = shoot(shot);
            test_support::win::press_key("Escape");
        });
    }
    ASSERT_TRUE(shown);
    const auto rgb = [&](int x, int y) { return shot.at(x - screen_.x, y - screen_.y) & 0xFFFFFF; };
    const auto dimmed = [&](int x, int y) {
        return dimmed_.at(x - screen_.x, y - screen_.y) & 0xFFFFFF;
    };
    constexpr std::uint32_t kCrosshairRgb = 0x93C5FD;
    // The crosshair through the cursor, far from it too.
    EXPECT_EQ(rgb(screen_.x + 5, to.y), kCrosshairRgb);
    EXPECT_EQ(rgb(to.x, screen_.y + screen_.h - 5), kCrosshairRgb);
    // The old lines and the old magnifier are gone.
    for (const int x : {screen_.x + 5, from.x + 40, to.x + 300}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(rgb(x, from.y), dimmed(x, from.y));
    }
    for (const int y : {screen_.y + 5, from.y + 100, screen_.y + screen_.h - 5}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(rgb(from.x, y), dimmed(from.x, y));
    }
    EXPECT_EQ(rgb(from.x + 60, from.y + 60), dimmed(from.x + 60, from.y + 60));
    // The new magnifier's info strip.
    EXPECT_EQ(rgb(to.x + 24 + 2, to.y + 24 + 120 + 30), 0x18181Bu);
}

}  // namespace
}  // namespace mv_core::win::overlay
