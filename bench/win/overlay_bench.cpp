// Overlay timings over a 3840 × 2160 frozen screen: the work of one mouse
// move (relayout, invalidation and the synchronous repaint of the damaged
// areas), and the time from asking for the overlay to its first paint.
//   mv-overlay-bench [moves]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mv-core/src/image/dim.h"
#include "mv-core/src/overlay/damage.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/overlay/run_overlay.h"
#include "mv-core/src/win/overlay/state.h"
#include "mv-core/src/win/overlay/window.h"
#include "mv-core/src/win/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mv_core;
using win::overlay::OverlayState;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Dib {
    win::UniqueBitmap bitmap;
    std::uint8_t* bits = nullptr;

    Dib() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = static_cast<std::uint8_t*>(p);
    }
    std::span<std::uint8_t> bytes() const { return {bits, std::size_t{kWidth} * kHeight * 4}; }
};

overlay::OverlayInput make_input(const Dib& bright) {
    overlay::OverlayInput input;
    const Rect screen{0, 0, kWidth, kHeight};
    const Rect left{0, 0, 1920, 2160}, right{1920, 0, 1920, 2160};
    input.monitors = {{"left", 0, left, left, 96, true}, {"right", 1, right, right, 144, false}};
    input.virtual_rect = screen;
    input.settings.hint = "Drag: region   Click: window   F: monitor   A: all   Esc: cancel";
    input.settings.show_magnifier = true;
    input.settings.show_crosshair = true;
    input.candidates = {{200, 200, 1600, 1000}, {2400, 300, 1000, 1400}};
    input.frozen = {bright.bits, kWidth * 4, kWidth, kHeight};
    input.cursor = {100, 100};
    return input;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* what, const std::vector<double>& ms) {
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-58s mean %7.3f  median %7.3f  p95 %7.3f  min %7.3f ms\n", what, sum / ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 0.0));
}

RECT to_rect(const Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

// Per move: the model's relayout alone, painting the damaged areas into a
// screen-compatible DC as one bounding box (what BeginPaint's rectangle
// gives) or rectangle by rectangle, and the whole round trip through the
// real window (relayout, InvalidateRect, WM_PAINT).
void bench_moves(const Dib& bright, const Dib& dimmed, int moves) {
    win::overlay::register_class();
    OverlayState state(make_input(bright), bright.bitmap.get(), dimmed.bitmap.get(), nullptr);
    const HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, win::overlay::kClassName,
                                      L"Mirvane", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), &state);
    if (!hwnd) {
        std::printf("window creation failed (%lu)\n", GetLastError());
        return;
    }
    state.relayout();
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    win::WindowDc screen(nullptr);
    win::UniqueMemoryDc target(CreateCompatibleDC(screen.get()));
    win::UniqueBitmap target_bitmap(CreateCompatibleBitmap(screen.get(), kWidth, kHeight));
    win::SelectionScope select(target.get(), target_bitmap.get());

    const struct {
        const char* name;
        bool press;
    } modes[] = {{"hover", false}, {"drag", true}};
    for (const auto& mode : modes) {
        if (mode.press) state.model().on_press({150, 150});
        std::vector<double> relayout_ms, box_ms, parts_ms, window_ms;
        for (int i = 0; i < moves; ++i) {
            // A sweep over both monitors, a few pixels per move.
            const Point at{150 + (i * 7) % (kWidth - 300), 150 + (i * 3) % (kHeight - 300)};
            std::vector<Rect> damage = overlay::damage_rects(state.model().layout(), 4);
            auto start = Clock::now();
            state.on_move(at);
            relayout_ms.push_back(ms_since(start));
            ValidateRect(hwnd, nullptr);
            for (const Rect& r : overlay::damage_rects(state.model().layout(), 4))
                damage.push_back(r);

            RECT box{};
            for (const Rect& r : damage) {
                const RECT part = to_rect(r);
                UnionRect(&box, &box, &part);
            }
            start = Clock::now();
            state.paint(target.get(), box);
            box_ms.push_back(ms_since(start));
            start = Clock::now();
            for (const Rect& r : damage) state.paint(target.get(), to_rect(r));
            parts_ms.push_back(ms_since(start));

            start = Clock::now();
            state.on_move({at.x + 1, at.y + 1});
            UpdateWindow(hwnd);
            window_ms.push_back(ms_since(start));
        }
        const std::string name(mode.name);
        report((name + ": relayout").c_str(), relayout_ms);
        report((name + ": paint damage as one bounding box").c_str(), box_ms);
        report((name + ": paint damage rectangle by rectangle").c_str(), parts_ms);
        report((name + ": move through the window (relayout + WM_PAINT)").c_str(), window_ms);
    }
    std::vector<double> full_ms;
    for (int i = 0; i < 10; ++i) {
        const auto start = Clock::now();
        state.paint(target.get(), {0, 0, kWidth, kHeight});
        full_ms.push_back(ms_since(start));
    }
    report("whole 3840 x 2160 screen, for comparison", full_ms);
    DestroyWindow(hwnd);
}

// From the call of run_overlay (which dims the frozen screen into a new
// bitmap) until its first paint is done, as show_ms reports it.
void bench_first_paint(const Dib& bright, int runs) {
    auto grab = win::screen::create_dib(kWidth, kHeight);
    if (!grab) return;
    std::copy(bright.bytes().begin(), bright.bytes().end(), grab->pixels().begin());
    std::vector<double> show_ms, dim_ms;
    for (int i = 0; i < runs; ++i) {
        std::atomic<bool> done = false;
        std::jthread closer([&] {
            while (!done) {
                const HWND hwnd = FindWindowW(win::overlay::kClassName, nullptr);
                if (hwnd && IsWindowVisible(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
                Sleep(5);
            }
        });
        auto outcome = win::overlay::run_overlay({make_input(bright).monitors,
                                                  {},
                                                  make_input(bright).settings,
                                                  *grab,
                                                  {0, 0, kWidth, kHeight},
                                                  std::nullopt});
        done = true;
        if (!outcome) return;
        show_ms.push_back(outcome->show_ms);
        // The dimming alone, for its share.
        auto dimmed = win::screen::create_dib(kWidth, kHeight);
        if (!dimmed) return;
        const auto start = Clock::now();
        image::dim_for_overlay(grab->pixels(), dimmed->pixels());
        dim_ms.push_back(ms_since(start));
    }
    report("run_overlay to first paint (show_ms)", show_ms);
    report("of which dimming 3840 x 2160", dim_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    Dib bright, dimmed;
    for (std::size_t i = 0; i < bright.bytes().size(); ++i)
        bright.bits[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    image::dim_for_overlay(bright.bytes(), dimmed.bytes());
    bench_moves(bright, dimmed, moves);
    bench_first_paint(bright, 10);
    return 0;
}
