/*
 * Turns a file name in the MV_OCR_TEST_DATA folder into a decoded image, reading the whole PNG
 * into memory first.
 */
#include "mv-ocr/tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "mv-core/src/image/png/decode.h"

namespace mv_ocr::testing {

std::filesystem::path data_dir() { return std::filesystem::path(MV_OCR_TEST_DATA); }

mv_core::image::Image load_png(const std::string& name) {
    const auto path = data_dir() / name;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto image = mv_core::image::png::decode_png(bytes, 100'000'000);
    if (!image) {
        ADD_FAILURE() << "cannot read " << path.string() << ": " << image.error().display();
        // ADD_FAILURE records the failure but does not stop the test, so a value must still be
        // returned: one opaque white pixel.
        return *mv_core::image::Image::from_raw(1, 1, {255, 255, 255, 255});
    }
    return std::move(image).value();
}

}  // namespace mv_ocr::testing
