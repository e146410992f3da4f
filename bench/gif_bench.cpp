// GIF encoding speed at 1920 × 1200 on one thread, for three kinds of
// recording: a 400 × 300 area changing on a still screen, text scrolling over
// the whole frame, and noisy video. Run by hand: mv-gif-bench [frames].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/gif_scenes.h"
#include "mv-media/src/gif/encoder.h"

namespace {

using namespace mv_bench::gif;

void run(const Scene& scene, int frames) {
    Frame frame = desktop();
    mv_media::gif::GifEncoder encoder(kW, kH);
    if (!encoder.add_frame(frame, 10)) std::abort();
    double total_ms = 0;
    std::clock_t cpu = 0;  // processor time, which a busy machine distorts less
    for (int i = 1; i <= frames; ++i) {
        scene.step(frame, i);
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        if (!encoder.add_frame(frame, 10)) std::abort();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        cpu += std::clock() - cpu_start;
    }
    const std::size_t bytes = std::move(encoder).finish().size();
    const double cpu_ms = 1000.0 * double(cpu) / CLOCKS_PER_SEC / frames;
    std::printf(
        "%-22s %6.1f ms a frame (cpu %6.1f; target 33 ms: %.2fx of budget), %zu bytes for %d "
        "frames\n",
        scene.name, total_ms / frames, cpu_ms, cpu_ms / 33.0, bytes, frames + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
    std::printf("GIF encoding, 1920 x 1200, one thread\n");
    for (const Scene& scene : scenes()) run(scene, frames);
}
