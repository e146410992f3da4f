/*
 * Tests the PNG row filters at three levels: single filters undone by the decoder's bytewise
 * unfilter, RowFilter's choice of type and output, and the raw kernels of each instruction set.
 * Generated BGRx rows go both through the code under test and through reference_output, which
 * tries all five filters with apply_filter and keeps the cheapest. A RowFilter remembers the row
 * it was last given, so rows must be fed from top to bottom, and a filter that starts further down
 * needs set_previous first. The vector kernels are held to the scalar ones, including what they
 * may write past a row's end.
 */
#include "mv-core/src/image/png/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "mv-core/src/image/png/filter_kernels.h"
#include "mv-core/src/image/png/unfilter.h"

namespace mv_core::image::png {
namespace {

// Filtering works on three bytes a pixel, although the source rows have four: the fourth byte is
// dropped before any filter runs.
constexpr std::size_t kBpp = 3;

// The decoder's side of each filter: its plain one-byte-at-a-time form.
std::vector<std::uint8_t> unfilter(Filter type, std::vector<std::uint8_t> row,
                                   const std::vector<std::uint8_t>& above) {
    // The row is a copy and is decoded in place. The row above must hold plain bytes, not filtered
    // ones, since the predictions are made from decoded neighbours.
    EXPECT_TRUE(
        unfilter_row_bytewise(std::uint8_t(type), row.data(), above.data(), row.size(), kBpp));
    return row;
}

std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The seed is passed by value, so calling again with the same seed gives the same
        // bytes.
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return bytes;
}

std::vector<FilterPath> supported_paths() {
    std::vector<FilterPath> paths;
    for (const FilterPath path : {FilterPath::Scalar, FilterPath::Sse2, FilterPath::Avx2}) {
        // Paths reported as unsupported are left out, so on such a machine the tests pass without
        // having run them.
        if (filter_path_supported(path)) paths.push_back(path);
    }
    return paths;
}

std::string path_name(FilterPath path) {
    switch (path) {
        case FilterPath::Scalar:
            return "scalar";
        case FilterPath::Sse2:
            return "SSE2";
        case FilterPath::Avx2:
            return "AVX2";
    }
    return "?";
}

// Lengths around the 16-byte steps, so both the wide path and the tail run;
// the buffers carry the zero bytes in front that the filter reads.
TEST(PngFilter, EveryTypeIsUndoneByTheStandardUnfilter) {
    for (std::size_t pixels : {1, 5, 6, 16, 17, 100}) {
        const std::size_t length = pixels * kBpp;
        // Both rows start with kBpp zero bytes, which stand for the missing pixel to the left of
        // the first one. The pointers handed to apply_filter lie just behind them, so reading kBpp
        // bytes back stays inside the buffer.
        std::vector<std::uint8_t> row(kBpp + length), above(kBpp + length);
        const auto r = noise(length, 1), b = noise(length, 2);
        std::copy(r.begin(), r.end(), row.begin() + kBpp);
        std::copy(b.begin(), b.end(), above.begin() + kBpp);
        for (int t = 0; t < 5; ++t) {
            SCOPED_TRACE(std::to_string(pixels) + " pixels, filter " + std::to_string(t));
            std::vector<std::uint8_t> filtered(length);
            apply_filter(Filter(t), row.data() + kBpp, above.data() + kBpp, length,
                         filtered.data());
            // The unfilter gets the rows without the zero bytes in front, because it is told the
            // pixel size and handles the left edge itself.
            EXPECT_EQ(unfilter(Filter(t), filtered, b), r);
        }
    }
}

TEST(PngFilter, PicksTheTypeWithTheSmallestOutput) {
    // 8 pixels of BGRx bytes; the row above is given per case.
    auto bgrx = [](std::vector<std::uint8_t> rgb) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            // The pixels are given as red, green, blue and stored in reverse order with a fourth
            // byte of 0, the layout RowFilter takes as input.
            out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
        }
        return out;
    };
    std::vector<std::uint8_t> ramp, flat(24, 90), zeros(24, 0), high(24, 200), halfway;
    // Eight grey pixels rising by 5, from 100 to 135.
    for (int i = 0; i < 24; ++i) ramp.push_back(std::uint8_t(100 + 5 * (i / 3)));
    // Each value is the mean of its left neighbour and 200, rounded down: 100, 150, 175, 187 and
    // so on. Over a row of 200s the Average filter therefore predicts every byte exactly, the
    // first too, as (0 + 200) / 2 is 100.
    for (int v = 100; halfway.size() < 24; v = (v + 200) / 2) halfway.insert(halfway.end(), 3, v);
    const struct {
        const char* name;
        std::vector<std::uint8_t> above, row;
        Filter expected;
    } cases[] = {
        {"zeros stay unfiltered", zeros, zeros, Filter::None},
        {"a flat row after zeros", zeros, flat, Filter::Sub},
        {"a ramp repeated (Paeth ties, the lower type wins)", ramp, ramp, Filter::Up},
        {"each pixel halfway to the one above", high, halfway, Filter::Average},
        {"a flat row after a ramp", ramp, flat, Filter::Paeth},
        {"a flat row repeated", flat, flat, Filter::Up},
    };
    // The flat row after a ramp shows how the sums decide. Paeth predicts 100 for the first pixel,
    // which costs 10 a byte, and then the left 90 exactly, so its sum is 30. Sub pays 90 for each
    // byte of the first pixel, 270 in all, and Up pays 10, 15 and so on up to 45, 660 in all.
    // After zeros, Sub and Paeth tie at 270 and the lower type is kept.
    for (const FilterPath path : supported_paths()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(path_name(path) + ": " + c.name);
            RowFilter filter(8, path);
            filter.set_previous(bgrx(c.above));
            std::vector<std::uint8_t> out(filter.filtered_size());
            filter.filter(bgrx(c.row), out.data());
            // The first output byte of a row is its filter type; the filtered bytes follow.
            EXPECT_EQ(Filter(out[0]), c.expected);
        }
    }
}

