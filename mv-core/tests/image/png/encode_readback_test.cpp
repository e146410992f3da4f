// Every file the encoder writes for the benchmark's images and the fuzz
// seeds, read back by libspng.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/synthetic_images.h"
#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/image/png/libspng_reader.h"

namespace mv_core::image::png {
namespace {

void expect_reads_back(const ImageView& view, std::initializer_list<unsigned> thread_counts) {
    for (const unsigned threads : thread_counts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        auto png = encode_png(view, threads);
        ASSERT_TRUE(png) << png.error();
        EXPECT_TRUE(testing::libspng_reads_colours(*png, view));
    }
}

// The benchmark's screens and photos at 4K, and at sizes whose rows end
// inside a vector block or make bands of odd heights.
TEST(EncodePngReadBack, BenchmarkImagesReadBackThroughLibspng) {
    const struct {
        std::uint32_t w, h;
    } sizes[] = {{3840, 2160}, {1, 1}, {7, 3}, {1921, 1081}, {2561, 1439}};
    for (const auto& size : sizes) {
        for (const bool screen : {true, false}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) +
                         (screen ? " screen" : " photo"));
            const Image image = screen ? mv_bench::screenshot_like(size.w, size.h)
                                       : mv_bench::photo_like(size.w, size.h);
            expect_reads_back(image.view(), {1, 8});
        }
    }
}

#ifdef MV_FUZZ_CORPUS
// The round-trip fuzzer's seeds as it reads them: a PNG file is decoded
// and encoded again; anything else is a byte of width (1 to 64) and then
// BGRx pixels. The decoder's seeds are PNG files.
TEST(EncodePngReadBack, FuzzSeedsReadBackThroughLibspng) {
    int encoded = 0;
    for (const char* corpus : {"png_round_trip", "png_decode", "png_decode_paths"}) {
        const std::filesystem::path folder = std::filesystem::path(MV_FUZZ_CORPUS) / corpus;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            const bool is_png =
                bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
            if (is_png) {
                auto image = decode_png(bytes, 1u << 20);
                if (!image) continue;  // damaged on purpose
                expect_reads_back(image->view(), {1, 3});
                ++encoded;
                continue;
            }
            if (bytes.size() < 5) continue;
            const std::uint32_t width = 1 + bytes[0] % 64;
            const auto height = static_cast<std::uint32_t>((bytes.size() - 1) / (width * 4));
            if (height == 0) continue;
            auto image = Image::from_raw(
                width, height,
                std::vector<std::uint8_t>(bytes.begin() + 1,
                                          bytes.begin() + 1 + std::size_t{width} * 4 * height));
            ASSERT_TRUE(image);
            expect_reads_back(image->view(), {1, 3});
            ++encoded;
        }
    }
    EXPECT_GE(encoded, 10);  // the seeds were found
}
#endif

}  // namespace
}  // namespace mv_core::image::png
