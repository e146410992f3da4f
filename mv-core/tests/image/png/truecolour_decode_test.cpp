// The quick decoder of 8-bit truecolour files: its frames against the known
// pixels and libspng's, and damaged files, which give an error or the exact
// image.
#include "mv-core/src/image/png/truecolour_decode.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <spng.h>

#include <cstdlib>
#include <random>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/image/png/filter_reference.h"
#include "mv-core/tests/image/png/fixture.h"

namespace mv_core::image::png {
namespace {

using testing::Bytes;
using testing::filtered;
using testing::random_bytes;

// libspng's own frame, for comparison: red, green, blue, alpha turned into
// the Image layout.
Bytes libspng_frame(const Bytes& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    Bytes out;
    std::size_t size = 0;
    if (spng_set_png_buffer(ctx, png.data(), png.size()) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        out.resize(size);
        if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
            out.clear();
        }
    }
    spng_ctx_free(ctx);
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
}

struct Source {
    std::uint32_t width, height;
    unsigned bpp;
    Bytes rgb;  // rows of red, green, blue (and alpha), unfiltered
};

// A file of `source` whose rows take the filter types of `filters` in turn,
// its stream cut into IDAT chunks of `piece` bytes (0: one chunk).
Bytes truecolour_png(const Source& s, const Bytes& filters, std::size_t piece, int level = 6) {
    const std::size_t length = std::size_t{s.width} * s.bpp;
    Bytes scanlines, prior(length, 0);
    for (std::uint32_t y = 0; y < s.height; ++y) {
        const Bytes row(s.rgb.begin() + y * length, s.rgb.begin() + (y + 1) * length);
        const std::uint8_t filter = filters[y % filters.size()];
        scanlines.push_back(filter);
        const Bytes f = filtered(filter, row, prior, s.bpp);
        scanlines.insert(scanlines.end(), f.begin(), f.end());
        prior = row;
    }
    const Bytes z = testing::zlib(scanlines, level);

    Bytes out;
    png::ChunkWriter writer(out);
    writer.signature();
    Bytes ihdr;
    for (std::uint32_t v : {s.width, s.height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(std::uint8_t(v >> shift));
    }
    ihdr.insert(ihdr.end(), {8, std::uint8_t(s.bpp == 4 ? 6 : 2), 0, 0, 0});
    writer.chunk("IHDR", ihdr);
    writer.chunk("tEXt", Bytes{'a', 0, 'b'});  // skipped unread
    if (piece == 0) piece = z.size();
    for (std::size_t at = 0; at < z.size(); at += piece) {
        writer.chunk("IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + piece)));
    }
    writer.end();
    return out;
}

Bytes image_layout(const Source& s) {
    Bytes out;
    for (std::size_t i = 0; i < s.rgb.size(); i += s.bpp) {
        out.insert(out.end(), {s.rgb[i + 2], s.rgb[i + 1], s.rgb[i],
                               s.bpp == 4 ? s.rgb[i + 3] : std::uint8_t(255)});
    }
    return out;
}

Bytes pixels_of(const Image& image) { return Bytes(image.pixels().begin(), image.pixels().end()); }

TEST(TruecolourDecode, GivesTheExactPixelsOfRandomImages) {
    std::mt19937 rng(2160);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (std::uint32_t w = 1; w <= 33; ++w) sizes.emplace_back(w, 1 + 2 * (w % 4));  // odd heights
    sizes.emplace_back(1000, 9);
    sizes.emplace_back(16384, 3);
    const Bytes all_filters = {0, 1, 2, 3, 4, 4, 2, 1, 3, 0, 2};
    for (unsigned bpp : {3u, 4u}) {
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << ", " << bpp << " bytes");
            // Smooth rows too, so that the predictors meet small differences.
            Source s{w, h, bpp, random_bytes(rng, std::size_t{w} * h * bpp)};
            if (w % 2 == 0) {
                for (std::size_t i = bpp; i < s.rgb.size(); ++i) {
                    s.rgb[i] = std::uint8_t(s.rgb[i - bpp] + (s.rgb[i] & 3));
                }
            }
            const Bytes png = truecolour_png(s, all_filters, w % 3 == 0 ? 7 : 0);
            auto quick = png::decode_truecolour(png, kDecodeLimitPixels);
            ASSERT_TRUE(quick.has_value() && *quick);
            EXPECT_EQ((*quick)->width(), w);
            EXPECT_EQ((*quick)->height(), h);
            ASSERT_EQ(pixels_of(**quick), image_layout(s));
            ASSERT_EQ(pixels_of(**quick), libspng_frame(png));
        }
    }
}

// Tall images, so that rows far from the end are restored in pairs into
// the frame they share with the scanlines, and the last ones alone.
TEST(TruecolourDecode, RestoresPairsOfRowsInPlace) {
    std::mt19937 rng(3);
    for (std::uint32_t w : {1u, 2u, 7u, 16u, 64u, 301u}) {
        for (const Bytes& filters : {Bytes{3, 3}, Bytes{4, 4}, Bytes{3, 3, 4, 4, 1, 2, 0}}) {
            SCOPED_TRACE(::testing::Message() << w << " wide, filters " << int(filters[0]));
            Source s{w, 41, 3, random_bytes(rng, std::size_t{w} * 41 * 3)};
            const Bytes png = truecolour_png(s, filters, 0);
            auto quick = png::decode_truecolour(png, kDecodeLimitPixels);
            ASSERT_TRUE(quick.has_value() && *quick);
            ASSERT_EQ(pixels_of(**quick), image_layout(s));
        }
    }
}

TEST(TruecolourDecode, ReadsOurEncodersFilesAsLibspngDoes) {
    std::mt19937 rng(5);
    for (auto [w, h] : {std::pair{1u, 1u}, {7u, 5u}, {301u, 17u}, {1920u, 3u}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const Bytes raw = random_bytes(rng, std::size_t{w} * h * 4);
        const Image image = *Image::from_raw(w, h, raw);
        auto png = encode_png(image.view());
        ASSERT_TRUE(png) << png.error();
        auto quick = png::decode_truecolour(*png, kDecodeLimitPixels);
        ASSERT_TRUE(quick.has_value() && *quick);
        EXPECT_EQ(pixels_of(**quick), libspng_frame(*png));
    }
}

// Damage inside a plain file is judged by the quick decoder, by the same
// rule and in the same words as libspng's path; anything irregular about
// the file itself is left to libspng.
TEST(TruecolourDecode, JudgesDamagedDataAndLeavesIrregularFilesToLibspng) {
    std::mt19937 rng(11);
    const Source s{5, 3, 3, random_bytes(rng, 5 * 3 * 3)};
    const Bytes good = truecolour_png(s, {1, 2, 4}, 0);
    const auto plain = png::decode_truecolour(good, kDecodeLimitPixels);
    ASSERT_TRUE(plain.has_value() && *plain);

    const auto chunks = testing::read_chunks(good);
    // Rebuilds the file with `change` applied to the chunk list.
    auto rebuilt = [&](auto change) {
        auto list = chunks;
        change(list);
        Bytes out;
        png::ChunkWriter writer(out);
        writer.signature();
        for (const auto& chunk : list) {
            char type[5] = {};
            chunk.type.copy(type, 4);
            writer.chunk(type, chunk.data);
        }
        return out;
    };
    auto idat = [](std::vector<testing::Chunk>& list) -> Bytes& {
        for (auto& chunk : list) {
            if (chunk.type == "IDAT") return chunk.data;
        }
        std::abort();
    };
    // The scanlines, inflated, refiltered and deflated again by `edit`.
    auto restream = [&](auto edit) {
        return rebuilt([&](std::vector<testing::Chunk>& list) {
            Bytes& z = idat(list);
            Bytes raw(16 * 5 * 3 + 64);
            std::size_t n = 0;
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            libdeflate_zlib_decompress(d, z.data(), z.size(), raw.data(), raw.size(), &n);
            libdeflate_free_decompressor(d);
            raw.resize(n);
            edit(raw);
            z = testing::zlib(raw);
        });
    };
    Bytes bad_crc = good;
    bad_crc[bad_crc.size() - 20] ^= 0x40;  // in the IDAT data
    const struct {
        const char* name;
        Bytes png;
        bool quick;         // judged by the quick decoder
        const char* error;  // nullptr: libspng's image
    } cases[] = {
        {"a damaged IDAT", bad_crc, false, "IDAT stream error"},
        {"filter type 5", restream([](Bytes& raw) { raw[16] = 5; }), true,
         "invalid scanline filter"},
        {"a stream one row short", restream([](Bytes& raw) { raw.resize(raw.size() - 16); }), true,
         "IDAT stream too short"},
        {"a wrong Adler-32", rebuilt([&](auto& list) { idat(list).back() ^= 1; }), true,
         "IDAT stream error"},
        {"a stream with a byte too many", restream([](Bytes& raw) { raw.push_back(0); }), true,
         "IDAT stream error"},
        {"a byte after the stream", rebuilt([&](auto& list) { idat(list).push_back(0); }), true,
         "IDAT stream error"},
        {"a stream cut in half",
         rebuilt([&](auto& list) { idat(list).resize(idat(list).size() / 2); }), true,
         "IDAT stream too short"},
        {"no IEND", rebuilt([](auto& list) { list.pop_back(); }), true, nullptr},
        {"transparency", rebuilt([](auto& list) {
             list.insert(list.begin() + 1, testing::Chunk{"tRNS", {0, 1, 0, 2, 0, 3}, true});
         }),
         false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(png::decode_truecolour(c.png, kDecodeLimitPixels).has_value(), c.quick);
        auto image = decode_png(c.png, kDecodeLimitPixels);
        if (c.error == nullptr) {
            ASSERT_TRUE(image) << image.error();
            EXPECT_EQ(pixels_of(*image), libspng_frame(c.png));
        } else {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), Error::decode(c.error));
        }
    }
    // The same files with a transparency chunk go through libspng, and its
    // answer must be the quick decoder's: one rule for both.
    for (const auto& c : cases) {
        if (!c.quick) continue;
        SCOPED_TRACE(::testing::Message() << c.name << ", through libspng");
        auto list = testing::read_chunks(c.png);
        list.insert(list.begin() + 1, testing::Chunk{"tRNS", {0, 1, 0, 2, 0, 3}, true});
        Bytes general;
        png::ChunkWriter writer(general);
        writer.signature();
        for (const auto& chunk : list) {
            char type[5] = {};
            chunk.type.copy(type, 4);
            writer.chunk(type, chunk.data);
        }
        ASSERT_FALSE(png::decode_truecolour(general, kDecodeLimitPixels).has_value());
        auto image = decode_png(general, kDecodeLimitPixels);
        if (c.error == nullptr) {
            ASSERT_TRUE(image) << image.error();
        } else {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), Error::decode(c.error));
        }
    }
}

