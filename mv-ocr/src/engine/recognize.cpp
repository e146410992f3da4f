/*
 * Turns an image into recognised text: plan_scale picks the bitmap size from the engine's maximum,
 * the pixels are doubled, fitted or passed on, create_engine picks a recognizer, and the boxes it
 * returns are multiplied back into the image's own pixels. The plan's scale ties both ends
 * together, so it must describe the bitmap really handed over. Failures travel back as text
 * through Outcome, and the log line is written only once an engine has answered.
 */
#include "mv-ocr/src/engine/recognize.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mv-core/src/image/resize.h"
#include "mv-core/src/log/facade.h"

namespace mv_ocr::engine {
namespace {

constexpr std::string_view kTarget = "mv_ocr::win";
constexpr std::uint32_t kDoubleBelow = 900;

OcrOutput empty_output() { return OcrOutput{}; }

}  // namespace

std::string error_text(std::string_view message, std::uint32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
    std::string out = "OCR: ";
    out.append(message);
    out += " (0x";
    out += hex;
    out += ')';
    return out;
}

ScalePlan plan_scale(std::uint32_t width, std::uint32_t height, std::uint32_t max_dimension) {
    // A maximum of 0 counts as 1, which keeps the scale above zero. The 64-bit copies keep 2 * w
    // from wrapping.
    const std::uint64_t m = std::max<std::uint32_t>(max_dimension, 1);
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    if (w > m || h > m) {
        // The sizes resize_to_fit gives: the aspect ratio kept, rounded.
        const double scale = std::min(double(m) / double(w), double(m) / double(h));
        // At least 1, so a very thin image keeps a row: 10000 × 2 with a maximum of 2000 has the
        // scale 0.2 and gives 2000 × 1, although 0.4 rounds to 0.
        const auto fit = [&](std::uint64_t length) {
            return static_cast<std::uint32_t>(std::max(std::round(double(length) * scale), 1.0));
        };
        const std::uint32_t new_w = fit(w);
        // The scale comes from the rounded width: 1000 × 3000 with a maximum of 2000 gives 667 ×
        // 2000 and 0.667, not 0.6667.
        return {Scaling::Fit, new_w, fit(h), static_cast<float>(new_w) / static_cast<float>(w)};
    }
    // 899 × 500 is doubled when the maximum is at least 1798 and kept at 1797. Past this test both
    // sides are below 900, so doubling cannot overflow.
    if (std::max(w, h) >= kDoubleBelow || 2 * w > m || 2 * h > m) {
        return {Scaling::Keep, width, height, 1.0f};
    }
    return {Scaling::Double, width * 2, height * 2, 2.0f};
}

mv_core::image::Image double_image(const mv_core::image::ImageView& view) {
    const std::uint32_t w = view.width();
    const std::uint32_t h = view.height();
    const std::size_t out_row = std::size_t{w} * 2 * mv_core::image::kBytesPerPixel;
    std::vector<std::uint8_t> out(out_row * h * 2);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = view.row(y).data();
        std::uint8_t* dst = out.data() + out_row * y * 2;
        for (std::uint32_t x = 0; x < w; ++x) {
            // Source pixel x = 3 fills bytes 24 to 31 of the output row.
            std::memcpy(dst + x * 8, src + x * 4, 4);
            std::memcpy(dst + x * 8 + 4, src + x * 4, 4);
        }
        // Source row y becomes output rows 2y and 2y + 1, the second copied whole from the first.
        std::memcpy(dst + out_row, dst, out_row);
    }
    return *mv_core::image::Image::from_raw(w * 2, h * 2, std::move(out));
}

Outcome<std::unique_ptr<Engine>> create_engine(Backend& backend,
                                               const std::optional<std::string>& language) {
    // An empty tag counts as none. A tag without an engine is no error but falls through to the
    // profile languages.
    if (language && !language->empty()) {
        if (auto engine = backend.try_create_from_language(*language)) return engine;
    }
    if (auto engine = backend.try_create_from_user_profile_languages()) return engine;
    return std::string(kNoLanguagePackText);
}

Outcome<OcrOutput> recognize(Backend& backend, const mv_core::image::ImageView& image,
                             const std::optional<std::string>& language) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t width = image.width();
    const std::uint32_t height = image.height();
    // Tested before the backend is asked anything, so an empty image succeeds even where no
    // language pack is installed.
    if (width == 0 || height == 0) return empty_output();

    auto max_dimension = backend.max_image_dimension();
    if (!max_dimension) return std::move(max_dimension).error();
    const ScalePlan plan = plan_scale(width, height, *max_dimension);
    // A side scaled down to nothing leaves no pixels to read.
    if (plan.width == 0 || plan.height == 0) return empty_output();

    // The bitmap only points at its pixels, so whichever of scaled and packed holds them must live
    // until the engine has answered.
    std::optional<mv_core::image::Image> scaled;
    if (plan.scaling == Scaling::Double) {
        scaled = double_image(image);
    } else if (plan.scaling == Scaling::Fit) {
        scaled = mv_core::image::resize_to_fit(image, *max_dimension, *max_dimension);
    }
    Bitmap bitmap;
    std::vector<std::uint8_t> packed;
    if (scaled) {
        bitmap = {scaled->width(), scaled->height(), scaled->pixels()};
    } else if (image.stride() == std::uint64_t{width} * mv_core::image::kBytesPerPixel) {
        // The rows already touch, so the view is used without a copy.
        bitmap = {
            width, height,
            image.pixels().first(std::size_t{width} * height * mv_core::image::kBytesPerPixel)};
    } else {
        // Bitmap has no stride, so padded rows are copied together without their padding.
        packed.reserve(std::size_t{width} * height * mv_core::image::kBytesPerPixel);
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto row = image.row(y);
            packed.insert(packed.end(), row.begin(), row.end());
        }
        bitmap = {width, height, packed};
    }
    // A doubled bitmap gives 0.5: a box at x = 300 goes back to 150.
    const float k = 1.0f / plan.scale;

    auto engine = create_engine(backend, language);
    if (!engine) return std::move(engine).error();
    auto recognition = (*engine)->recognize(bitmap);
    if (!recognition) return std::move(recognition).error();

    OcrOutput output;
    output.text_angle = recognition->text_angle;
    output.lines = std::move(recognition->lines);
    for (std::size_t i = 0; i < output.lines.size(); ++i) {
        OcrLine& line = output.lines[i];
        // A word whose box is not finite stays: its text belongs to the line
        // and to the sensitive-text rules; only its box is left out where
        // one is needed (has_finite_box).
        for (OcrWord& word : line.words) {
            word.x *= k;
            word.y *= k;
            word.w *= k;
            word.h *= k;
        }
        if (i > 0) output.text += '\n';
        output.text += line.text;
    }
    // Asked of the engine, not taken from the argument, because create_engine may have fallen back
    // to another language.
    output.language = (*engine)->language();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    output.ms = static_cast<float>(std::chrono::duration<double, std::milli>(elapsed).count());

    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", double(output.ms));
    mv_core::log::log_info(kTarget, mv_core::log::format_text(
                                        "ocr: {}x{} \xE2\x86\x92 {} lines, lang={}, {} ms", width,
                                        height, output.lines.size(), output.language, ms));
    return output;
}

}  // namespace mv_ocr::engine
