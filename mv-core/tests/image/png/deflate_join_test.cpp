/*
 * Checks that make_joinable turns separately compressed raw deflate streams into pieces which zlib
 * inflates as one stream once they are appended byte for byte. Sample data goes through
 * libdeflate, then make_joinable for each part but the last, and the joined bytes come back
 * through inflate_raw for comparison. A second test passes input that is no whole stream and
 * expects an error.
 */
#include "mv-core/src/image/png/deflate_join.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <vector>

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes sample(std::size_t n, std::uint32_t seed, bool random) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] =
            random ? std::uint8_t(seed >> 24) : std::uint8_t("abcabd"[i % 6] + (i / 997) % 3);
    }
    return bytes;
}

Bytes inflate_raw(const Bytes& stream, std::size_t expected) {
    // Sixteen spare bytes let a stream that yields too much show up as a longer result.
    Bytes out(expected + 16);
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    zs.next_in = const_cast<std::uint8_t*>(stream.data());
    zs.avail_in = static_cast<uInt>(stream.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(zs.avail_in, 0u);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

// Parts that end in every kind of block (fixed, dynamic, stored for random
// bytes) and at every bit position, joined into one stream.
TEST(DeflateJoin, JoinedPartsInflateAsOneStream) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    Bytes joined, whole;
    for (std::size_t i = 0; i < 40; ++i) {
        const Bytes part = sample(1 + i * i * 331, std::uint32_t(i), i % 3 == 0);
        whole.insert(whole.end(), part.begin(), part.end());
        // libdeflate is told of five bytes fewer than there are, which leaves make_joinable room
        // behind the stream.
        Bytes deflated(libdeflate_deflate_compress_bound(compressor, part.size()) + 5);
        std::size_t size = libdeflate_deflate_compress(compressor, part.data(), part.size(),
                                                       deflated.data(), deflated.size() - 5);
        ASSERT_GT(size, 0u);
        // The last part keeps its final-block mark, without which inflate would not report
        // Z_STREAM_END.
        if (i + 1 < 40) {
            const JoinResult result = make_joinable(deflated.data(), size);
            ASSERT_FALSE(result.error) << *result.error;
            size = result.size;
        }
        joined.insert(joined.end(), deflated.begin(), deflated.begin() + std::ptrdiff_t(size));
    }
    libdeflate_free_compressor(compressor);
    EXPECT_TRUE(inflate_raw(joined, whole.size()) == whole);
}

TEST(DeflateJoin, RefusesWhatIsNoCompleteStream) {
    // The first byte has the final bit set and block type 3, which deflate reserves.
    Bytes garbage = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_TRUE(make_joinable(garbage.data(), 4).error);
    EXPECT_TRUE(make_joinable(garbage.data(), 0).error);
    // The header declares five bytes, but only two lie within the size of 7.
    Bytes open_block = {0x00, 0x05, 0x00, 0xFA, 0xFF, 'a',
                        'b',  0,    0,    0,    0,    0};  // stored, cut short
    EXPECT_TRUE(make_joinable(open_block.data(), 7).error);
}

}  // namespace
}  // namespace mv_core::image::png
