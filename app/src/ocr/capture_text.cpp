#include "app/src/ocr/capture_text.h"

#include <optional>
#include <utility>

#include "app/src/capture/capture_record.h"
#include "app/src/ocr/recognition.h"
#include "app/src/ocr/stored_text.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/image/png/decode.h"

namespace mirvane_lib::ocr {

mv_core::Result<SharedOcrResult, std::string> capture_text(state::AppState& state,
                                                           capture::CaptureRecord& record,
                                                           const mv_core::image::Image* image) {
    if (const auto cached = record.ocr_cache_copy()) {
        auto copy = std::make_shared<OcrResult>(*cached);
        copy->cached = true;
        return SharedOcrResult(std::move(copy));
    }

    // No lock is held from here to the end of the recognition.
    std::optional<mv_core::image::Image> decoded;
    if (image == nullptr) {
        auto read =
            mv_core::image::png::decode_png(record.png, mv_core::image::png::kDecodeLimitPixels);
        if (!read) return state::error_key(std::move(read).error());
        decoded.emplace(std::move(read).value());
        image = &*decoded;
    }
    auto recognised = recognize_image(state, *image);
    if (!recognised) return std::move(recognised).error();
    auto fresh = std::make_shared<const OcrResult>(std::move(recognised).value());

    // Two calls for one capture may both have recognised: the later one to
    // get here stays cached.
    record.set_ocr_cache(fresh);

    if (const auto row = record.history_id_copy()) {
        // The caller gets the text even when the library cannot keep it; the
        // store access has logged why.
        (void)store_text_if_allowed(state, *row, fresh->text);
    }
    return fresh;
}

}  // namespace mirvane_lib::ocr
