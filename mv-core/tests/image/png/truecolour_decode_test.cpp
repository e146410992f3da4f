// The quick decoder of 8-bit truecolour files: its vector unfilter against
// the one-byte-at-a-time one, its frames against the known pixels and
// libspng's, and damaged files, which give an error or the exact image.
#include "mv-core/src/image/png/truecolour_decode.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <spng.h>

#include <cstdlib>
#include <random>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/png/unfilter.h"
#include "mv-core/src/image/png/unfilter_to_image.h"
#include "mv-core/tests/image/png/fixture.h"

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The forward filter, as an encoder applies it.
Bytes filtered(std::uint8_t filter, const Bytes& row, const Bytes& prior, unsigned bpp) {
    Bytes out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        const int predicted[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
        out[i] = static_cast<std::uint8_t>(row[i] - predicted[filter]);
    }
    return out;
}

TEST(Unfilter, VectorRowsMatchTheBytewiseOnes) {
    std::mt19937 rng(43);
    for (unsigned bpp : {3u, 4u}) {
        for (std::size_t width : {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 31, 32, 33, 1000}) {
            for (std::uint8_t filter = 0; filter <= 4; ++filter) {
                SCOPED_TRACE(::testing::Message()
                             << bpp << " bytes, width " << width << ", filter " << int(filter));
                const std::size_t length = width * bpp;
                // Three bytes of slack after each row; a canary after that.
                Bytes prior = random_bytes(rng, length + 4);
                Bytes row = random_bytes(rng, length + 4);
                Bytes expected = row;
                ASSERT_TRUE(
                    png::unfilter_row_bytewise(filter, expected.data(), prior.data(), length, bpp));
                Bytes sse2_row = row;
                ASSERT_TRUE(png::unfilter_row(filter, row.data(), prior.data(), length, bpp));
                EXPECT_EQ(row, expected);  // the slack bytes included: left as they were
                ASSERT_TRUE(
                    png::unfilter_row_sse2(filter, sse2_row.data(), prior.data(), length, bpp));
                EXPECT_EQ(sse2_row, expected);
                // And the restored row is the one the forward filter started from.
                Bytes original(expected.begin(), expected.begin() + length);
                Bytes above(prior.begin(), prior.begin() + length);
                Bytes refiltered = filtered(filter, original, above, bpp);
                Bytes again = refiltered;
                again.resize(length + 4);
                png::unfilter_row(filter, again.data(), prior.data(), length, bpp);
                EXPECT_EQ(Bytes(again.begin(), again.begin() + length), original);
            }
        }
    }
}

// Two rows restored together, as scanlines lie (the second's filter type
// between them) and apart, against two bytewise rows: Average over Average
// and Paeth over Paeth take the side-by-side paths, every other pair the
// row-by-row one.
TEST(Unfilter, RowPairsMatchTwoBytewiseRows) {
    std::mt19937 rng(44);
    const std::uint8_t pairs[][2] = {{4, 4}, {3, 3}, {4, 1}, {1, 4},
                                     {3, 4}, {4, 3}, {0, 4}, {2, 3}};
    for (unsigned bpp : {3u, 4u}) {
        for (std::size_t width : {1, 2, 3, 4, 5, 16, 17, 33, 1000}) {
            for (const auto& filters : pairs) {
                SCOPED_TRACE(::testing::Message()
                             << bpp << " bytes, width " << width << ", filters " << int(filters[0])
                             << "/" << int(filters[1]));
                const std::size_t length = width * bpp;
                const Bytes prior = random_bytes(rng, length + 4);
                // first, the byte between, second, and four bytes of slack.
                const Bytes lines = random_bytes(rng, 2 * length + 5);
                Bytes expected = lines;
                ASSERT_TRUE(png::unfilter_row_bytewise(filters[0], expected.data(), prior.data(),
                                                       length, bpp));
                ASSERT_TRUE(png::unfilter_row_bytewise(filters[1], expected.data() + length + 1,
                                                       expected.data(), length, bpp));
                Bytes together = lines;
                ASSERT_TRUE(png::unfilter_row_pair(filters[0], together.data(), filters[1],
                                                   together.data() + length + 1, prior.data(),
                                                   length, bpp));
                EXPECT_EQ(together, expected);

                Bytes first(lines.begin(), lines.begin() + long(length) + 4);
                Bytes second(lines.begin() + long(length) + 1, lines.end());
                ASSERT_TRUE(png::unfilter_row_pair(filters[0], first.data(), filters[1],
                                                   second.data(), prior.data(), length, bpp));
                EXPECT_EQ(Bytes(first.begin(), first.begin() + long(length)),
                          Bytes(expected.begin(), expected.begin() + long(length)));
                EXPECT_EQ(Bytes(first.begin() + long(length), first.end()),
                          Bytes(lines.begin() + long(length), lines.begin() + long(length) + 4));
                EXPECT_EQ(second, Bytes(expected.begin() + long(length) + 1, expected.end()));
            }
        }
    }
    // A bad type in either row leaves both as they were.
    Bytes lines(13, 9);
    const Bytes prior(10, 7), before = lines;
    EXPECT_FALSE(png::unfilter_row_pair(4, lines.data(), 5, lines.data() + 4, prior.data(), 3, 3));
    EXPECT_FALSE(png::unfilter_row_pair(5, lines.data(), 4, lines.data() + 4, prior.data(), 3, 3));
    EXPECT_EQ(lines, before);
}

