// From the hot key to the file on disk and to the preview card, by stage,
// for a full-screen capture at 1920 × 1080 and 3840 × 2160: the service's
// grab of the screen and its crop of the frozen frame, then the
// after-capture pipeline's encoding, saving (the file is on disk here),
// clipboard, and the history row with the settings write that follow, up to
// the card being asked for. Two orders run in turn in one process: "before"
// grabs into a new section and renders the clipboard's bitmap and PNG while
// the user waits; "now" grabs into the section of the last grab and only
// promises the clipboard's formats (they are made when a program pastes;
// "paste" is that later cost, timed apart). The overlay and the user's
// selection are left out: they are the overlay bench's and the user's.
//   mv-pipeline-bench [runs]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/state/app_state.h"
#include "app/src/win/postprocess/system.h"
#include "bench/synthetic_images.h"
#include "mv-core/src/base/elapsed.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace pp = mirvane_lib::postprocess;
namespace screen = mv_core::win::screen;

enum class Order { Before, Now };

struct Stages {
    float grab = 0;
    float crop = 0;
    float encode = 0;
    float save = 0;
    float clipboard = 0;
    float history = 0;  // the row, retention and the settings file
    float to_file = 0;
    float to_card = 0;
    float paste = 0;  // reading the clipboard's bitmap afterwards
};

