#pragma once

// The seam between the recognition rules (scaling, mapping boxes back,
// joining, logging) and a text recognizer: the Windows Runtime engine, the
// Tesseract library, or a scripted fake in tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-ocr/src/engine/ocr_types.h"

namespace mv_ocr::engine {

// Failures of a recognizer are one line of text for the user.
template <typename T>
using Outcome = mv_core::Result<T, std::string>;

// Tightly packed blue, green, red, alpha pixels, rows top to bottom.
struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> bgra;
};

// A recognizer's answer, its boxes in pixels of the bitmap it was given.
struct Recognition {
    std::vector<OcrLine> lines;
    std::optional<double> text_angle;
};

// One recognizer for one language. Not shared between threads.
class Engine {
public:
    virtual ~Engine() = default;
    virtual Outcome<Recognition> recognize(const Bitmap& bitmap) = 0;
    // The language tag it recognises ("en-US"); empty when unreadable.
    virtual std::string language() = 0;
};

// A source of engines. Any thread may call it.
class Backend {
public:
    virtual ~Backend() = default;
    // The tags of the installed languages; empty when none or unreadable.
    virtual std::vector<std::string> available_languages() = 0;
    // The largest width or height the engine takes.
    virtual Outcome<std::uint32_t> max_image_dimension() = 0;
    // An engine for the tag, or null when the tag is malformed, unsupported,
    // not installed or the creation failed.
    virtual std::unique_ptr<Engine> try_create_from_language(std::string_view tag) = 0;
    // An engine for the user's profile languages, or null.
    virtual std::unique_ptr<Engine> try_create_from_user_profile_languages() = 0;
};

}  // namespace mv_ocr::engine
