// From the hot key to the file on disk, by stage, for a full-screen capture
// at 1920 × 1080 and 3840 × 2160: the service's grab of the screen and its
// crop of the frozen frame, then the after-capture pipeline's encoding,
// saving (the file is on disk here), clipboard, and the history row with
// the settings write that follow. The overlay and the user's selection are
// left out: they are the overlay bench's and the user's.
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
#include "mv-core/src/win/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace pp = mirvane_lib::postprocess;

struct Stages {
    float grab = 0;
    float crop = 0;
    float encode = 0;
    float save = 0;  // with the clipboard bitmap, which is made before the copy
    float clipboard = 0;
    float history = 0;  // the row, retention and the settings file
    float to_file = 0;
};

float median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Stages run_once(mirvane_lib::state::AppState& state, const mv_core::image::Image& screen) {
    Stages stages;
    const std::uint32_t w = screen.width();
    const std::uint32_t h = screen.height();
    const Clock::time_point hot_key = Clock::now();
    {
        auto grabbed = mv_core::win::screen::grab_rect(
            {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)},
            mv_core::win::screen::IncludeCursor::No);
        if (!grabbed) std::fprintf(stderr, "grab: %s\n", grabbed.error().display().c_str());
    }
    const Clock::time_point grabbed = Clock::now();
    auto cropped =
        screen.view().crop({0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
    const Clock::time_point handed_over = Clock::now();
    if (!cropped) return stages;

    Clock::time_point encoded, copy_started, copy_ended, history_started, announced;
    pp::PipelineSystem system = pp::windows_system(state);
    auto encode = system.encode_png;
    system.encode_png = [&](const mv_core::image::ImageView& view) {
        auto png = encode(view);
        encoded = Clock::now();
        return png;
    };
    auto copy = system.copy;
    system.copy = [&](auto& record, bool copy_path, auto mode, auto dib) {
        copy_started = Clock::now();
        auto done = copy(record, copy_path, mode, dib);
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
    system.show_preview = [](std::string, std::optional<std::uint64_t>) {};
    system.open_editor = [](std::string) {};
    system.workflow_pass = [](const auto&, const auto&, auto) {};

    mv_core::service::CaptureOutcome outcome{
        0,
        mv_core::CaptureMode(mv_core::CaptureMode::Variant::Fullscreen),
        std::move(*cropped),
        std::nullopt,
        mv_core::service::CaptureSource::of_monitor(0),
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
    return stages;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / "mv-pipeline-bench";
    std::error_code ignored;
    fs::remove_all(root, ignored);

    std::printf("%-10s %8s %8s %8s %8s %8s %8s | %10s  (median of %d, ms)\n", "size", "grab",
                "crop", "encode", "save", "clip", "history", "hot key to file", runs);
    for (const auto& [w, h] : {std::pair{1920u, 1080u}, std::pair{3840u, 2160u}}) {
        const mv_core::image::Image screen = mv_bench::screenshot_like(w, h);
        mirvane_lib::state::AppState state;
        state.config_path = root / "settings.json";
        state.library_dir = root / "library";
        state.default_save_dir = root / "shots";
        state.config.output.auto_save = true;
        fs::create_directories(root);
        std::vector<float> grab, crop, encode, save, clip, history, to_file;
        for (int i = 0; i < runs; ++i) {
            const Stages s = run_once(state, screen);
            grab.push_back(s.grab);
            crop.push_back(s.crop);
            encode.push_back(s.encode);
            save.push_back(s.save);
            clip.push_back(s.clipboard);
            history.push_back(s.history);
            to_file.push_back(s.to_file);
        }
        char size[32];
        std::snprintf(size, sizeof size, "%ux%u", w, h);
        std::printf("%-10s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f | %10.1f\n", size, median(grab),
                    median(crop), median(encode), median(save), median(clip), median(history),
                    median(to_file));
        state.history.reset();
    }
    fs::remove_all(root, ignored);
    return 0;
}
