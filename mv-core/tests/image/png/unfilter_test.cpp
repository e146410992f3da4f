// The vector unfilters, in place and into the Image layout, against the
// one-byte-at-a-time ones, and the rearrangement of restored rows.
#include "mv-core/src/image/png/unfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mv-core/src/image/png/unfilter_to_image.h"
#include "mv-core/tests/image/png/filter_reference.h"

namespace mv_core::image::png {
namespace {

using testing::Bytes;
using testing::filtered;
using testing::random_bytes;

// Each random row is restored from the same start by three routines: bytewise for the expected
// bytes, then unfilter_row and unfilter_row_sse2 on buffers of their own. The result is filtered
// forward and restored once more, which ties the unfilters to the reference filter and not just to
// one another.
TEST(Unfilter, VectorRowsMatchTheBytewiseOnes) {
    std::mt19937 rng(43);
    for (unsigned bpp : {3u, 4u}) {
        // The widths fall on both sides of 16 and 32 pixels. Width 1 at three bytes per pixel is a
        // 3-byte row, in which no byte has a left neighbour to predict from.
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
                // Copied before unfilter_row runs, since that call restores the row in place and
                // would leave finished bytes for the next routine to unfilter again.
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
                // Brings the buffer back to length + 4 bytes, the room past the row that the
                // earlier calls had; the comparison below leaves those bytes out.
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
    // A pair such as {4, 1} or {3, 4} shares just one type with a side-by-side case, so a path
    // chosen from one row's type alone would show up as wrong bytes.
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
                // The second row is predicted from the first as restored, so this call must follow
                // the one above; run earlier, it would predict from filtered bytes.
                ASSERT_TRUE(png::unfilter_row_bytewise(filters[1], expected.data() + length + 1,
                                                       expected.data(), length, bpp));
                Bytes together = lines;
                ASSERT_TRUE(png::unfilter_row_pair(filters[0], together.data(), filters[1],
                                                   together.data() + length + 1, prior.data(),
                                                   length, bpp));
                // The whole buffer is compared, so the type byte at index length and the four
                // bytes after the second row must come through unchanged too.
                EXPECT_EQ(together, expected);

                // Cut apart, the first buffer still has four bytes after its row: the byte between
                // and three of the second row. For one pixel of three bytes, it takes bytes 0 to 6
                // of the 11, and the second buffer takes bytes 4 to 10.
                Bytes first(lines.begin(), lines.begin() + long(length) + 4);
                Bytes second(lines.begin() + long(length) + 1, lines.end());
                ASSERT_TRUE(png::unfilter_row_pair(filters[0], first.data(), filters[1],
                                                   second.data(), prior.data(), length, bpp));
                EXPECT_EQ(Bytes(first.begin(), first.begin() + long(length)),
                          Bytes(expected.begin(), expected.begin() + long(length)));
                // These four bytes are compared with the input and not with expected, where three
                // of them belong to the second row, by then restored.
                EXPECT_EQ(Bytes(first.begin() + long(length), first.end()),
                          Bytes(lines.begin() + long(length), lines.begin() + long(length) + 4));
                EXPECT_EQ(second, Bytes(expected.begin() + long(length) + 1, expected.end()));
            }
        }
    }
    // A bad type in either row leaves both as they were.
    Bytes lines(13, 9);
    const Bytes prior(10, 7), before = lines;
    // Both types must be checked before either row is written. Paeth on the first row, with 7
    // above and nothing to the left, would turn each 9 into 16, and the comparison below would
    // catch it.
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
        // Types 0 to 4 in both places give 25 pairs at each width, so the path for two equal types
        // and the mixed ones are all met.
        for (std::uint8_t first = 0; first <= 4; ++first) {
            for (std::uint8_t second = 0; second <= 4; ++second) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << ", filters " << int(first) << int(second));
                const Bytes prior_rgb = random_bytes(rng, length + 4);
                // The source rows have a single spare byte here, against four in the in-place
                // tests. At width 1 the buffer is 4 bytes long, so a 4-byte load of the last pixel
                // would just fit.
                const Bytes raw_first = random_bytes(rng, length + 1);
                const Bytes raw_second = random_bytes(rng, length + 1);
                Bytes expected_first = raw_first, expected_second = raw_second;
                ASSERT_TRUE(png::unfilter_row_bytewise(first, expected_first.data(),
                                                       prior_rgb.data(), length, 3));
                ASSERT_TRUE(png::unfilter_row_bytewise(second, expected_second.data(),
                                                       expected_first.data(), length, 3));
                // The row above is handed over in the Image layout, while the bytewise restore
                // used its three-byte form; both must hold the same pixels for the predictions to
                // agree.
                const Bytes prior = to_image(prior_rgb, width);
                Bytes out_first(width * 4), out_second(width * 4);
                // An error in the first row also spreads to the second where the second's type
                // looks upward (2, 3 or 4); types 0 and 1 do not depend on the row above.
                ASSERT_TRUE(png::unfilter_pair_to_image(
                    first, raw_first.data(), second, raw_second.data(), prior.data(),
                    out_first.data(), out_second.data(), width));
                EXPECT_EQ(out_first, to_image(expected_first, width));
                EXPECT_EQ(out_second, to_image(expected_second, width));
                Bytes single(width * 4);
                ASSERT_TRUE(png::unfilter_to_image(first, raw_first.data(), prior.data(),
                                                   single.data(), width));
                // out_first has already matched the bytewise result, so it can serve as the
                // reference for both single-row functions.
                EXPECT_EQ(single, out_first);
                Bytes bytewise(width * 4);
                ASSERT_TRUE(png::unfilter_to_image_bytewise(first, raw_first.data(), prior.data(),
                                                            bytewise.data(), width));
                EXPECT_EQ(bytewise, out_first);
            }
        }
        const Bytes raw = random_bytes(rng, length + 1);
        Bytes out(width * 4);
        // One buffer can be both the row above and the output here, because the call must refuse
        // type 5 and just its return value is tested.
        EXPECT_FALSE(png::unfilter_to_image(5, raw.data(), out.data(), out.data(), width));
    }
}

TEST(Unfilter, RefusesUnknownFilterTypesAndLeavesTheRow) {
    // The row is two three-byte pixels, followed by four spare zeros. The comparison takes in all
    // ten bytes, so a refused call may change neither part.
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
            // With two three-byte pixels the source fills bytes 2 to 7 and the output bytes 0 to
            // 7. Writing pixel 0 to bytes 0 to 3 covers part of its own source but not pixel 1 at
            // bytes 5 to 7, so going forward works if each pixel is read before it is written.
            const std::size_t from = bpp == 3 ? pixels : 0;
            std::copy(source.begin(), source.end(), shared.begin() + from);
            png::rows_to_image_layout(shared.data() + from, shared.data(), pixels, bpp);
            // The 16 bytes past the pixels are room to spare and are not compared.
            EXPECT_EQ(Bytes(shared.begin(), shared.begin() + pixels * 4), expected);
        }
    }
}

}  // namespace
}  // namespace mv_core::image::png
