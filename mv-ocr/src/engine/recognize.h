#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/image/image.h"
#include "mv-ocr/src/engine/backend.h"

namespace mv_ocr::engine {

// Contains "language pack", which callers look for.
inline constexpr std::string_view kNoLanguagePackText =
    "OCR: no OCR language pack is installed (Settings \xE2\x80\xBA Time & language \xE2\x80\xBA "
    "Language)";

// "OCR: {message} (0x{code:08X})".
std::string error_text(std::string_view message, std::uint32_t code);

// How recognize() sizes the bitmap handed to the engine.
enum class Scaling { Keep, Double, Fit };
struct ScalePlan {
    Scaling scaling = Scaling::Keep;
    std::uint32_t width = 0;   // of the bitmap handed over
    std::uint32_t height = 0;  // (for Fit, what resize_to_fit gives)
    float scale = 1.0f;        // bitmap width ÷ image width
};
// Images wider or higher than the engine's maximum are fitted into it;
// images below 900 px on both sides are doubled while the double fits.
ScalePlan plan_scale(std::uint32_t width, std::uint32_t height, std::uint32_t max_dimension);

// Every pixel becomes a 2 × 2 block.
mv_core::image::Image double_image(const mv_core::image::ImageView& view);

// The tag's engine, else the user's profile languages' engine, else the
// "language pack" error.
Outcome<std::unique_ptr<Engine>> create_engine(Backend& backend,
                                               const std::optional<std::string>& language);

// Recognises the image: an empty image gives an empty output at once; boxes
// come back in the image's own pixels. Logs one line at Info.
Outcome<OcrOutput> recognize(Backend& backend, const mv_core::image::ImageView& image,
                             const std::optional<std::string>& language);

}  // namespace mv_ocr::engine
