#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-ocr/src/engine/backend.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mv_ocr::recognition {

// The locale keys of a failed recognition.
inline constexpr std::string_view kNoLanguageKey = "ocr.noLanguage";
inline constexpr std::string_view kFailedKey = "ocr.failed";

// The tag to recognise in: the trimmed language setting when it is not
// blank, else "ko" for the Korean interface and "en-US" for any other.
std::string preferred_language(std::string_view ocr_language_setting,
                               std::string_view interface_language);

// What a recognition reads of the application, each taken when needed
// (under the OCR lock, one read at a time).
struct RecognitionContext {
    std::function<std::string()> preferred_language;
    std::function<bool()> keep_lines;  // capture.ocrKeepLines
    // The smart actions of QR payloads and of a text.
    std::function<std::vector<ResultAction>(const std::vector<std::string>&)> qr_actions;
    std::function<std::vector<ResultAction>(std::string_view)> text_actions;
};

// Decodes the QR codes, then recognises the text, under the OCR lock. Fails
// with a locale key only when the recognition failed and no QR code was
// read; the failure is logged with the engine's text.
mv_core::Result<OcrResult, std::string> recognize_image(const RecognitionContext& context,
                                                        engine::Backend& backend,
                                                        const mv_core::image::Image& image);

}  // namespace mv_ocr::recognition
