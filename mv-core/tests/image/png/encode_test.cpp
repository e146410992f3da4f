#include "mv-core/src/image/png/encode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

#include "mv-core/src/image/png/decode.h"
#include "mv-core/tests/image/png/fixture.h"
#include "mv-core/tests/image/png/libspng_reader.h"
#include "mv-core/tests/image/png/random_images.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image::png {
namespace {

using testing::read_chunks;

std::vector<std::string> chunk_types(const std::vector<std::uint8_t>& png) {
    std::vector<std::string> types;
    for (const auto& chunk : read_chunks(png)) {
        EXPECT_TRUE(chunk.crc_ok) << chunk.type;
        if (types.empty() || types.back() != chunk.type) types.push_back(chunk.type);
    }
    return types;
}

// The image as decoding gives it back: the fourth byte becomes 255.
Image opaque(Image image) {
    auto px = image.mutable_pixels();
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return image;
}

TEST(EncodePng, RoundTripsOnePixelAsRedGreenBlue) {
    const Image one = testing::solid(1, 1, 0x10, 0x20, 0x30, 0x40);
    auto png = encode_png(one.view());
    ASSERT_TRUE(png);
    const auto chunks = read_chunks(*png);
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "sRGB");
    EXPECT_EQ(chunks[1].data, std::vector<std::uint8_t>{0});

    auto back = decode_png(*png, kDecodeLimitPixels);
    ASSERT_TRUE(back);
    EXPECT_EQ(testing::bytes_at(*back, 0, 0), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
}

// One thread writes a single stream; more threads join bands of rows.
TEST(EncodePng, WritesOnlyTheFixedChunksAndRoundTripsOnAnyThreadCount) {
    const struct {
        std::uint32_t w, h;
    } sizes[] = {{1, 1}, {7, 3}, {1000, 700}, {1023, 1031}, {3, 200000}};
    for (const auto& size : sizes) {
        const Image image = testing::pattern(size.w, size.h);
        for (unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " on " +
                         std::to_string(threads));
            auto png = encode_png(image.view(), threads);
            ASSERT_TRUE(png) << png.error();
            EXPECT_EQ(chunk_types(*png),
                      (std::vector<std::string>{"IHDR", "sRGB", "IDAT", "IEND"}));
            auto back = decode_png(*png, kDecodeLimitPixels);
            ASSERT_TRUE(back) << back.error();
            EXPECT_TRUE(*back == opaque(image));
        }
    }
}

TEST(EncodePng, EncodesOnlyThePixelsOfAViewWithALargerStride) {
    const Image big = testing::pattern(900, 700);
    const Rect part{13, 21, 801, 650};  // many pixels, so that bands are used
    const ImageView view(big.pixels().subspan((21 * 900 + 13) * 4), 900 * 4, 801, 650);
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        auto png = encode_png(view, threads);
        ASSERT_TRUE(png);
        auto back = decode_png(*png, kDecodeLimitPixels);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == opaque(*big.view().crop(part)));
    }
}

// The image data inflated by zlib, which checks the stream's end and its
// Adler-32 on its own; empty when zlib refuses it.
std::vector<std::uint8_t> inflate_image_data(const std::vector<std::uint8_t>& png,
                                             std::size_t expected) {
    std::vector<std::uint8_t> stream;
    for (const auto& chunk : read_chunks(png)) {
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    }
    std::vector<std::uint8_t> out(expected + 1);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK) return {};
    out.resize(size);
    return out;
}

// Encodes `image` on each thread count: our decoder and libspng read its
// colours back exactly, and zlib inflates its image data to the filtered
// rows' size. The bytes themselves may differ between runs: igzip now and
// then writes a code of a band another way (seen under load, natively and
// under Wine).
void expect_round_trips(const testing::RandomImage& image,
                        std::initializer_list<unsigned> thread_counts) {
    const Image expected = image.decoded();
    const std::size_t raw = (std::size_t{image.width} * 3 + 1) * image.height;
    for (const unsigned threads : thread_counts) {
        SCOPED_TRACE(threads);
        auto png = encode_png(image.view(), threads);
        ASSERT_TRUE(png) << png.error();
        auto back = decode_png(*png, kDecodeLimitPixels);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(*back == expected);
        EXPECT_TRUE(testing::libspng_reads_colours(*png, image.view()));
        EXPECT_EQ(inflate_image_data(*png, raw).size(), raw);
    }
}

