/*
 * Builds pages whose rows are known by number, cuts them into overlapping frames and checks that
 * stitching gives back exactly the page. Because each row's pixels follow from its id, the
 * expected image can be written down as a list of ids. Further tests feed a shared set of scroll
 * sequences to both the stitcher and the reference and demand equal pixels, weak lists and status,
 * once with all frames at hand and once frame by frame through Stitcher.
 */
#include "mv-core/src/scroll/stitch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "mv-core/tests/scroll/stitch_reference.h"

namespace mv_core::scroll {
namespace {

using image::Image;

// A row of pixels that no other id gives, with detail across the whole row.
std::vector<std::uint8_t> detailed_row(std::uint32_t id, std::uint32_t width) {
    std::vector<std::uint8_t> row(std::size_t{width} * 4);
    for (std::uint32_t x = 0; x < width; ++x) {
        // Unsigned arithmetic wraps, so the mix is the same on every run. Adding 1 to the id keeps
        // row 0 from being made of the column term alone.
        std::uint32_t v = (id + 1) * 2654435761u ^ (x * 40503u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        std::memcpy(&row[std::size_t{x} * 4], &v, 4);
    }
    return row;
}

// Every pixel is the same, so the row has no detail and cannot vote for an offset.
std::vector<std::uint8_t> uniform_row(std::uint32_t colour, std::uint32_t width) {
    std::vector<std::uint8_t> row(std::size_t{width} * 4);
    for (std::uint32_t x = 0; x < width; ++x) std::memcpy(&row[std::size_t{x} * 4], &colour, 4);
    return row;
}

// An image whose rows are `detailed_row` of the given ids.
Image image_of_rows(const std::vector<std::uint32_t>& ids, std::uint32_t width) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t id : ids) {
        const auto row = detailed_row(id, width);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    // The result is dereferenced unchecked: the buffer holds exactly width times the number of ids
    // pixels.
    return std::move(*Image::from_raw(width, static_cast<std::uint32_t>(ids.size()), pixels));
}

std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> ids(count);
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = first + i;
    return ids;
}

std::vector<std::uint32_t> concat(std::initializer_list<std::vector<std::uint32_t>> parts) {
    std::vector<std::uint32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Frames of a page of `page` body rows scrolled by `step` rows at a time
// under a fixed top bar and bottom bar.
std::vector<Image> scrolled_frames(std::uint32_t height, std::uint32_t step, std::uint32_t count,
                                   std::uint32_t top = 0, std::uint32_t bottom = 0,
                                   std::uint32_t width = 64) {
    std::vector<Image> frames;
    // The subtraction is unsigned, so top and bottom together must not exceed height. Body ids
    // must also stay below 100000, where the top bar's ids begin, or a body row would equal a bar
    // row. With height 100, bars of 12 and 9 and a step of 20, the body is 79 rows and the second
    // frame shows ids 20 to 98.
    const std::uint32_t body = height - top - bottom;
    for (std::uint32_t j = 0; j < count; ++j) {
        frames.push_back(image_of_rows(
            concat({range(100000, top), range(j * step, body), range(200000, bottom)}), width));
    }
    return frames;
}

TEST(Stitch, JoinsScrolledFramesIntoTheWholePage) {
    const struct {
        const char* name;
        std::uint32_t height, step, count, top, bottom;
    } cases[] = {
        {"one row", 80, 1, 2, 0, 0},
        {"seven rows, four frames", 80, 7, 4, 0, 0},
        {"most of the frame", 100, 60, 3, 0, 0},
        {"fixed bars", 100, 20, 4, 12, 9},
        {"bars at the 40 % cap", 100, 5, 3, 40, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = scrolled_frames(c.height, c.step, c.count, c.top, c.bottom);
        const auto result = stitch(frames, Direction::Vertical);
        ASSERT_TRUE(result);
        // Each further frame adds step rows, and each bar appears once. For the fixed bars case
        // that is 79 + 3 * 20 = 139 body rows, and 160 rows with the bars.
        const std::uint32_t body = c.height - c.top - c.bottom + (c.count - 1) * c.step;
        const Image expected = image_of_rows(
            concat({range(100000, c.top), range(0, body), range(200000, c.bottom)}), 64);
        EXPECT_EQ(result->image.height(), c.height + (c.count - 1) * c.step);
        EXPECT_TRUE(result->image == expected) << "bars repeated or body broken";
        EXPECT_EQ(result->status, StitchStatus::Success);
        EXPECT_TRUE(result->weak.empty());
    }
}

TEST(Stitch, FramesWithoutMovementGiveTheFirstFrame) {
    const Image first = image_of_rows(range(0, 50), 64);
    // The same frame with other pixels in the unhashed right margin.
    Image margin_changed = first;
    for (std::uint32_t y = 0; y < 50; ++y) {
        // Of 64 columns the first 40 are hashed. 63 - y % 24 runs over columns 40 to 63, so one
        // pixel in each row changes while every hash stays the same, and the frames must count as
        // identical.
        margin_changed.mutable_pixels()[(std::size_t{y} * 64 + 63 - y % 24) * 4] ^= 0xFF;
    }
    const struct {
        const char* name;
        std::vector<Image> frames;
    } cases[] = {
        {"single frame", {first}},
        {"two identical frames", {first, first}},
        {"only the right margin differs", {first, margin_changed, first}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = stitch(c.frames, Direction::Vertical);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->image == first);
        EXPECT_EQ(result->status, StitchStatus::Success);
        EXPECT_TRUE(result->weak.empty());
    }
}

TEST(Stitch, FramesWithoutDetailAreLaidBlindAndFail) {
    const auto uniform_frame = [](std::uint32_t seed, std::uint32_t width) {
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t y = 0; y < 30; ++y) {
            // Seeds 1, 2 and 3 give colours from 1000, 2000 and 3000 on, so no row of one frame
            // equals a row of another and no bar is found.
            const auto row = uniform_row(seed * 1000 + y, width);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return std::move(*Image::from_raw(width, 30, pixels));
    };
    const struct {
        const char* name;
        std::vector<Image> frames;
    } cases[] = {
        {"uniform rows", {uniform_frame(1, 64), uniform_frame(2, 64), uniform_frame(3, 64)}},
        // 25 pixels wide: one hashed pixel per row, which is never detail.
        {"narrow frames",
         {image_of_rows(range(0, 30), 25), image_of_rows(range(7, 30), 25),
          image_of_rows(range(14, 30), 25)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = stitch(c.frames, Direction::Vertical);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, StitchStatus::Failed);
        // Without detail no offset can be voted on, so frames 2 and 3, counted from 1, are laid in
        // full below the first: 3 * 30 = 90 rows. This holds for the narrow frames too, although
        // their rows really overlap.
        EXPECT_EQ(result->weak, (std::vector<std::uint64_t>{2, 3}));
        // This must stop the test on failure: std::equal below reads as many bytes from the result
        // as laid holds, which a shorter image would not have.
        ASSERT_EQ(result->image.height(), 90u);
        std::vector<std::uint8_t> laid;
        for (const Image& frame : c.frames) {
            laid.insert(laid.end(), frame.pixels().begin(), frame.pixels().end());
        }
        EXPECT_TRUE(std::equal(laid.begin(), laid.end(), result->image.pixels().begin()));
    }
}

TEST(Stitch, AWeakMatchJoinsAtItsOffsetAndIsPartial) {
    // 18 of the 90 overlapping rows differ: a score of 0.8 at offset 10.
    std::vector<std::uint32_t> later = range(10, 100);
    // Rows 0, 5, ... 85 change, so 72 of 90 match, below the 0.85 under which a join is weak. Rows
    // 90 to 99 are left alone. They are the only ones taken from this frame, so the changed rows
    // never reach the image and the expected page is unbroken.
    for (std::uint32_t m = 0; m < 90; m += 5) later[m] = 500000 + m;
    const std::vector<Image> frames = {image_of_rows(range(0, 100), 64), image_of_rows(later, 64)};
    const StitchMatch match =
        compare_frames(frames[0].view(), frames[1].view(), Direction::Vertical);
    EXPECT_EQ(match.offset, 10u);
    EXPECT_FLOAT_EQ(match.score, 0.8f);

    const auto result = stitch(frames, Direction::Vertical);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, StitchStatus::Partial);
    EXPECT_EQ(result->weak, std::vector<std::uint64_t>{2});
    EXPECT_TRUE(result->image == image_of_rows(concat({range(0, 100), range(100, 10)}), 64));
}

// The bottom bar of the first pair sets the cut; the next pair has no bar
// and moves by more than the rows above that cut, so the join's first row
// would lie before the frame's top.
TEST(Stitch, ALargeOffsetBelowATallCutStartsAtTheFramesTop) {
    // 40 rows of 100 is the most that counts as a bar, so the first pair cuts at row 60 of each
    // frame and its offset of 20 adds ids 60 to 79.
    const auto bar = range(900000, 40);
    const std::vector<Image> frames = {
        image_of_rows(concat({range(0, 60), bar}), 64),
        image_of_rows(concat({range(20, 60), bar}), 64),
        // Its top rows are the last bar rows of the frame before: offset 90.
        image_of_rows(concat({range(900030, 10), range(700000, 90)}), 64),
    };
    // Only ten rows overlap here, just above the 8 needed for a body of 100. These two checks make
    // sure the frames really set up the case; otherwise the result below would prove nothing.
    const StitchMatch last =
        compare_frames(frames[1].view(), frames[2].view(), Direction::Vertical);
    ASSERT_EQ(last.offset, 90u);
    ASSERT_EQ(last.footer, 0u);

    const auto result = stitch(frames, Direction::Vertical);
    ASSERT_TRUE(result);
    // The third frame starts at 100 - 40 - 90 = -30, taken as row 0, and adds its 60 rows above
    // the cut. Its 40 rows below the cut close the image, so the height is 60 + 20 + 60 + 40 =
    // 180. The bar of the first two frames is missing because the rows below the cut come only
    // from the last frame joined.
    const Image expected = image_of_rows(
        concat({range(0, 60), range(60, 20), range(900030, 10), range(700000, 90)}), 64);
    EXPECT_EQ(result->image.height(), expected.height());
    EXPECT_TRUE(result->image == expected);
    EXPECT_EQ(result->status, StitchStatus::Success);
}

TEST(Stitch, HorizontalFramesJoinSideBySide) {
    // Columns of a wide page; the bottom 24 rows are the unhashed margin.
    constexpr std::uint32_t kHeight = 48, kWidth = 70, kStep = 9, kFrames = 3;
    // Transposing turns each detailed row into a column, so ids number the columns. The page is 70
    // + 2 * 9 = 88 wide, and the frames start at columns 0, 9 and 18.
    const Image page = transpose(image_of_rows(range(0, kWidth + (kFrames - 1) * kStep), kHeight));
    std::vector<Image> frames;
    for (std::uint32_t j = 0; j < kFrames; ++j) {
        frames.push_back(std::move(
            *page.view().crop(Rect{static_cast<std::int32_t>(j * kStep), 0, kWidth, kHeight})));
    }
    const StitchMatch match =
        compare_frames(frames[0].view(), frames[1].view(), Direction::Horizontal);
    EXPECT_EQ(match.offset, kStep);

    const auto result = stitch(frames, Direction::Horizontal);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->image.width(), kWidth + (kFrames - 1) * kStep);
    EXPECT_EQ(result->image.height(), kHeight);
    EXPECT_TRUE(result->image == page);
    EXPECT_EQ(result->status, StitchStatus::Success);
}

TEST(Stitch, RefusesNoFramesAndFramesOfOtherSizes) {
    EXPECT_FALSE(stitch({}, Direction::Vertical));
    const Image frame = image_of_rows(range(0, 30), 40);
    EXPECT_FALSE(stitch({frame, image_of_rows(range(0, 31), 40)}, Direction::Vertical));
    // Here only the width differs, while the case before differs only in height; either must be
    // refused, whatever the direction.
    EXPECT_FALSE(stitch({frame, image_of_rows(range(0, 30), 41)}, Direction::Horizontal));
}

TEST(Stitch, CompareFramesReadsViewsWithAStride) {
    // Two frames side by side in one buffer: each view skips the other's half.
    const Image both = transpose(image_of_rows(concat({range(0, 64), range(10, 64)}), 50));
    // `both` is 128 wide: columns 0-63 hold frame one, 64-127 frame two.
    std::vector<std::uint8_t> buffer(both.pixels().begin(), both.pixels().end());
    const std::span<const std::uint8_t> bytes(buffer);
    const image::ImageView first(bytes, 128 * 4, 64, 50);
    // This view starts 256 bytes in, and its last row ends exactly at the end of the buffer: 256 +
    // 49 * 512 + 256 = 50 * 512. Its span is therefore shorter than stride times height, so the
    // padding after the last row must not be required.
    const image::ImageView second(bytes.subspan(64 * 4), 128 * 4, 64, 50);
    const StitchMatch match = compare_frames(first, second, Direction::Horizontal);
    EXPECT_EQ(match.offset, 10u);
    EXPECT_FLOAT_EQ(match.score, 1.0f);
}

// Scroll sequences of every kind, each stitched in both directions.
std::vector<std::pair<const char*, std::vector<Image>>> sequences() {
    std::vector<std::pair<const char*, std::vector<Image>>> all;
    all.push_back({"bars, 20 rows a step", scrolled_frames(100, 20, 6, 12, 9)});
    all.push_back({"one frame", scrolled_frames(60, 5, 1)});
    // Steps of 70 rows leave frames of 50 with nothing in common, so no offset finds a matching
    // row.
    all.push_back({"no overlap", scrolled_frames(50, 70, 4, 0, 0, 37)});
    // At 26 pixels only two per row lie outside the margin, the fewest that can show detail.
    all.push_back({"narrow frames", scrolled_frames(40, 3, 4, 0, 0, 26)});
    all.push_back({"wide frames", scrolled_frames(48, 11, 5, 5, 5, 300)});
    all.push_back({"bars at the cap", scrolled_frames(100, 5, 4, 40, 10, 61)});
    // Far more rows than the room reserved for eight frames: the output
    // moves to larger buffers while the helper fills them.
    all.push_back({"past the reserved room", scrolled_frames(40, 30, 40, 0, 0, 33)});
    {
        // Steps of every size, with frames that add nothing in between.
        std::vector<Image> frames;
        // A repeated position gives an identical frame. The steps from 41 to 90 and from 90 to 140
        // leave only 3 and 2 shared body rows, fewer than the six a vote needs, so the true offset
        // cannot win there and both stitchers must agree on what they do instead.
        for (std::uint32_t at : {0u, 13u, 13u, 40u, 41u, 41u, 41u, 90u, 140u}) {
            frames.push_back(image_of_rows(concat({range(100000, 8), range(at, 52)}), 45));
        }
        all.push_back({"uneven steps and repeats", std::move(frames)});
    }
    {
        // Rows repeat every seven: many offsets match equally well.
        std::vector<Image> frames;
        for (std::uint32_t j = 0; j < 4; ++j) {
            std::vector<std::uint32_t> ids;
            // Each frame is three rows further on, so offsets 3, 10, 17 and so on all match fully.
            // Offset 3 compares the most rows, 67 of 70, and must win.
            for (std::uint32_t y = 0; y < 70; ++y) ids.push_back((y + 3 * j) % 7);
            frames.push_back(image_of_rows(ids, 40));
        }
        all.push_back({"repeated content", std::move(frames)});
    }
    {
        std::vector<Image> frames;
        for (std::uint32_t j = 0; j < 3; ++j) {
            std::vector<std::uint8_t> pixels;
            for (std::uint32_t y = 0; y < 30; ++y) {
                const auto row = uniform_row(j * 1000 + y, 50);
                pixels.insert(pixels.end(), row.begin(), row.end());
            }
            frames.push_back(std::move(*Image::from_raw(50, 30, pixels)));
        }
        all.push_back({"uniform rows", std::move(frames)});
    }
    {
        std::vector<std::uint32_t> later = range(10, 100);
        for (std::uint32_t m = 0; m < 90; m += 5) later[m] = 500000 + m;
        all.push_back({"weak join", {image_of_rows(range(0, 100), 64), image_of_rows(later, 64)}});
    }
    {
        // The fixed seed gives the same noise on every run. Bytes of only 0, 1 or 2 let some
        // pixels agree by chance without any real overlap.
        std::mt19937 random(5);
        std::vector<Image> frames;
        for (int j = 0; j < 3; ++j) {
            std::vector<std::uint8_t> pixels(33 * 29 * 4);
            for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random() % 3);
            frames.push_back(std::move(*Image::from_raw(33, 29, pixels)));
        }
        all.push_back({"noise", std::move(frames)});
    }
    return all;
}

void expect_same_result(const std::optional<StitchResult>& actual,
                        const std::optional<StitchResult>& expected) {
    // ASSERT leaves only this helper, not the calling test. It also makes the next line enough:
    // past it either both results hold a value or neither does, so expected can be read without a
    // check of its own.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!actual) return;
    EXPECT_EQ(actual->image.width(), expected->image.width());
    EXPECT_EQ(actual->image.height(), expected->image.height());
    EXPECT_TRUE(actual->image == expected->image) << "other pixels";
    EXPECT_EQ(actual->weak, expected->weak);
    EXPECT_EQ(actual->status, expected->status);
}

TEST(Stitch, GivesWhatFramesStitchedAllAtOnceGave) {
    for (const auto& [name, frames] : sequences()) {
        std::vector<Image> turned;
        for (const Image& frame : frames) turned.push_back(reference::transpose(frame));
        // Each set is stitched in both directions, so one of the two runs goes along the scroll
        // and the other across it, where the frames do not line up as a simple move. Results must
        // agree there as well, however poor the match.
        const std::vector<Image>* sets[] = {&frames, &turned};
        for (const std::vector<Image>* set : sets) {
            for (Direction direction : {Direction::Vertical, Direction::Horizontal}) {
                SCOPED_TRACE(testing::Message()
                             << name << (set == &turned ? ", turned" : "") << ", "
                             << (direction == Direction::Vertical ? "vertical" : "horizontal"));
                expect_same_result(stitch(*set, direction), reference::stitch(*set, direction));
            }
        }
    }
}

// As the scrolling capture uses it: every grab looked at, only those that
// moved kept, the views borrowed from buffers with padded rows.
TEST(Stitcher, LooksAndKeepsAsTheScrollingCaptureDoes) {
    for (const auto& [name, frames] : sequences()) {
        for (Direction direction : {Direction::Vertical, Direction::Horizontal}) {
            SCOPED_TRACE(testing::Message()
                         << name << ", "
                         << (direction == Direction::Vertical ? "vertical" : "horizontal"));
            Stitcher stitcher(direction);
            std::vector<Image> kept;
            for (const Image& frame : frames) {
                const std::uint64_t stride = std::uint64_t{frame.width()} * 4 + 20;
                // This buffer lives for one round of the loop, and the view only borrows it. Any
                // frame data the stitcher needs later must therefore be taken over by the time
                // keep returns, or later rounds and finish would read freed memory.
                std::vector<std::uint8_t> padded(stride * frame.height());
                for (std::uint32_t y = 0; y < frame.height(); ++y) {
                    std::memcpy(&padded[y * stride], frame.view().row(y).data(), frame.width() * 4);
                }
                const image::ImageView view(padded, stride, frame.width(), frame.height());
                // look compares with the last kept frame, not the last one looked at, so the
                // expected value is worked out from kept.back(). The first frame has nothing
                // before it, and its match is not checked.
                const StitchMatch match = stitcher.look(view);
                if (!kept.empty()) {
                    EXPECT_EQ(match, reference::compare_frames(kept.back().view(), frame.view(),
                                                               direction));
                }
                // keep takes in the frame just looked at, so it must follow its look before the
                // next one. Frames that did not move are not kept, and the next is measured from
                // the same earlier frame.
                if (kept.empty() || (!match.identical && match.offset > 0)) {
                    stitcher.keep();
                    kept.push_back(frame);
                }
            }
            EXPECT_EQ(stitcher.kept(), kept.size());
            expect_same_result(stitcher.finish(), reference::stitch(kept, direction));
        }
    }
}

TEST(Stitcher, GivesNothingForAFrameOfAnotherSize) {
    const Image frame = image_of_rows(range(0, 30), 40);
    const Image taller = image_of_rows(range(0, 31), 40);
    Stitcher empty(Direction::Vertical);
    // With no frame added there is no image to give, just as stitch gives none for an empty list.
    EXPECT_FALSE(empty.finish());
    for (Direction direction : {Direction::Vertical, Direction::Horizontal}) {
        Stitcher stitcher(direction);
        stitcher.add(frame.view());
        // A frame that cannot be compared yields the default match instead of an offset.
        EXPECT_EQ(stitcher.look(taller.view()), StitchMatch{});
        stitcher.keep();
        // Once a frame of another size has been kept, a fitting one after it must not bring the
        // result back: finish still gives nothing, as stitch does for mixed sizes.
        stitcher.add(frame.view());
        EXPECT_FALSE(stitcher.finish());
    }
}

TEST(FindOffset, VotesByScoreThenByComparedRows) {
    const auto hashes = [](std::vector<std::uint64_t> h) {
        RowHashes rows;
        // Every row is marked as having detail, so the vote depends on the hashes alone.
        rows.detail.assign(h.size(), 1);
        rows.hashes = std::move(h);
        return rows;
    };
    // Period 5, the later frame one row on: offsets 1, 6, 11 … all match
    // every row, and offset 1 compares the most rows.
    std::vector<std::uint64_t> periodic(40), shifted(40);
    for (std::size_t i = 0; i < 40; ++i) {
        periodic[i] = i % 5;
        // Row m of the later frame equals row m + 1 of the earlier. Offset 1 compares 39 rows,
        // offset 6 only 34, and so on down to 31 with 9; offset 36 would compare 4, too few to
        // count. All score 1.0, so the number of rows decides.
        shifted[i] = (i + 1) % 5;
    }
    const struct {
        const char* name;
        RowHashes earlier;
        std::vector<std::uint64_t> later;
        StitchMatch expected;
    } cases[] = {
        {"empty", hashes({}), {}, {}},
        {"lengths differ", hashes({1, 2, 3}), {1, 2}, {}},
        {"identical", hashes({1, 2, 3}), {1, 2, 3}, {0, 1.0f, 0, 0, true}},
        // Every candidate compares fewer than the 6 rows a vote needs.
        {"too few rows", hashes({1, 2, 3, 4, 5, 6}), {2, 3, 4, 5, 6, 7}, {0, 0.0f, 0, 0, false}},
        {"equal scores: more rows win", hashes(periodic), shifted, {1, 1.0f, 0, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_offset(c.earlier, c.later), c.expected);
    }
}

}  // namespace
}  // namespace mv_core::scroll
