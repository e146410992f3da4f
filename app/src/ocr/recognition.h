#pragma once

// Text recognition over the application's settings: the language to ask
// for, the line joining, the smart actions, and the recognizer in use.

#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-ocr/src/engine/backend.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::ocr {

using mv_ocr::recognition::ocr_lock;
using mv_ocr::recognition::OcrResult;

// The platform's recognizer, made once per process: on Windows its own
// engine or Tesseract beside the executable, elsewhere Debian's Tesseract.
mv_ocr::engine::Backend& platform_backend();

// The state's recognizer: the one it was given, else the platform's.
mv_ocr::engine::Backend& backend(state::AppState& state);

// The tag recognition asks for: the configured language when it is not
// blank, else the interface language's ("ko" or "en-US").
std::string preferred_language(const state::AppState& state);

// The smart actions found in a text, as results carry them.
std::vector<mv_ocr::recognition::ResultAction> text_actions(std::string_view text);

// Reads the QR codes and the text of `image` under the OCR lock; the error
// is a locale key ("ocr.noLanguage" or "ocr.failed").
mv_core::Result<OcrResult, std::string> recognize_image(state::AppState& state,
                                                        const mv_core::image::Image& image);

}  // namespace mirvane_lib::ocr
