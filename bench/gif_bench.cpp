// GIF encoding speed at 1920 × 1200 on one thread, for three kinds of
// recording: a 400 × 300 area changing on a still screen, text scrolling over
// the whole frame, and noisy video. The encoder as it was runs beside it on
// the same frames, taking turns, and both must write the same bytes.
// Run by hand: mv-gif-bench [frames].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/gif_scenes.h"
#include "bench/previous_gif_encoder.h"
#include "mv-media/src/gif/encoder.h"

namespace {

using namespace mv_bench::gif;

struct Timing {
    double wall_ms = 0;
    double cpu_ms = 0;  // processor time, which a busy machine distorts less
};

void timed(Timing& timing, const std::function<void()>& work) {
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    work();
    timing.wall_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    timing.cpu_ms += 1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
}

void run(const Scene& scene, int frames) {
    Frame frame = desktop();
    mv_media::gif::GifEncoder encoder(kW, kH);
    mv_bench::previous_gif::GifEncoder before(kW, kH);
    if (!encoder.add_frame(frame, 10) || !before.add_frame(frame, 10)) std::abort();
    Timing now, then;
    for (int i = 1; i <= frames; ++i) {
        scene.step(frame, i);
        // Turn about, so that a busy spell of the machine meets both.
        const auto ours = [&] {
            if (!encoder.add_frame(frame, 10)) std::abort();
        };
        const auto theirs = [&] {
            if (!before.add_frame(frame, 10)) std::abort();
        };
        if (i % 2 == 0) {
            timed(now, ours);
            timed(then, theirs);
        } else {
            timed(then, theirs);
            timed(now, ours);
        }
    }
    const std::vector<std::uint8_t> bytes = std::move(encoder).finish();
    const std::vector<std::uint8_t> previous = std::move(before).finish();
    if (bytes != previous) {
        std::fprintf(stderr, "%s: the encoders wrote different bytes\n", scene.name);
        std::exit(1);
    }
    const double n = frames;
    std::printf(
        "%-22s %6.1f ms a frame (cpu %6.1f), before %6.1f ms (cpu %6.1f): %.2fx faster "
        "(cpu %.2fx); same %zu bytes for %d frames\n",
        scene.name, now.wall_ms / n, now.cpu_ms / n, then.wall_ms / n, then.cpu_ms / n,
        then.wall_ms / now.wall_ms, then.cpu_ms / now.cpu_ms, bytes.size(), frames + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
    std::printf(
        "GIF encoding, 1920 x 1200, one thread (goals: scrolling text <= 25 ms, "
        "noisy video <= 33 ms a frame)\n");
    for (const Scene& scene : scenes()) run(scene, frames);
}
