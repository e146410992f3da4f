#pragma once

#include <cstdint>

#include "mv-core/src/image/image.h"

namespace mv_bench {

// A desktop-like screen: flat panels, title bars, lines of small "glyphs",
// icons and a gradient, the mix that screenshots hold.
mv_core::image::Image screenshot_like(std::uint32_t width, std::uint32_t height);

// Smooth shapes under fine noise, as a photo of the world has them.
mv_core::image::Image photo_like(std::uint32_t width, std::uint32_t height);

}  // namespace mv_bench
