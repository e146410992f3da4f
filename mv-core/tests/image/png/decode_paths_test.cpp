// The quick truecolour decoder and the general one keep one rule: a file the
// quick one takes gives the same image, or the same error, through either.
// And a critical chunk neither knows is refused by both, by name.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <random>
#include <string>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/png/general_decode.h"
#include "mv-core/src/image/png/truecolour_decode.h"
#include "mv-core/tests/image/png/fixture.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Deflate bits: fields least significant bit first, Huffman codes most
// significant bit first.
class Bits {
public:
    void field(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1);
    }
    void code(std::uint32_t value, int count) {
        for (int i = count; i-- > 0;) bit((value >> i) & 1);
    }
    Bytes bytes() const { return bytes_; }

private:
    void bit(std::uint32_t b) {
        if (used_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= std::uint8_t(b << (used_ % 8));
        ++used_;
    }
    Bytes bytes_;
    std::size_t used_ = 0;
};

// A zlib stream of 259 zeros in one fixed-code block: a literal zero, then
// length symbol 286 from one byte back. zlib refuses that symbol; libdeflate
// reads it as a length of 258.
Bytes stream_with_length_symbol_286() {
    Bits bits;
    bits.field(1, 1);        // final block
    bits.field(1, 2);        // fixed codes
    bits.code(0x30, 8);      // literal 0
    bits.code(0xC0 + 6, 8);  // length symbol 286
    bits.code(0, 5);         // distance 1
    bits.code(0, 7);         // end of block
    Bytes z = {0x78, 0x01};
    const Bytes body = bits.bytes();
    z.insert(z.end(), body.begin(), body.end());
    const Bytes zeros(259, 0);
    const std::uint32_t adler = libdeflate_adler32(1, zeros.data(), zeros.size());
    for (int shift = 24; shift >= 0; shift -= 8) z.push_back(std::uint8_t(adler >> shift));
    return z;
}

Bytes file_of(const std::vector<testing::Chunk>& chunks) {
    Bytes out;
    png::ChunkWriter writer(out);
    writer.signature();
    for (const auto& chunk : chunks) {
        char type[5] = {};
        chunk.type.copy(type, 4);
        writer.chunk(type, chunk.data);
    }
    return out;
}

Bytes header_data(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type) {
    Bytes ihdr;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(std::uint8_t(v >> shift));
    }
    ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
    return ihdr;
}

// Both decoders' answers to `png`, which the quick one must take.
void expect_same_answer(const Bytes& png) {
    auto quick = decode_truecolour(png, kDecodeLimitPixels);
    ASSERT_TRUE(quick.has_value());
    auto general = decode_general(png, kDecodeLimitPixels);
    ASSERT_EQ(bool(*quick), bool(general))
        << (*quick ? general.error().text() : quick->error().text());
    if (general) {
        EXPECT_TRUE(std::ranges::equal((*quick)->pixels(), general->pixels()));
    } else {
        EXPECT_EQ(quick->error(), general.error());
    }
}

TEST(DecodePaths, ReadAStreamZlibWouldRefuseAlike) {
    // 12 × 7 pixels of red, green, blue: 7 scanlines of 37 bytes, all zeros.
    const Bytes png = file_of({{"IHDR", header_data(12, 7, 2), true},
                               {"IDAT", stream_with_length_symbol_286(), true},
                               {"IEND", {}, true}});
    expect_same_answer(png);
    auto image = decode_png(png, kDecodeLimitPixels);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width(), 12u);
    ASSERT_EQ(image->height(), 7u);
    for (std::size_t i = 0; i < image->pixels().size(); ++i) {
        ASSERT_EQ(image->pixels()[i], i % 4 == 3 ? 255 : 0) << i;
    }
    // Through libspng, by way of a transparency chunk, the stream is read
    // the same way; black is the transparent colour.
    const Bytes general = file_of({{"IHDR", header_data(12, 7, 2), true},
                                   {"tRNS", {0, 0, 0, 0, 0, 0}, true},
                                   {"IDAT", stream_with_length_symbol_286(), true},
                                   {"IEND", {}, true}});
    ASSERT_FALSE(decode_truecolour(general, kDecodeLimitPixels).has_value());
    auto transparent = decode_png(general, kDecodeLimitPixels);
    ASSERT_TRUE(transparent) << transparent.error();
    EXPECT_EQ(transparent->pixels()[3], 0);
}

// Bit flips anywhere in the image data of our encoder's files, with the
// chunk's CRC made right again, and cuts: each answer is the same.
TEST(DecodePaths, GiveTheSameAnswerForDamagedData) {
    std::mt19937 rng(7);
    for (auto [w, h] : {std::pair{37u, 23u}, {3u, 200u}}) {
        const Bytes good = *encode_png(testing::pattern(w, h).view());
        const auto chunks = testing::read_chunks(good);
        for (int round = 0; round < 1500; ++round) {
            auto list = chunks;
            for (auto& chunk : list) {
                if (chunk.type != "IDAT" || chunk.data.empty()) continue;
                if (round % 5 == 0) {
                    chunk.data.resize(rng() % chunk.data.size());
                    continue;
                }
                for (int k = 1 + int(rng() % 3); k > 0; --k) {
                    chunk.data[rng() % chunk.data.size()] ^= std::uint8_t(1 << (rng() % 8));
                }
            }
            const Bytes png = file_of(list);
            if (!decode_truecolour(png, kDecodeLimitPixels).has_value()) continue;
            SCOPED_TRACE(::testing::Message() << w << "x" << h << ", round " << round);
            expect_same_answer(png);
        }
    }
}

TEST(DecodePaths, RefuseAnUnknownCriticalChunkByName) {
    const Bytes rgb = *encode_png(testing::pattern(5, 4).view());
    const Bytes palette = testing::build_png({2, 1, 8, 3, {{0, 1}}, {10, 20, 30, 40, 50, 60}});
    // `type` with a few bytes inserted before the chunk at `before`.
    auto with = [](const Bytes& png, const std::string& type, const std::string& before) {
        auto list = testing::read_chunks(png);
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->type == before) {
                list.insert(it, testing::Chunk{type, {1, 2, 3}, true});
                break;
            }
        }
        return file_of(list);
    };
    const struct {
        const char* name;
        Bytes png;
        const char* error;  // nullptr: the image decodes
    } cases[] = {
        {"before the image data", with(rgb, "ABCD", "IDAT"), "unknown critical chunk ABCD"},
        {"after the image data", with(rgb, "ABCD", "IEND"), "unknown critical chunk ABCD"},
        {"in a palette file", with(palette, "ZzZz", "IDAT"), "unknown critical chunk ZzZz"},
        {"of no letters",
         with(rgb,
              std::string("\x01\x7F"
                          "CD",
                          4),
              "IDAT"),
         "unknown critical chunk \\x01\\x7FCD"},
        {"ancillary", with(rgb, "aBCD", "IDAT"), nullptr},
        {"ancillary and safe to copy", with(palette, "abcd", "IDAT"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_png(c.png, kDecodeLimitPixels);
        if (c.error == nullptr) {
            EXPECT_TRUE(image) << image.error();
        } else {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), Error::decode(c.error));
            EXPECT_FALSE(decode_truecolour(c.png, kDecodeLimitPixels).has_value());
        }
    }
}

}  // namespace
}  // namespace mv_core::image::png
