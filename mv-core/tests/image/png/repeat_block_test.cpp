#include "mv-core/src/image/png/repeat_block.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <vector>

#include "mv-core/src/image/png/image_stream.h"

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Row sizes around the 258-byte matches (a remainder of none, one, two,
// three bytes), tiny rows and wide ones, each joined after a block of
// another size and before a final one: zlib and libdeflate both read the
// rows back, the code being complete and every block ending where the next
// can start.
TEST(RepeatBlock, JoinedBlocksInflateToTheRowsWithinTheBound) {
    const std::size_t row_sizes[] = {4,   5,   6,   7,   10,  259,   260,  261,
                                     262, 263, 517, 518, 776, 11521, 49153};
    const std::uint64_t counts[] = {1, 2, 37};
    for (const std::size_t row_size : row_sizes) {
        for (const std::uint64_t rows : counts) {
            SCOPED_TRACE(std::to_string(rows) + " rows of " + std::to_string(row_size));
            Bytes stream = {0x78, 0x01};
            Bytes expected;
            for (const auto& [count, end] :
                 {std::pair{rows, BandEnd::Joinable}, std::pair{rows + 1, BandEnd::Final}}) {
                Bytes out(RepeatBlock::bound(count, row_size) + 16, 0xAB);
                const std::size_t size = RepeatBlock::write(count, row_size, end, out.data());
                ASSERT_LE(size, RepeatBlock::bound(count, row_size));
                for (std::size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB);
                stream.insert(stream.end(), out.begin(), out.begin() + long(size));
                for (std::uint64_t r = 0; r < count; ++r) {
                    expected.push_back(2);
                    expected.insert(expected.end(), row_size - 1, 0);
                }
            }
            const std::uint32_t adler = libdeflate_adler32(1, expected.data(), expected.size());
            for (int shift = 24; shift >= 0; shift -= 8)
                stream.push_back(std::uint8_t(adler >> shift));

            const std::span<const std::uint8_t> pieces[] = {stream};
            EXPECT_TRUE(zlib_reads_image_stream(pieces, expected.size()));
            Bytes inflated(expected.size());
            EXPECT_FALSE(inflate_image_stream(stream, inflated.data(), inflated.size()));
            EXPECT_EQ(inflated, expected);
        }
    }
}

// What it is for: far fewer bytes than the rows, about 2 bits a 258-byte
// match.
TEST(RepeatBlock, TakesAboutTwoBitsForEachFullMatch) {
    Bytes out(RepeatBlock::bound(1000, 11521));
    const std::size_t size = RepeatBlock::write(1000, 11521, BandEnd::Final, out.data());
    EXPECT_LT(size, 1000 * 13 + 80);
}

}  // namespace
}  // namespace mv_core::image::png