float median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What the clipboard's bitmap costs a program that pastes it.
float paste_ms() {
    const Clock::time_point started = Clock::now();
    if (!OpenClipboard(nullptr)) return -1;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        if (const void* bytes = GlobalLock(data)) {
            (void)bytes;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return mv_core::ms_between(started, Clock::now());
}

Stages run_once(mirvane_lib::state::AppState& state, const mv_core::image::Image& screen,
                Order order) {
    Stages stages;
    const std::uint32_t w = screen.width();
    const std::uint32_t h = screen.height();
    const Clock::time_point hot_key = Clock::now();
    const mv_core::Rect all{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    Clock::time_point grabbed;
    if (order == Order::Before) {
        auto grab = screen::grab_rect(all, screen::IncludeCursor::No);
        grabbed = Clock::now();
        if (!grab) std::fprintf(stderr, "grab: %s\n", grab.error().display().c_str());
    } else {
        // The service's way now: into the section of the last grab of the size.
        auto grab = screen::grab_reusing(all, screen::IncludeCursor::No);
        grabbed = Clock::now();
        if (!grab) std::fprintf(stderr, "grab: %s\n", grab.error().display().c_str());
        if (grab) screen::give_back(std::move(*grab));
    }
    auto cropped =
        screen.view().crop({0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
    const Clock::time_point handed_over = Clock::now();
    if (!cropped) return stages;

    Clock::time_point encoded, copy_started, copy_ended, history_started, announced, card;
    pp::PipelineSystem system = mirvane_lib::win::postprocess::windows_system(state);
    auto encode = system.encode_png;
    system.encode_png = [&](const mv_core::image::ImageView& view) {
        auto png = encode(view);
        encoded = Clock::now();
        return png;
    };
    auto copy = system.copy;
    system.copy = [&](mirvane_lib::capture::CaptureRecord& record, bool copy_path,
                      mv_core::config::ClipboardMode mode,
                      std::shared_ptr<const mv_core::image::Image> pixels) -> mv_core::Status<> {
        copy_started = Clock::now();
        mv_core::Status<> done;
        if (order == Order::Now) {
            done = copy(record, copy_path, mode, std::move(pixels));
        } else {
            // As the pipeline did: the bitmap made, then both formats copied in.
            const std::vector<std::uint8_t> dib = mv_core::image::to_dib(pixels->view());
            done = mv_core::win::clipboard::put(dib, std::span<const std::uint8_t>(record.png), {});
            if (done) record.copied.store(true);
        }
        copy_ended = Clock::now();
        return done;
    };
    auto unix_ms = system.unix_ms_now;
    system.unix_ms_now = [&] {
        history_started = Clock::now();
        return unix_ms();
    };
    system.emit = [&](std::string_view, const mv_core::json::OrderedTree&) -> mv_core::Status<> {
        announced = Clock::now();
        return {};
    };
    system.show_preview = [&](std::string, std::optional<std::uint64_t>) { card = Clock::now(); };
    system.open_editor = [](std::string) {};
    system.workflow_pass = [](const auto&, const auto&, auto) {};

    mv_core::capture_service::CaptureOutcome outcome{
        0,
        mv_core::capture_service::CaptureMode(
            mv_core::capture_service::CaptureMode::Variant::Fullscreen),
        std::move(*cropped),
        std::nullopt,
        mv_core::capture_service::CaptureSource::of_monitor(0),
        {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)},
        {},
        mv_core::overlay::AfterCapture::None};
    const Clock::time_point started = Clock::now();
    if (auto done = pp::process_capture(state, std::move(outcome), system); !done) {
        std::fprintf(stderr, "pipeline: %s\n", done.error().display().c_str());
        return stages;
    }
    stages.grab = mv_core::ms_between(hot_key, grabbed);
    stages.crop = mv_core::ms_between(grabbed, handed_over);
    stages.encode = mv_core::ms_between(started, encoded);
    stages.save = mv_core::ms_between(encoded, copy_started);
    stages.clipboard = mv_core::ms_between(copy_started, copy_ended);
    stages.history = mv_core::ms_between(history_started, announced);
    stages.to_file = mv_core::ms_between(hot_key, copy_started);
    stages.to_card = mv_core::ms_between(hot_key, card);
    stages.paste = paste_ms();
    return stages;
}

// The grab split into its two system calls: a new section, and the copy of
// the screen into it; then the copy into the section of the last grab.
struct GrabParts {
    float section = 0;
    float blit = 0;
    float reused = 0;
};

GrabParts grab_parts(std::uint32_t w, std::uint32_t h) {
    GrabParts parts;
    const Clock::time_point started = Clock::now();
    auto section = screen::create_dib(w, h);
    const Clock::time_point made = Clock::now();
    if (!section) return parts;
    (void)screen::grab_into(*section, {0, 0}, screen::IncludeCursor::No);
    const Clock::time_point blitted = Clock::now();
    (void)screen::grab_into(*section, {0, 0}, screen::IncludeCursor::No);
    const Clock::time_point again = Clock::now();
    parts.section = mv_core::ms_between(started, made);
    parts.blit = mv_core::ms_between(made, blitted);
    parts.reused = mv_core::ms_between(blitted, again);
    return parts;
}

// The median of every stage over the runs.
Stages medians(const std::vector<Stages>& all) {
    Stages out;
    for (float Stages::*field :
         {&Stages::grab, &Stages::crop, &Stages::encode, &Stages::save, &Stages::clipboard,
          &Stages::history, &Stages::to_file, &Stages::to_card, &Stages::paste}) {
        std::vector<float> values;
        for (const Stages& s : all) values.push_back(s.*field);
        out.*field = median(values);
    }
    return out;
}

const char* order_name(Order order) { return order == Order::Before ? "before" : "now"; }

void print_row(const char* size, const char* order, const Stages& s, const char* unit,
               float ratio) {
    std::printf("%-10s %-7s %7.1f%s %6.1f%s %6.1f%s %6.1f%s %6.1f%s %6.1f%s | %7.1f%s %7.1f%s",
                size, order, s.grab, unit, s.crop, unit, s.encode, unit, s.save, unit, s.clipboard,
                unit, s.history, unit, s.to_file, unit, s.to_card, unit);
    if (ratio > 0) std::printf(" %6.2fx", ratio);
    std::printf(" | %6.1f%s\n", s.paste, unit);
}

float ratio(float value, float base) { return base > 0 ? value / base : 0; }

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / "mv-pipeline-bench";
    std::error_code ignored;
    fs::remove_all(root, ignored);

    std::printf("%-10s %-7s %8s %7s %7s %7s %7s %7s | %8s %8s %7s | %7s  (median of %d, ms)\n",
                "size", "order", "grab", "crop", "encode", "save", "clip", "history", "to file",
                "to card", "/before", "paste", runs);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1920, 1080}, {3840, 2160}};
    Stages table[2][2];  // [size][order]
    for (int z = 0; z < 2; ++z) {
        const auto [w, h] = sizes[z];
        const mv_core::image::Image screen = mv_bench::screenshot_like(w, h);
        mirvane_lib::state::AppState state;
        state.config_path = root / "settings.json";
        state.library_dir = root / "library";
        state.default_save_dir = root / "shots";
        state.config.output.auto_save = true;
        fs::create_directories(root);
        std::vector<Stages> by_order[2];
        std::vector<float> section, blit, reused;
        for (int i = 0; i < runs; ++i) {
            // In turn, so that a change in the machine's load hits both.
            for (const Order order : {Order::Before, Order::Now}) {
                by_order[static_cast<int>(order)].push_back(run_once(state, screen, order));
            }
            const GrabParts parts = grab_parts(w, h);
            section.push_back(parts.section);
            blit.push_back(parts.blit);
            reused.push_back(parts.reused);
        }
        char size[32];
        std::snprintf(size, sizeof size, "%ux%u", w, h);
        for (const Order order : {Order::Before, Order::Now}) {
            const int o = static_cast<int>(order);
            table[z][o] = medians(by_order[o]);
            print_row(size, order_name(order), table[z][o], "",
                      order == Order::Now ? ratio(table[z][o].to_card, table[z][0].to_card) : 0);
        }
        std::printf(
            "%-10s grab parts: new section %.1f, screen copy %.1f, copy into the last "
            "section %.1f\n",
            size, median(section), median(blit), median(reused));
        state.history.reset();
    }
    for (const Order order : {Order::Before, Order::Now}) {
        const int o = static_cast<int>(order);
        const Stages& big = table[1][o];
        const Stages& small = table[0][o];
        Stages r;
        for (float Stages::*field :
             {&Stages::grab, &Stages::crop, &Stages::encode, &Stages::save, &Stages::clipboard,
              &Stages::history, &Stages::to_file, &Stages::to_card, &Stages::paste}) {
            r.*field = ratio(big.*field, small.*field);
        }
        print_row("4K/1080p", order_name(order), r, "x", 0);
    }
    mv_core::win::clipboard::keep_promised();
    fs::remove_all(root, ignored);
    return 0;
}
