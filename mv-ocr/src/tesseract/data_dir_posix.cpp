#include "mv-ocr/src/tesseract/backend.h"

namespace mv_ocr::tesseract {

// Where Debian's tesseract-ocr-eng and tesseract-ocr-kor put their data.
std::filesystem::path default_data_dir() { return "/usr/share/tesseract-ocr/5/tessdata"; }

}  // namespace mv_ocr::tesseract