// Damage of every kind to a file of our encoder: a cut anywhere, and bit
// flips with the CRC made right again so that they reach the inflater and
// the unfilter. Each gives an error or the exact image, never a crash.
TEST(TruecolourDecode, DamagedFilesGiveAnErrorOrTheExactImage) {
    std::mt19937 rng(99);
    const std::uint32_t w = 37, h = 23;
    Bytes raw = random_bytes(rng, std::size_t{w} * h * 4);
    for (std::size_t i = 4; i < raw.size(); ++i) raw[i] = std::uint8_t(raw[i - 4] + (raw[i] & 7));
    for (std::size_t i = 3; i < raw.size(); i += 4) raw[i] = 255;
    const Image image = *Image::from_raw(w, h, raw);
    const Bytes good = *encode_png(image.view());
    auto check = [&](const Bytes& png) {
        auto decoded = decode_png(png, kDecodeLimitPixels);
        if (decoded) {
            ASSERT_EQ(decoded->pixels().size(), raw.size());
            ASSERT_TRUE(pixels_of(*decoded) == raw);
        } else {
            ASSERT_TRUE(decoded.error().kind() == ErrorKind::Decode);
        }
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        check(Bytes(good.begin(), good.begin() + cut));
    }
    const auto chunks = testing::read_chunks(good);
    for (int round = 0; round < 2000; ++round) {
        auto list = chunks;
        for (auto& chunk : list) {
            if (chunk.type != "IDAT" || chunk.data.empty()) continue;
            const int flips = 1 + int(rng() % 3);
            for (int k = 0; k < flips; ++k)
                chunk.data[rng() % chunk.data.size()] ^= 1 << (rng() % 8);
        }
        Bytes out;
        png::ChunkWriter writer(out);
        writer.signature();
        for (const auto& chunk : list) {
            char type[5] = {};
            chunk.type.copy(type, 4);
            writer.chunk(type, chunk.data);
        }
        check(out);
    }
}

}  // namespace
}  // namespace mv_core::image::png
