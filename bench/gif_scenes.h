#pragma once

#include <cstdint>
#include <vector>

namespace mv_bench::gif {

// 1920 × 1200 BGRx frames for the GIF benchmarks.
constexpr std::uint32_t kW = 1920, kH = 1200;
using Frame = std::vector<std::uint8_t>;

// A desktop-like still: panels, a title bar and lines of "text" blocks. Every
// recording starts from it.
Frame desktop();

// One kind of recording: turns the previous frame into the next one.
struct Scene {
    const char* name;
    void (*step)(Frame& frame, int index);
};

// A 400 × 300 area changing on a still screen, text scrolling over the whole
// frame, and noisy video. Each keeps its own state, so a process runs each
// scene once.
const std::vector<Scene>& scenes();

}  // namespace mv_bench::gif
