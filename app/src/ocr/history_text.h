#pragma once

// The text of an item of the history library: the text stored with it, or
// a new recognition of its image file.

#include <cstdint>
#include <string>

#include "mv-core/src/base/result.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::ocr {

// Unless `force` is set, the stored text when there is one (`cached` true,
// no lines, no image read). Otherwise the item's image file is recognised
// and, when the settings allow it, its text stored; a failure to store it
// fails the call. Errors are locale keys: "error.history" (also for an
// unknown id while the stored text is looked up), "error.unknown" (no such
// item), "error.tooLarge", "error.invalidImage", "ocr.noLanguage",
// "ocr.failed".
mv_core::Result<mv_ocr::recognition::OcrResult, std::string> history_text(state::AppState& state,
                                                                          std::int64_t id,
                                                                          bool force);

}  // namespace mirvane_lib::ocr