using Rows = std::vector<std::vector<std::uint8_t>>;  // rows of BGRx pixels

// What the adaptive filter must write for an image, built from the plain
// reference filters: every type tried, the first smallest sum kept.
std::vector<std::uint8_t> reference_output(const Rows& rows, std::uint32_t width) {
    const std::size_t length = std::size_t{width} * kBpp;
    std::vector<std::uint8_t> row(kBpp + length), above(kBpp + length), candidate(length), out;
    for (const auto& bgrx : rows) {
        for (std::size_t x = 0; x < width; ++x) {
            // The index 2 - k turns the order round: k = 0 reads red at offset 2, and k = 2 reads
            // blue at offset 0. Offset 3 is never read.
            for (std::size_t k = 0; k < 3; ++k) row[kBpp + 3 * x + k] = bgrx[4 * x + 2 - k];
        }
        std::vector<std::uint8_t> best;
        std::uint64_t best_sum = ~std::uint64_t{0};
        int best_type = 0;
        for (int t = 0; t < 5; ++t) {
            apply_filter(Filter(t), row.data() + kBpp, above.data() + kBpp, length,
                         candidate.data());
            std::uint64_t sum = 0;
            // A byte counts as its distance from zero when taken as signed: 250 costs 6, 127 costs
            // 127 and 128 costs 128. Small steps down are thus as cheap as small steps up.
            for (const std::uint8_t v : candidate) sum += v < 128 ? v : 256 - v;
            // The strict comparison keeps the lower type on a tie. The starting sum is the largest
            // possible value, so type 0 is accepted first and best is never left empty.
            if (sum < best_sum) {
                best_sum = sum;
                best_type = t;
                best = candidate;
            }
        }
        out.push_back(std::uint8_t(best_type));
        out.insert(out.end(), best.begin(), best.end());
        // The row just done becomes the row above. The other buffer is overwritten from kBpp on in
        // the next round, while the zero bytes in front of both stay untouched. For the first row,
        // above is all zeros, as PNG requires.
        std::swap(row, above);
    }
    return out;
}

