#include <mutex>
#include <optional>
#include <string>

#include "app/src/ocr/recognition.h"
#include "app/src/win/steps/context.h"
#include "mv-ocr/src/engine/recognize.h"

namespace mirvane_lib::win::steps {

// The lines of text around a click, read in the preferred language under
// the process's recognition lock (one recognition at a time).
mirvane_lib::steps::RecognizedLines recognize_label_text(state::AppState& state,
                                                         const mv_core::image::Image& picture) {
    const std::string language = ocr::preferred_language(state);
    std::lock_guard lock(ocr::ocr_lock());
    auto output = mv_ocr::engine::recognize(ocr::backend(state), picture.view(),
                                            std::optional<std::string>(language));
    if (!output) return std::move(output).error();
    return std::move(output->lines);
}

}  // namespace mirvane_lib::win::steps
