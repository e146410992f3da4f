#pragma once

#include <filesystem>
#include <string>

#include "mv-core/src/image/image.h"

namespace mv_ocr::testing {

// The test data in the source tree (under Wine, through its Z: drive).
std::filesystem::path data_dir();

// Decodes a PNG of the test data; fails the test when it cannot.
mv_core::image::Image load_png(const std::string& name);

}  // namespace mv_ocr::testing