// Rows restored straight into the Image layout, one at a time and in pairs
// (side by side where the buffers lie apart), against the bytewise restore
// and rearrangement.
TEST(Unfilter, RowsIntoTheImageLayoutMatchTheBytewiseOnes) {
    std::mt19937 rng(17);
    const auto to_image = [](const Bytes& rgb, std::size_t width) {
        Bytes out(width * 4);
        png::rows_to_image_layout(rgb.data(), out.data(), width, 3);
        return out;
    };
    for (std::size_t width : {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 100}) {
        const std::size_t length = width * 3;
        for (std::uint8_t first = 0; first <= 4; ++first) {
            for (std::uint8_t second = 0; second <= 4; ++second) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << ", filters " << int(first) << int(second));
                const Bytes prior_rgb = random_bytes(rng, length + 4);
                const Bytes raw_first = random_bytes(rng, length + 1);
                const Bytes raw_second = random_bytes(rng, length + 1);
                Bytes expected_first = raw_first, expected_second = raw_second;
                ASSERT_TRUE(png::unfilter_row_bytewise(first, expected_first.data(),
                                                       prior_rgb.data(), length, 3));
                ASSERT_TRUE(png::unfilter_row_bytewise(second, expected_second.data(),
                                                       expected_first.data(), length, 3));
                const Bytes prior = to_image(prior_rgb, width);
                Bytes out_first(width * 4), out_second(width * 4);
                ASSERT_TRUE(png::unfilter_pair_to_image(
                    first, raw_first.data(), second, raw_second.data(), prior.data(),
                    out_first.data(), out_second.data(), width));
                EXPECT_EQ(out_first, to_image(expected_first, width));
                EXPECT_EQ(out_second, to_image(expected_second, width));
                Bytes single(width * 4);
                ASSERT_TRUE(png::unfilter_to_image(first, raw_first.data(), prior.data(),
                                                   single.data(), width));
                EXPECT_EQ(single, out_first);
                Bytes bytewise(width * 4);
                ASSERT_TRUE(png::unfilter_to_image_bytewise(first, raw_first.data(), prior.data(),
                                                            bytewise.data(), width));
                EXPECT_EQ(bytewise, out_first);
            }
        }
        const Bytes raw = random_bytes(rng, length + 1);
        Bytes out(width * 4);
        EXPECT_FALSE(png::unfilter_to_image(5, raw.data(), out.data(), out.data(), width));
    }
}

TEST(Unfilter, RefusesUnknownFilterTypesAndLeavesTheRow) {
    Bytes row = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, prior(10, 7);
    for (int filter : {5, 6, 127, 255}) {
        const Bytes before = row;
        EXPECT_FALSE(png::unfilter_row(std::uint8_t(filter), row.data(), prior.data(), 6, 3));
        EXPECT_FALSE(
            png::unfilter_row_bytewise(std::uint8_t(filter), row.data(), prior.data(), 6, 3));
        EXPECT_EQ(row, before);
    }
}

TEST(Unfilter, RearrangesPixelsInPlaceAtTheTightestOverlap) {
    std::mt19937 rng(7);
    for (unsigned bpp : {3u, 4u}) {
        for (std::size_t pixels : {1, 2, 15, 16, 17, 33, 64, 1000}) {
            SCOPED_TRACE(::testing::Message() << bpp << " bytes, " << pixels << " pixels");
            const Bytes source = random_bytes(rng, pixels * bpp);
            Bytes expected;
            for (std::size_t x = 0; x < pixels; ++x) {
                const std::uint8_t* p = &source[x * bpp];
                expected.insert(expected.end(),
                                {p[2], p[1], p[0], bpp == 4 ? p[3] : std::uint8_t(255)});
            }
            Bytes apart(pixels * 4);
            png::rows_to_image_layout(source.data(), apart.data(), pixels, bpp);
            EXPECT_EQ(apart, expected);
            // The source as far back as the contract allows: to + 4n = from + 3n
            // for three-byte pixels, the same place for four-byte ones.
            Bytes shared(pixels * 4 + 16);
            const std::size_t from = bpp == 3 ? pixels : 0;
            std::copy(source.begin(), source.end(), shared.begin() + from);
            png::rows_to_image_layout(shared.data() + from, shared.data(), pixels, bpp);
            EXPECT_EQ(Bytes(shared.begin(), shared.begin() + pixels * 4), expected);
        }
    }
}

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
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes z(libdeflate_zlib_compress_bound(c, scanlines.size()));
    z.resize(libdeflate_zlib_compress(c, scanlines.data(), scanlines.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);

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
            libdeflate_compressor* c = libdeflate_alloc_compressor(6);
            z.resize(libdeflate_zlib_compress_bound(c, raw.size()));
            z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
            libdeflate_free_compressor(c);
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
