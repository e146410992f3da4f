#pragma once

// Text recognition on Windows: the Windows Runtime engine where it has a
// recognizer language installed, else Tesseract over the language data in
// the "tessdata" folder beside the executable (under Wine, and on a
// Windows without an OCR language pack). Any thread may call; each call
// blocks until the engine has answered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/image/image.h"
#include "mv-ocr/src/engine/backend.h"

namespace mv_ocr::win {

// The tags of the installed recognizer languages; empty when none.
std::vector<std::string> available_languages();

// An engine for the tag, else for the user's profile languages, else the
// "language pack" error.
engine::Outcome<std::unique_ptr<engine::Engine>> create_engine(
    const std::optional<std::string>& language);

engine::Outcome<engine::OcrOutput> recognize(const mv_core::image::Image& image,
                                             const std::optional<std::string>& language);

// "OCR: {message} ({code})" from the thread's error information, else from
// the system's text for the code.
std::string error_text(std::uint32_t code);

// The backend the calls above use, chosen once per process.
engine::Backend& platform_backend();

// The Windows Runtime engine alone; null when its classes cannot be
// activated (as under Wine).
engine::Backend* windows_runtime_backend();

}  // namespace mv_ocr::win
