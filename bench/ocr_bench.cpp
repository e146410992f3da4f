// Times text recognition of a 1920 × 1080 screenshot of text and of a
// 640 × 180 label crop, through the recognition rules and the engine the
// program uses (on Windows the platform engine, else Tesseract; natively
// Tesseract). Run natively with OMP_THREAD_LIMIT=1 on a shared machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "mv-core/src/image/png/decode.h"
#include "mv-ocr/src/engine/recognize.h"
#ifdef _WIN32
#include "mv-ocr/src/win/ocr_engine.h"
#else
#include "mv-ocr/src/tesseract/backend.h"
#endif

namespace {

using mv_core::image::Image;

// Decodes the fixture, tiles it into a full screen, cuts the label out of that screen and times
// recognition of both pictures. main picks the backend at compile time and passes it to run as a
// reference, so the same timing code serves either engine. Any failure to read or recognise ends
// the process with exit code 1, so a printed line stands for rounds that all succeeded.
Image load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto image = mv_core::image::png::decode_png(bytes, 100'000'000);
    if (!image) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::move(image).value();
}

// The text fixture tiled over a screen: two columns of six blocks.
Image screenshot(const Image& tile) {
    const std::uint32_t w = 1920, h = 1080;
    // Starts as opaque white, which stays visible wherever no tile is copied.
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4, 255);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t ty = y % tile.height();
        for (std::uint32_t x = 0; x < w; ++x) {
            // Columns are 960 pixels wide: x = 1000 reads tile column 40. A narrower tile leaves a
            // white margin, and a wider one is cut off.
            const std::uint32_t tx = x % 960;
            if (tx >= tile.width()) continue;
            std::copy_n(tile.pixels().data() + (std::size_t{ty} * tile.width() + tx) * 4, 4,
                        pixels.data() + (std::size_t{y} * w + x) * 4);
        }
    }
    return *Image::from_raw(w, h, std::move(pixels));
}

void run(mv_ocr::engine::Backend& backend, const char* name, const Image& image, int rounds) {
    std::vector<double> ms;
    std::size_t lines = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto output = mv_ocr::engine::recognize(backend, image.view(), "en-US");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // Checked after the clock has been read, so the check is not timed.
        if (!output) {
            std::fprintf(stderr, "%s: %s\n", name, output.error().c_str());
            std::exit(1);
        }
        lines = output->lines.size();
    }
    // Sorting puts the minimum first and the median at half the count: index 1 of 3 rounds, index
    // 5 of 10, the upper of the two middle values. At least one round is needed.
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s %4ux%-4u %3zu lines  median %7.1f ms  min %7.1f ms  (%d runs)\n", name,
                image.width(), image.height(), lines, ms[ms.size() / 2], ms[0], rounds);
}

}  // namespace

int main() {
#ifdef _WIN32
    mv_ocr::engine::Backend& backend = mv_ocr::win::platform_backend();
#else
    // Declared in main itself so that it outlives the reference used by both runs.
    mv_ocr::tesseract::TesseractBackend tesseract;
    mv_ocr::engine::Backend& backend = tesseract;
#endif
    const Image tile = load(MV_OCR_BENCH_DATA "/ocr_english.png");
    const Image screen = screenshot(tile);
    const Image label = *screen.view().crop({0, 0, 640, 180});
    run(backend, "screenshot of text", screen, 3);
    run(backend, "label crop", label, 10);
}
