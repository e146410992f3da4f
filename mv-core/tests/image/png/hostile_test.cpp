// PNG files made to hurt the decoder: text and profile chunks that inflate
// to gigabytes, a header that claims a frame its data cannot fill, and the
// narrowest images the encoder's filters see.
#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/png/essential_chunks.h"
#include "mv-core/tests/image/allocation_probe.h"
#include "mv-core/tests/image/png/fixture.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::zlib;

// A valid 1 × 1 grey PNG with `extra` chunks between IHDR and IDAT.
Bytes with_chunks(const std::vector<std::pair<std::string, Bytes>>& extra) {
    const Bytes plain = testing::build_png({1, 1, 8, 0, {{77}}});
    const auto chunks = testing::read_chunks(plain);
    Bytes out;
    png::ChunkWriter writer(out);
    writer.signature();
    for (const auto& chunk : chunks) {
        char type[5] = {};
        chunk.type.copy(type, 4);
        if (chunk.type == "IDAT") {
            for (const auto& [name, data] : extra) {
                char extra_type[5] = {};
                name.copy(extra_type, 4);
                writer.chunk(extra_type, data);
            }
        }
        writer.chunk(type, chunk.data);
    }
    return out;
}

Bytes compressed_text(std::size_t inflated) {
    Bytes data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};  // keyword, NUL, method 0
    const Bytes z = zlib(Bytes(inflated, 'A'));
    data.insert(data.end(), z.begin(), z.end());
    return data;
}

TEST(HostilePng, AncillaryChunksAreNeverInflated) {
    // 16 MiB of text in a zTXt, and profiles and international text of the
    // same kind: decoding reads none of them.
    Bytes profile = {'p', 0, 0};
    const Bytes z = zlib(Bytes(16 << 20, 0));
    profile.insert(profile.end(), z.begin(), z.end());
    const Bytes png = with_chunks({{"zTXt", compressed_text(16 << 20)},
                                   {"iCCP", profile},
                                   {"zTXt", compressed_text(16 << 20)}});
    const png::EssentialChunks kept = png::essential_chunks(png);
    for (const auto& chunk : testing::read_chunks(kept.bytes)) {
        EXPECT_TRUE(chunk.type == "IHDR" || chunk.type == "IDAT" || chunk.type == "IEND")
            << chunk.type;
    }
    auto image = decode_png(png, kDecodeLimitPixels);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width(), 1u);
    EXPECT_EQ(image->pixels()[0], 77);
}

// 57 bytes: signature, IHDR and the start of an ancillary chunk whose length
// claims 928 MiB, which a decoder would allocate before finding the data
// missing. It is dropped, and with it everything after.
TEST(HostilePng, AnAncillaryChunkRunningPastTheEndIsDropped) {
    const Bytes header = testing::build_png({1, 1, 8, 2, {}, {}, {}, false});
    const Bytes ihdr(header.begin(), header.begin() + 33);  // signature and IHDR
    for (const char* type : {"eXIf", "sPLT", "zTXt", "prIV"}) {
        SCOPED_TRACE(type);
        Bytes png = ihdr;
        png.insert(png.end(), {0x3A, 0x00, 0x00, 0x00});
        png.insert(png.end(), type, type + 4);
        png.resize(57, 'M');
        const png::EssentialChunks kept = png::essential_chunks(png);
        EXPECT_EQ(kept.bytes, ihdr);
        auto refused = decode_png(png, kDecodeLimitPixels);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), ErrorKind::Decode);
    }
    // A critical chunk cut short stays, for the decoder to report.
    const Bytes good = testing::build_png({1, 1, 8, 0, {{77}}});
    const Bytes cut(good.begin(), good.end() - 16);  // inside IDAT
    EXPECT_EQ(png::essential_chunks(cut).bytes, cut);
    auto refused = decode_png(cut, kDecodeLimitPixels);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::Decode);
}

TEST(HostilePng, AFrameItsDataCannotFillIsRefusedBeforeItIsAllocated) {
    // A few bytes of image data claiming 16384 × 16384: deflate cannot
    // expand them to a gigabyte, so no frame is taken for them.
    testing::RawPng claim{16384, 16384, 8, 6, {}, {}, {}, false};
    Bytes png = testing::build_png(claim);
    const auto chunks = testing::read_chunks(png);
    Bytes out;
    png::ChunkWriter writer(out);
    writer.signature();
    for (const auto& chunk : chunks) {
        char type[5] = {};
        chunk.type.copy(type, 4);
        if (chunk.type == "IEND") writer.chunk("IDAT", zlib(Bytes(4096, 0)));
        writer.chunk(type, chunk.data);
    }
    EXPECT_LT(out.size(), 300u);
    mv_core::testing::AllocationProbe probe;
    auto refused = decode_png(out, kDecodeLimitPixels);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::Decode);
    EXPECT_LT(probe.largest(), 1u << 20);
}

TEST(HostilePng, TheDataBoundFollowsTheDeflateRatio) {
    const struct {
        std::uint64_t data, scanlines;
        bool fits;
    } cases[] = {
        {0, 1, true},
        {1, 2056, true},
        {1, 2057, false},
        {1000, 1'033'000, true},
        {1000, 1'033'025, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(png::image_data_can_fill(c.data, c.scanlines), c.fits)
            << c.data << " " << c.scanlines;
    }
    EXPECT_EQ(png::scanline_bytes(3, 2, 1, 0), 2u * 2);    // 3 bits a row → 1 byte + filter
    EXPECT_EQ(png::scanline_bytes(3, 2, 16, 6), 2u * 25);  // 3 × 8 bytes + filter
    EXPECT_EQ(png::scanline_bytes(16384, 16384, 8, 6), 16384ull * 65537);
    // Adam7 sums its passes, leaving out the empty ones: 2 × 2 grey holds
    // passes 1 (1 × 1), 6 (1 × 1) and 7 (2 × 1).
    EXPECT_EQ(png::scanline_bytes(2, 2, 8, 0, png::Interlace::Adam7), 2u + 2 + 3);
    EXPECT_EQ(png::scanline_bytes(1, 1, 8, 2, png::Interlace::Adam7), 4u);
    // 8 × 8 RGB: passes of 1×1, 1×1, 2×1, 2×2, 4×2, 4×4 and 8×4 pixels.
    EXPECT_EQ(png::scanline_bytes(8, 8, 8, 2, png::Interlace::Adam7),
              4u + 4 + 7 + 2 * 7 + 2 * 13 + 4 * 13 + 4 * 25);
}

TEST(HostilePng, NarrowImagesRoundTrip) {
    // Widths under 6 pixels are shorter than one block of the vector
    // filters: every byte goes through the scalar path and its left
    // neighbours come from the padding before the row.
    for (std::uint32_t width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const Image image = testing::pattern(width, 7);
        auto png = encode_png(image.view());
        ASSERT_TRUE(png) << png.error();
        auto back = decode_png(*png, kDecodeLimitPixels);
        ASSERT_TRUE(back) << back.error();
        for (std::size_t i = 0; i < image.pixels().size(); i += 4) {
            ASSERT_EQ(back->pixels()[i], image.pixels()[i]);
            ASSERT_EQ(back->pixels()[i + 1], image.pixels()[i + 1]);
            ASSERT_EQ(back->pixels()[i + 2], image.pixels()[i + 2]);
        }
    }
}

}  // namespace
}  // namespace mv_core::image::png
