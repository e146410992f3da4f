/*
 * Answers the recognition code's request for a backend with the Windows one.
 */
#include "app/src/ocr/recognition.h"
#include "mv-ocr/src/win/ocr_engine.h"

namespace mirvane_lib::ocr {

mv_ocr::engine::Backend& platform_backend() { return mv_ocr::win::platform_backend(); }

}  // namespace mirvane_lib::ocr
