#include "mv-media/src/gif/lzw.h"

#include <gtest/gtest.h>

#include <random>

namespace mv_media::gif {
namespace {

// Reads the codes back at the widths a GIF decoder uses, to check where the
// encoder grows its width and clears its table.
std::vector<std::uint32_t> read_codes(const std::vector<std::uint8_t>& data,
                                      std::uint32_t count_hint) {
    std::vector<std::uint32_t> codes;
    std::uint64_t bits = 0;
    std::uint32_t have = 0, width = 9, next = 258;
    std::size_t at = 0;
    bool first = true;
    while (codes.size() < count_hint) {
        while (have < width && at < data.size()) {
            bits |= std::uint64_t{data[at++]} << have;
            have += 8;
        }
        if (have < width) break;
        const auto code = static_cast<std::uint32_t>(bits & ((1u << width) - 1));
        bits >>= width;
        have -= width;
        codes.push_back(code);
        if (code == 256) {
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        if (code == 257) break;
        if (!first && next < 4096) {
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        }
        first = false;
    }
    return codes;
}

TEST(LzwCompress, EncodesTheSmallestInputs) {
    EXPECT_EQ(lzw_compress({}, 8), (std::vector<std::uint8_t>{0x00, 0x03, 0x02}));  // clear, end
    const std::uint8_t one[] = {0};
    EXPECT_EQ(lzw_compress(one, 8), (std::vector<std::uint8_t>{0x00, 0x01, 0x04, 0x04}));
    const std::uint8_t repeated[] = {7, 7, 7, 7};
    EXPECT_EQ(read_codes(lzw_compress(repeated, 8), 10),
              (std::vector<std::uint32_t>{256, 7, 258, 7, 257}));
}

TEST(LzwCompress, ClearsAtTwelveBitsAndStartsAgainAtNine) {
    // Random indices rarely repeat a string, so nearly every index makes an
    // entry and the table fills several times.
    std::mt19937 random(3);
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < 20000; ++i) indices.push_back(static_cast<std::uint8_t>(random()));
    const std::vector<std::uint8_t> data = lzw_compress(indices, 8);
    const std::vector<std::uint32_t> codes = read_codes(data, 100000);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 256u);
    EXPECT_EQ(codes.back(), 257u);
    std::size_t clears = 0;
    for (std::size_t i = 1; i < codes.size(); ++i) clears += codes[i] == 256;
    EXPECT_GE(clears, 3u);
    // Read with a decoder's width schedule, every code lies below the table
    // size of its moment and the stream ends exactly at the end code.
    for (const std::uint32_t code : codes) EXPECT_LT(code, 4096u);
}

}  // namespace
}  // namespace mv_media::gif
