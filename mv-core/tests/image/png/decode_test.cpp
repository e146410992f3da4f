/*
 * Tests decode_png from file bytes to finished pixels, and the errors it gives instead. Small
 * files come from build_png, which turns a RawPng description into a PNG, so each colour type and
 * depth can be set by hand; the damaged files start from encode_png's output. Expected pixels are
 * in blue, green, red, alpha order, the reverse of the file's colour order. The size limit is
 * tested with files that hold a header but no pixel data.
 */
#include "mv-core/src/image/png/decode.h"

#include <gtest/gtest.h>

#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/image/allocation_probe.h"
#include "mv-core/tests/image/png/fixture.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image::png {
namespace {

using testing::build_png;
using testing::RawPng;
using Bytes = std::vector<std::uint8_t>;

TEST(DecodePng, ExpandsEveryColourTypeToBlueGreenRedAlpha) {
    // Samples of 16 bits keep their high byte, so 0x0102 becomes 0x01, while a 1-bit grey sample
    // stretches to 0 or 255. In the 2-bit palette case 0b01100000 holds the indices 1 and 2: entry
    // 1 has alpha 128, and entry 2 lies past the two tRNS values.
    const struct {
        const char* name;
        RawPng png;
        Bytes pixels;  // both pixels of a 2 × 1 image
    } cases[] = {
        {"grey", {2, 1, 8, 0, {{10, 250}}, {}, {}}, {10, 10, 10, 255, 250, 250, 250, 255}},
        {"grey, 1 bit", {2, 1, 1, 0, {{0b10000000}}}, {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey with alpha", {2, 1, 8, 4, {{10, 20, 200, 0}}}, {10, 10, 10, 20, 200, 200, 200, 0}},
        {"grey with alpha, 16 bits",
         {2, 1, 16, 4, {{0xAB, 0x00, 0xFF, 0xFF, 0x01, 0x02, 0x00, 0x00}}},
         {0xAB, 0xAB, 0xAB, 0xFF, 0x01, 0x01, 0x01, 0x00}},
        {"rgb", {2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {"rgb, 16 bits",
         {2, 1, 16, 2, {{0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}}},
         {0x56, 0x34, 0x12, 255, 0x80, 0x00, 0xFF, 255}},
        {"rgba", {2, 1, 8, 6, {{1, 2, 3, 4, 5, 6, 7, 8}}}, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"palette", {2, 1, 8, 3, {{1, 0}}, {9, 8, 7, 1, 2, 3}, {}}, {3, 2, 1, 255, 7, 8, 9, 255}},
        // Entries past the end of tRNS are opaque.
        {"palette, 2 bits, with transparency",
         {2, 1, 2, 3, {{0b01100000}}, {9, 8, 7, 1, 2, 3, 50, 60, 70}, {255, 128}},
         {3, 2, 1, 128, 70, 60, 50, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_png(build_png(c.png), kDecodeLimitPixels);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width(), 2u);
        EXPECT_EQ(Bytes(image->pixels().begin(), image->pixels().end()), c.pixels);
    }
}

TEST(DecodePng, PutsTheRowsOfAnInterlacedImageInPlace) {
    // Adam7 for 2 × 2: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the second row.
    RawPng png(2, 2, 8, 0, {{10}, {20}, {30, 40}});
    // The rows given above are those of the passes in turn, which is why their lengths differ.
    // Passes 2 to 5 hold no pixel of a 2 × 2 image and have no row.
    png.interlaced = true;
    auto image = decode_png(build_png(png), kDecodeLimitPixels);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(Bytes(image->pixels().begin(), image->pixels().end()),
              (Bytes{10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}));
}

// The header alone claims 404 MB of pixels; the limit is checked before any
// pixel buffer is taken.
TEST(DecodePng, ChecksTheLimitBeforeTakingPixelMemory) {
    RawPng header{10100, 10000, 8, 2, {}, {}, {}, false};
    const Bytes png = build_png(header);
    {
        // The file is built before the probe starts, so only the decoder's own allocations are
        // measured. The bound of 1 MiB leaves room for small working memory but not for the
        // pixels.
        mv_core::testing::AllocationProbe probe;
        auto refused = decode_png(png, kEditorExportLimitPixels);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), Error::too_large(10100, 10000));
        EXPECT_LT(probe.largest(), 1u << 20);
    }
    // The same file gets past the size check under this larger limit, which shows that the refusal
    // above came from the caller's limit.
    auto passed = decode_png(png, kDecodeLimitPixels);  // fails later, on the missing data
    ASSERT_FALSE(passed);
    EXPECT_EQ(passed.error().kind(), ErrorKind::Decode);

    // A caller's limit above the global one does not lift it.
    auto global = decode_png(build_png({16385, 16384, 8, 2, {}, {}, {}, false}), ~0ull);
    ASSERT_FALSE(global);
    EXPECT_EQ(global.error(), Error::too_large(16385, 16384));
}

TEST(DecodePng, FailsWithDecodeOnAnythingButAnIntactPng) {
    auto good = encode_png(testing::pattern(40, 30).view());
    ASSERT_TRUE(good);
    // The closing IEND chunk takes 12 bytes, so cutting 30 removes it and also the end of the
    // chunk before it.
    Bytes truncated(good->begin(), good->end() - 30);
    Bytes bad_crc = *good;
    bad_crc[60] ^= 1;  // inside IDAT's data: its CRC no longer matches
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"a JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}},
        {"the signature only", Bytes(good->begin(), good->begin() + 8)},
        {"truncated", truncated},
        {"a damaged chunk", bad_crc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_png(c.bytes, kDecodeLimitPixels);
        ASSERT_FALSE(image);
        // The kind must be Decode in every case, but the wording is left open; the text only has
        // to be non-empty.
        EXPECT_EQ(image.error().kind(), ErrorKind::Decode);
        EXPECT_FALSE(image.error().text().empty());
    }
}

}  // namespace
}  // namespace mv_core::image::png