// The image's rows fed from a buffer at an odd offset with an odd stride, as
// a view into a larger grab gives them.
std::vector<std::uint8_t> filter_rows(const Rows& rows, std::uint32_t width, FilterPath path) {
    const std::size_t row_bytes = std::size_t{width} * 4;
    const std::size_t stride = row_bytes + 7;
    // For a width of 1 the rows start at offsets 3, 14 and 25. The 0xcc bytes between them belong
    // to no row, so using one as a pixel would change the output.
    std::vector<std::uint8_t> grab(3 + stride * rows.size(), 0xcc);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::copy(rows[y].begin(), rows[y].end(), grab.begin() + 3 + y * stride);
    }
    // One filter serves all rows in order, as each row is predicted from the one before it. No
    // previous row is set, so the first must be filtered as if zeros lay above.
    RowFilter filter(width, path);
    std::vector<std::uint8_t> out(filter.filtered_size() * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        filter.filter({grab.data() + 3 + y * stride, row_bytes},
                      out.data() + y * filter.filtered_size());
    }
    return out;
}

// The kinds also differ in how many rows they make: 4, 6, 10 and 8 in this order.
enum class Kind { Noise, FewLevels, Repeats, Screen };

// Noise; bytes drawn from the values where saturation and ties happen;
// repeated rows with small changes (last pixel, first pixel, only the
// fourth bytes), black and white runs; flat panels with ramps.
Rows make_rows(Kind kind, std::uint32_t width, std::uint32_t seed) {
    const std::size_t row_bytes = std::size_t{width} * 4;
    Rows rows;
    switch (kind) {
        case Kind::Noise:
            for (std::uint32_t y = 0; y < 4; ++y) rows.push_back(noise(row_bytes, seed + y));
            break;
        case Kind::FewLevels: {
            // Values next to 0, 128 and 255 make differences wrap and costs meet: 0 less 255 is 1,
            // and 127 and 129 both cost 127.
            const std::uint8_t levels[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
            for (std::uint32_t y = 0; y < 6; ++y) {
                auto row = noise(row_bytes, seed + y);
                for (auto& b : row) b = levels[b % 9];
                rows.push_back(row);
            }
            break;
        }
        case Kind::Repeats: {
            // One row is changed step by step and pushed after each step, so the changes add up
            // and each row differs from the one above only by the latest.
            auto row = noise(row_bytes, seed);
            rows.push_back(row);
            rows.push_back(row);
            row[row_bytes - 2] ^= 1;  // red of the last pixel
            rows.push_back(row);
            row[0] ^= 0x80;  // blue of the first pixel
            rows.push_back(row);
            // Only the unused bytes change here, so the row must be filtered as an exact repeat of
            // the one above.
            for (std::size_t x = 0; x < width; ++x) row[4 * x + 3] ^= 0x5a;
            rows.push_back(row);
            rows.push_back(std::vector<std::uint8_t>(row_bytes, 0));
            rows.push_back(std::vector<std::uint8_t>(row_bytes, 0));
            auto black = std::vector<std::uint8_t>(row_bytes, 0);
            // These pixels are black like the two rows before and differ only in the fourth byte,
            // which must not count.
            for (std::size_t x = 0; x < width; ++x) black[4 * x + 3] = 0xff;
            rows.push_back(black);
            rows.push_back(std::vector<std::uint8_t>(row_bytes, 0xff));
            rows.push_back(std::vector<std::uint8_t>(row_bytes, 0xff));
            break;
        }
        case Kind::Screen:
            for (std::uint32_t y = 0; y < 8; ++y) {
                std::vector<std::uint8_t> row(row_bytes);
                for (std::size_t x = 0; x < width; ++x) {
                    // Tiles are 7 pixels wide and 3 rows high, and two in three are panels. In
                    // rows 0 to 2, pixels 0 to 6 form a ramp and 7 to 20 are panel; every three
                    // rows the pattern moves one tile to the left.
                    const bool panel = (x / 7 + y / 3) % 3 != 0;
                    row[4 * x] = panel ? 240 : std::uint8_t(x);
                    row[4 * x + 1] = panel ? 240 : std::uint8_t(y * 3 + x / 2);
                    row[4 * x + 2] = std::uint8_t(panel ? 250 - y : 255 - x);
                }
                rows.push_back(row);
            }
            break;
    }
    return rows;
}

// Widths on both sides of the 16- and 32-byte blocks (after three bytes a
// pixel), and a wide screen.
constexpr std::uint32_t kWidths[] = {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 1000, 16384};

TEST(PngFilterPaths, EveryPathWritesTheReferenceRows) {
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"noise", Kind::Noise},
                 {"few levels", Kind::FewLevels},
                 {"repeated rows", Kind::Repeats},
                 {"panels", Kind::Screen}};
    for (const auto& k : kinds) {
        // At three bytes a pixel, a width of 5 gives 15 bytes, one short of a 16-byte block, 16
        // gives exactly three blocks and 17 leaves three bytes over.
        for (const std::uint32_t width : kWidths) {
            const Rows rows = make_rows(k.kind, width, width);
            const auto expected = reference_output(rows, width);
            for (const FilterPath path : supported_paths()) {
                SCOPED_TRACE(path_name(path) + ", " + k.name + ", width " + std::to_string(width));
                const auto out = filter_rows(rows, width, path);
                // This must stop the test on a mismatch, because the comparison below reads both
                // buffers by the same offsets.
                ASSERT_EQ(out.size(), expected.size());
                for (std::size_t y = 0; y < rows.size(); ++y) {
                    const std::size_t size = 1 + std::size_t{width} * kBpp;
                    EXPECT_TRUE(std::equal(out.begin() + y * size, out.begin() + (y + 1) * size,
                                           expected.begin() + y * size))
                        << "row " << y << ": type " << int(out[y * size]) << ", expected "
                        << int(expected[y * size]);
                }
            }
        }
    }
}

