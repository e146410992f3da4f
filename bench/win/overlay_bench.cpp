// Overlay timings over a 3840 × 2160 frozen screen: the time from asking for
// the overlay to its first paint (and the steps of that way), the dimming
// against a memcpy of the same bytes, and the work of one mouse move
// (relayout, invalidation and the synchronous repaint of the damaged areas).
//   mv-overlay-bench [moves]
// On a 4K desktop under Wine, from build/win64:
//   MV_SCREEN=3840x2160 MV_WINEPREFIX=$HOME/.cache/mirvane/wine-4k \
//       ../../scripts/wine-run.sh bench/mv-overlay-bench.exe 300
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Hiding a screen-sized window makes everything under it repaint, in this
// process and others; the next overlay would queue behind that. Opening
// overlays back to back is not what users do: let the screen settle first.
void settle() {
    for (int i = 0; i < 40; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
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
        std::vector<double> relayout_ms, box_ms, parts_ms, region_ms, window_ms;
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
            win::UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
            for (const Rect& r : damage) {
                win::UniqueRegion part(CreateRectRgn(r.x, r.y, r.x + r.w, r.y + r.h));
                CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
            }
            SelectClipRgn(target.get(), region.get());  // as BeginPaint's DC is
            state.paint(target.get(), box, region.get());
            SelectClipRgn(target.get(), nullptr);
            region_ms.push_back(ms_since(start));

            start = Clock::now();
            state.on_move({at.x + 1, at.y + 1});
            UpdateWindow(hwnd);
            window_ms.push_back(ms_since(start));
        }
        const std::string name(mode.name);
        report((name + ": relayout").c_str(), relayout_ms);
        report((name + ": paint damage as one bounding box").c_str(), box_ms);
        report((name + ": paint damage rectangle by rectangle").c_str(), parts_ms);
        report((name + ": paint damage as its region").c_str(), region_ms);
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

// The steps of showing the overlay, one by one as show_overlay takes them,
// each timed: where the way to the first paint goes.
void bench_phases(const Dib& bright, int runs) {
    win::overlay::register_class();
    std::vector<double> dib_ms, dim_ms, state_ms, create_ms, place_ms, show_ms, back_ms, paint_ms;
    for (int i = 0; i < runs; ++i) {
        settle();
        auto start = Clock::now();
        auto dimmed = win::screen::create_dib(kWidth, kHeight);
        if (!dimmed) return;
        dib_ms.push_back(ms_since(start));
        start = Clock::now();
        image::dim_for_overlay(bright.bytes(), dimmed->pixels());
        dim_ms.push_back(ms_since(start));
        start = Clock::now();
        OverlayState state(make_input(bright), bright.bitmap.get(), dimmed->bitmap(), nullptr);
        state_ms.push_back(ms_since(start));
        start = Clock::now();
        win::UniqueWindow window(CreateWindowExW(
            WS_EX_TOOLWINDOW | WS_EX_TOPMOST, win::overlay::kClassName, L"Mirvane", WS_POPUP, 0, 0,
            kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), &state));
        const HWND hwnd = window.get();
        if (!hwnd) return;
        create_ms.push_back(ms_since(start));
        start = Clock::now();
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOACTIVATE);
        state.relayout();
        place_ms.push_back(ms_since(start));
        start = Clock::now();
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        show_ms.push_back(ms_since(start));
        {
            // The back buffer's share: made and written once, off screen.
            win::WindowDc screen(nullptr);
            win::UniqueMemoryDc off(CreateCompatibleDC(screen.get()));
            win::UniqueBitmap off_bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
            win::SelectionScope select(off.get(), off_bitmap.get());
            start = Clock::now();
            state.paint(off.get(), {0, 0, kWidth, kHeight});
            back_ms.push_back(ms_since(start));
        }
        start = Clock::now();
        UpdateWindow(hwnd);
        paint_ms.push_back(ms_since(start));
        ShowWindow(hwnd, SW_HIDE);
    }
    report("steps: a new 3840 x 2160 bitmap section", dib_ms);
    report("steps: dimming into that new section", dim_ms);
    report("steps: state (memory DCs, model)", state_ms);
    report("steps: CreateWindowExW", create_ms);
    report("steps: SetWindowPos + relayout", place_ms);
    report("steps: ShowWindow + foreground + focus", show_ms);
    report("steps: the back buffer made and painted once, off screen", back_ms);
    report("steps: UpdateWindow (the first paint, into the window)", paint_ms);
}

// The dimming of the whole screen into a destination already in use, set
// against a plain copy of the same bytes into the same destination.
void bench_dim(const Dib& bright, int runs) {
    auto dimmed = win::screen::create_dib(kWidth, kHeight);
    if (!dimmed) return;
    const std::span<const std::uint8_t> source = bright.bytes();
    const std::span<std::uint8_t> target = dimmed->pixels();
    std::memset(target.data(), 0, target.size());  // no first touches below
    std::vector<double> dim_ms, copy_ms;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        std::memcpy(target.data(), source.data(), source.size());
        copy_ms.push_back(ms_since(start));
        start = Clock::now();
        image::dim_for_overlay(source, target);
        dim_ms.push_back(ms_since(start));
    }
    for (const unsigned processors : {1u, 2u, 4u}) {
        std::vector<double> split_ms;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            image::dim_on_processors(source, target, processors);
            split_ms.push_back(ms_since(start));
        }
        report(("dimming on " + std::to_string(processors) + " thread(s)").c_str(), split_ms);
    }
    report("memcpy of the 3840 x 2160 screen (33 MB)", copy_ms);
    report("dimming of the same bytes into the same memory", dim_ms);
    std::printf("dimming / memcpy (medians): %.2fx\n",
                percentile(dim_ms, 0.5) / percentile(copy_ms, 0.5));
}

// From the call of run_overlay until its first paint is done, as show_ms
// reports it. The first call of the process is shown on its own: it is the
// one that finds nothing prepared.
void bench_first_paint(const Dib& bright, int runs) {
    auto grab = win::screen::create_dib(kWidth, kHeight);
    if (!grab) return;
    std::copy(bright.bytes().begin(), bright.bytes().end(), grab->pixels().begin());
    std::vector<double> show_ms;
    for (int i = 0; i < runs; ++i) {
        settle();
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
        if (i == 0) {
            std::printf("%-58s %7.3f ms\n", "run_overlay to first paint, first call",
                        outcome->show_ms);
        } else {
            show_ms.push_back(outcome->show_ms);
        }
    }
    report("run_overlay to first paint (show_ms), later calls", show_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    Dib bright, dimmed;
    for (std::size_t i = 0; i < bright.bytes().size(); ++i)
        bright.bits[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    image::dim_for_overlay(bright.bytes(), dimmed.bytes());
    bench_first_paint(bright, 11);
    bench_dim(bright, 20);
    bench_moves(bright, dimmed, moves);
    bench_phases(bright, 5);
    return 0;
}
