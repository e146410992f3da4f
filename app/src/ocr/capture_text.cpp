#include "app/src/ocr/capture_text.h"

namespace mirvane_lib::ocr {

// Text recognition is not joined to the program yet.
mv_core::Result<SharedOcrResult, std::string> capture_text(state::AppState&,
                                                           capture::CaptureRecord&,
                                                           const mv_core::image::Image*) {
    return std::string("ocr.failed");
}

}  // namespace mirvane_lib::ocr