// The vector kernels against the scalar ones, byte for byte: the converted
// row and the four candidates that were not chosen too, with garbage past
// the rows' ends (which must not count) and canaries past the room they may
// write (kKernelSlack bytes for the row, none for the candidates). The
// source row is exactly its pixels, so reading past it shows up under the
// address checks.
TEST(PngFilterPaths, KernelsMatchTheScalarOnesWithinTheirBounds) {
    // The 32 zero bytes in front cover more than the one pixel to the left that the filters need.
    constexpr std::size_t kFront = 32;
    constexpr std::size_t kCanary = 16;
    for (const FilterPath path : supported_paths()) {
        // The kernel tables are called directly, without RowFilter, so that candidates it would
        // discard can be seen too. On the scalar path both sides run the same code, and only the
        // bounds checks tell anything new.
        const detail::FilterKernels& kernels = path == FilterPath::Avx2   ? detail::kAvx2Kernels
                                               : path == FilterPath::Sse2 ? detail::kSse2Kernels
                                                                          : detail::kScalarKernels;
        for (const std::uint32_t width : kWidths) {
            for (const bool few_levels : {false, true}) {
                SCOPED_TRACE(path_name(path) + ", width " + std::to_string(width) +
                             (few_levels ? ", few levels" : ", noise"));
                const std::size_t length = std::size_t{width} * kBpp;
                const std::size_t room = length + detail::kKernelSlack;
                auto bgrx = noise(std::size_t{width} * 4, width);
                if (few_levels) {
                    for (auto& b : bgrx) b = std::uint8_t(b % 3 == 0 ? 0 : b % 3 == 1 ? 128 : 255);
                }

                std::vector<std::uint8_t> rgb(room + kCanary, 0xa5), expected_rgb(room, 0);
                kernels.to_rgb(bgrx.data(), rgb.data(), width);
                detail::kScalarKernels.to_rgb(bgrx.data(), expected_rgb.data(), width);
                // Only the pixels' own bytes are compared. Those from length to room may hold
                // anything, and the canary starts after them.
                EXPECT_TRUE(std::equal(rgb.begin(), rgb.begin() + length, expected_rgb.begin()));
                EXPECT_TRUE(std::all_of(rgb.begin() + room, rgb.end(),
                                        [](std::uint8_t b) { return b == 0xa5; }));

                // The row to convert into, with its zero front, garbage
                // behind and a canary after its room; the row above alike.
                auto row_for = [&](std::uint32_t seed) {
                    std::vector<std::uint8_t> bytes = noise(kFront + room + kCanary, seed);
                    std::fill(bytes.begin(), bytes.begin() + kFront, 0);
                    std::fill(bytes.begin() + kFront + room, bytes.end(), 0xa5);
                    return bytes;
                };
                // The same seed gives both rows the same starting bytes, while the row above gets
                // a seed of its own.
                std::vector<std::uint8_t> row = row_for(3 * width + 1);
                std::vector<std::uint8_t> expected_row = row_for(3 * width + 1);
                std::vector<std::uint8_t> above = row_for(3 * width + 2);
                // The row above is derived from the converted pixels to reach the extremes: 0
                // gives 0 or 255, 128 gives 64 or 127, and 255 gives 127 or 0, chosen by the
                // lowest bit of the noise.
                if (few_levels) {
                    for (std::size_t i = 0; i < length; ++i) {
                        above[kFront + i] =
                            std::uint8_t(above[kFront + i] % 2 ? 255 - rgb[i] : rgb[i] / 2);
                    }
                }
                std::vector<std::vector<std::uint8_t>> candidates(5), expected(5);
                // Entry 0 stays null, since filter type 0 leaves the bytes as they are and the
                // converted row already holds them. Its sum is still checked below.
                std::uint8_t* outs[5] = {nullptr};
                std::uint8_t* expected_outs[5] = {nullptr};
                for (int t = 1; t < 5; ++t) {
                    candidates[t].assign(length + kCanary, 0xa5);
                    expected[t].assign(length, 0);
                    outs[t] = candidates[t].data();
                    expected_outs[t] = expected[t].data();
                }
                std::uint64_t sums[5], expected_sums[5];
                kernels.convert_and_score(bgrx.data(), above.data(), row.data() + kFront,
                                          above.data() + kFront, width, outs, sums);
                detail::kScalarKernels.convert_and_score(
                    bgrx.data(), nullptr, expected_row.data() + kFront, above.data() + kFront,
                    width, expected_outs, expected_sums);
                // The comparison starts at the buffer's beginning, so a write in front of the row
                // fails it as well.
                EXPECT_TRUE(
                    std::equal(row.begin(), row.begin() + kFront + length, expected_row.begin()));
                EXPECT_TRUE(std::all_of(row.begin() + kFront + room, row.end(),
                                        [](std::uint8_t b) { return b == 0xa5; }));
                for (int t = 0; t < 5; ++t) {
                    SCOPED_TRACE("filter " + std::to_string(t));
                    EXPECT_EQ(sums[t], expected_sums[t]);
                    if (t == 0) continue;
                    EXPECT_TRUE(std::equal(candidates[t].begin(), candidates[t].begin() + length,
                                           expected[t].begin()));
                    // The canary begins right at length here: a candidate has no slack, so a
                    // kernel that stores whole blocks must treat the tail separately.
                    EXPECT_TRUE(std::all_of(candidates[t].begin() + length, candidates[t].end(),
                                            [](std::uint8_t b) { return b == 0xa5; }));
                }
            }
        }
    }
}

