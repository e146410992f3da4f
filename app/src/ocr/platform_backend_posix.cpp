// Away from Windows the program's recognizer is Tesseract over Debian's
// language data.
#include "app/src/ocr/recognition.h"
#include "mv-ocr/src/tesseract/backend.h"

namespace mirvane_lib::ocr {

mv_ocr::engine::Backend& platform_backend() {
    static mv_ocr::tesseract::TesseractBackend backend;
    return backend;
}

}  // namespace mirvane_lib::ocr