// Random images of every shape the bands meet: a single pixel, rows that
// each make a band of their own, a width of 16,384, images of many bands,
// rows at odd addresses.
TEST(EncodePng, RandomImagesRoundTripOnEveryThreadCount) {
    using testing::Content;
    const struct {
        std::uint32_t w, h, padding;
    } shapes[] = {{1, 1, 0},       {1, 1, 3},       {2, 1, 1},      {1, 7, 5},
                  {5, 3, 2},       {16384, 40, 0},  {16384, 7, 1},  {180000, 3, 3},
                  {1920, 1080, 0}, {1920, 1080, 7}, {333, 4000, 1}, {4001, 333, 64}};
    std::uint32_t seed = 1;
    for (const auto& shape : shapes) {
        for (Content content : {Content::Noise, Content::Screen}) {
            const auto image =
                testing::random_image(shape.w, shape.h, shape.padding, content, seed++);
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " +" +
                         std::to_string(shape.padding) +
                         (content == Content::Noise ? " noise" : " screen"));
            expect_round_trips(image, {1, 2, 3, 8});
        }
    }
}

// Runs of rows repeating the one above, at a band's start, middle and
// end, across a band boundary, at the end of the image, shorter than the
// runs written apart and just as long, and an image of one row repeated.
TEST(EncodePng, RunsOfRepeatedRowsRoundTripWhereverTheyFall) {
    // 3001 filtered bytes a row: bands of 50 rows in 200, of 60 in 300.
    constexpr std::uint32_t kWidth = 1000;
    const struct {
        const char* name;
        std::uint32_t height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first row, count
    } cases[] = {
        {"at a band's start", 200, {{50, 20}}},
        {"in a band's middle", 200, {{70, 10}}},
        {"at a band's end", 200, {{40, 10}}},
        {"across bands", 300, {{50, 100}}},
        {"at the image's end", 200, {{150, 50}}},
        {"three, four and five rows", 200, {{10, 3}, {20, 4}, {30, 5}}},
        {"back to back with one row between", 200, {{10, 6}, {17, 6}}},
        {"the whole image", 500, {{1, 499}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = testing::random_image(kWidth, c.height, 4, testing::Content::Noise, c.height);
        for (const auto& [first, count] : c.runs) {
            for (std::uint32_t y = first; y < first + count; ++y) {
                std::copy_n(image.bytes.data() + (y - 1) * image.stride, std::size_t{kWidth} * 4,
                            image.bytes.data() + y * image.stride);
            }
        }
        expect_round_trips(image, {1, 3});
    }
}

// Encodes from many threads at once share the worker pool and its
// buffers: each file holds exactly its own image's pixels.
TEST(EncodePng, ConcurrentEncodesEachGetTheirOwnPixels) {
    std::vector<testing::RandomImage> images;
    for (std::uint32_t i = 0; i < 6; ++i) {
        images.push_back(testing::random_image(
            700 + 61 * i, 500 + 97 * i, i,
            i % 2 ? testing::Content::Noise : testing::Content::Screen, 100 + i));
    }
    std::vector<std::string> faults(images.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < images.size(); ++i) {
            threads.emplace_back([&, i] {
                const Image expected = images[i].decoded();
                const std::size_t raw = (std::size_t{images[i].width} * 3 + 1) * images[i].height;
                for (int round = 0; round < 5 && faults[i].empty(); ++round) {
                    auto png = encode_png(images[i].view(), 8);
                    if (!png) {
                        faults[i] = "round " + std::to_string(round) + ": " + png.error().display();
                        continue;
                    }
                    auto back = decode_png(*png, kDecodeLimitPixels);
                    if (!back || !(*back == expected) ||
                        inflate_image_data(*png, raw).size() != raw) {
                        faults[i] = "round " + std::to_string(round) + ": other pixels";
                    }
                }
            });
        }
    }
    for (std::size_t i = 0; i < images.size(); ++i) EXPECT_EQ(faults[i], "") << i;
}

TEST(EncodePng, RefusesMoreThanTheLimitWithoutOutput) {
    // A stride of 0 repeats one row, so no 1 GiB buffer is needed.
    const std::vector<std::uint8_t> row(16385 * 4, 0x55);
    auto refused = encode_png(ImageView(row, 0, 16385, 16384));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Error::too_large(16385, 16384));

    auto attempted = encode_png(ImageView(row, 0, 16384, 16384));
    ASSERT_TRUE(attempted);
    EXPECT_EQ(read_chunks(*attempted)[0].data[2], 0x40);  // width 0x4000
}

}  // namespace
}  // namespace mv_core::image::png