// Bands filtered on their own threads, each started from the row above it,
// give the rows of one pass over the image.
TEST(PngFilterPaths, BandsOnThreadsMatchOnePass) {
    constexpr std::uint32_t kWidth = 333;
    constexpr std::uint32_t kBands = 4;
    Rows rows;
    // Each pair of kinds adds 18 rows, so the loop ends with 98, which the resize cuts to 96, or
    // 24 rows a band.
    for (std::uint32_t i = 0; rows.size() < 96; ++i) {
        for (const auto& row : make_rows(i % 2 ? Kind::Repeats : Kind::Screen, kWidth, i)) {
            rows.push_back(row);
        }
    }
    rows.resize(96);
    const auto expected = reference_output(rows, kWidth);
    for (const FilterPath path : supported_paths()) {
        SCOPED_TRACE(path_name(path));
        std::vector<std::uint8_t> out(expected.size());
        std::vector<std::thread> threads;
        for (std::uint32_t band = 0; band < kBands; ++band) {
            // The band number is captured by value because the loop changes it while the threads
            // run. The rest is captured by reference, which holds because every thread is joined
            // before those variables go away.
            threads.emplace_back([&, band] {
                const std::size_t first = rows.size() * band / kBands;
                const std::size_t end = rows.size() * (band + 1) / kBands;
                RowFilter filter(kWidth, path);
                // Band 1 starts at row 24 and needs row 23 as the row above; without it, its first
                // row would be predicted from zeros. Band 0 has no row above and keeps the
                // filter's initial state.
                if (first > 0) filter.set_previous(rows[first - 1]);
                for (std::size_t y = first; y < end; ++y) {
                    // The offset comes from the row's place in the whole image, so the bands write
                    // to separate ranges of out and need no lock.
                    filter.filter(rows[y], out.data() + y * filter.filtered_size());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
}  // namespace mv_core::image::png
