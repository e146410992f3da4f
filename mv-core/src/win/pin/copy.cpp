/*
 * Puts a pin's image on the clipboard as a DIB and, where encoding succeeds, as a PNG too. Both
 * come from the pin's stored pixels at their original size, so zoom, opacity and frame leave no
 * trace in the copy. A clipboard failure is only logged.
 */
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/window.h"

namespace mv_core::win::pin {

void copy_pin(const PinWindow& pin) {
    const image::ImageView view(pin.pixels, std::uint64_t{pin.width} * image::kBytesPerPixel,
                                pin.width, pin.height);
    // A bitmap alone still pastes: a PNG that cannot be made is left out.
    auto png = image::png::encode_png(view);
    const std::vector<std::uint8_t> dib = image::to_dib(view);
    // The spans point into `png` and `dib`, which therefore have to outlive the put.
    std::optional<std::span<const std::uint8_t>> png_bytes;
    if (png) png_bytes = std::span<const std::uint8_t>(*png);
    if (auto put = clipboard::put(std::span<const std::uint8_t>(dib), png_bytes, {}); !put) {
        log::log_or_drop(log::Level::Warn, kLogTarget, "pin copy: " + put.error().display());
    }
}

}  // namespace mv_core::win::pin
