/*
 * Checks the encoder's output without an outside decoder: fixed bytes for the header and the
 * smallest file, then rectangles, delays and palettes read back by walk_frames, and last a digest
 * of a longer stream. Frames go in as BGRx pixels with a delay in hundredths of a second. finish
 * is called on an rvalue and gives up the bytes, so an encoder is not used again afterwards.
 * walk_frames counts on a 32-byte header and a 256-entry table in each frame.
 */
#include "mv-media/src/gif/encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "mv-media/tests/gif/gif_walk.h"

namespace mv_media::gif {
namespace {

using testing::paint;
using testing::solid;
using testing::walk_frames;

// The trailer is the single last byte, so 32 bytes stay.
std::vector<std::uint8_t> header_of(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> gif = GifEncoder(width, height).finish();
    gif.pop_back();
    return gif;
}

TEST(GifEncoder, StartsWithTheLoopingHeader) {
    const std::vector<std::uint8_t> expected = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x40, 0x01,
                                                0xC8, 0x00, 0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B,
                                                0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45,
                                                0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(header_of(320, 200), expected);
    // Sizes past 16 bits are cut to 65535 in the screen descriptor.
    const std::vector<std::uint8_t> huge = header_of(70000, 65536);
    // Width stands at offset 6, height at 8. Merely dropping the high bits would give 4464 and 0
    // here.
    EXPECT_EQ(testing::u16_at(huge, 6), 65535u);
    EXPECT_EQ(testing::u16_at(huge, 8), 65535u);
    // Finished without frames: the header and the trailer.
    const std::vector<std::uint8_t> empty = GifEncoder(320, 200).finish();
    EXPECT_EQ(empty.size(), 33u);
    EXPECT_EQ(empty.back(), 0x3B);
}

TEST(GifEncoder, OneWhitePixelGivesTheKnownFile) {
    GifEncoder encoder(1, 1);
    ASSERT_TRUE(encoder.add_frame(solid(1, 1, 255, 255, 255), 10));
    const std::vector<std::uint8_t> gif = std::move(encoder).finish();
    // 32 header, 8 graphic control, 10 image descriptor, 768 palette and 8 for the compressed
    // pixel and trailer.
    ASSERT_EQ(gif.size(), 826u);
    std::vector<std::uint8_t> expected = header_of(1, 1);
    for (int b : {0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0xFF, 0x00, 0x2C, 0x00, 0x00,
                  0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x87, 0xFC, 0xFC, 0xFC}) {
        expected.push_back(static_cast<std::uint8_t>(b));
    }
    // The one colour fills entry 0; the other 255 entries are zero.
    expected.resize(expected.size() + 255 * 3, 0);
    for (int b : {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B})
        expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(gif, expected);
}

TEST(GifEncoder, RefusesAFrameOfTheWrongSize) {
    GifEncoder encoder(4, 3);
    const std::vector<std::uint8_t> short_frame(4 * 3 * 4 - 1);
    EXPECT_FALSE(encoder.add_frame(short_frame, 10));
    // Nothing of the refused frame is written: the size is that of a file without frames.
    EXPECT_EQ(std::move(encoder).finish().size(), 33u);
}

// Five frames go in and three come out. A frame's delay is settled only when a different frame or
// finish follows, because equal frames add their time to it.
TEST(GifEncoder, StoresOnlyWhatChangedAndMergesUnchangedFrames) {
    constexpr std::uint32_t kW = 64, kH = 48;
    GifEncoder encoder(kW, kH);
    std::vector<std::uint8_t> frame = solid(kW, kH, 20, 40, 60);
    ASSERT_TRUE(encoder.add_frame(frame, 10));

    paint(frame, kW, {5, 7, 1, 1}, 200, 10, 10);  // one pixel
    ASSERT_TRUE(encoder.add_frame(frame, 3));
    ASSERT_TRUE(encoder.add_frame(frame, 4));  // unchanged: its time goes to the pending frame
    std::vector<std::uint8_t> alpha_only = frame;
    alpha_only[3] = 0;  // only a fourth byte differs: unchanged too
    ASSERT_TRUE(encoder.add_frame(alpha_only, 5));

    paint(frame, kW, {10, 20, 30, 3}, 0, 0, 255);
    paint(frame, kW, {12, 21, 1, 1}, 20, 40, 60);  // back to the old colour inside the rectangle
    ASSERT_TRUE(encoder.add_frame(frame, 1));
    const std::vector<std::uint8_t> gif = std::move(encoder).finish();

    const auto frames = walk_frames(gif);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].rect, (FrameRect{0, 0, kW, kH}));
    EXPECT_EQ(frames[0].packed, 0x04);  // first frame: no transparency
    EXPECT_EQ(frames[0].delay, 10u);
    EXPECT_EQ(frames[1].rect, (FrameRect{5, 7, 1, 1}));
    EXPECT_EQ(frames[1].packed, 0x05);
    // 3 of its own, then 4 and 5 from the two unchanged frames.
    EXPECT_EQ(frames[1].delay, 12u);
    // The pixel painted back lies inside, so the rectangle still spans the whole painted area.
    EXPECT_EQ(frames[2].rect, (FrameRect{10, 20, 30, 3}));
    EXPECT_EQ(frames[2].delay, 2u);  // 1 is raised to 2
}

TEST(GifEncoder, WritesDelaysBetweenTwoAndSixteenBits) {
    // The sum is limited, not each delay: 1 + 1 + 1 gives 3, not three times 2. 40000 + 40000 is
    // cut to 65535, and 0xFFFFFFFF + 5 must not wrap to 4.
    const struct {
        std::vector<std::uint32_t> delays;  // the first frame, then unchanged ones
        std::uint32_t written;
    } cases[] = {
        {{0}, 2},
        {{1}, 2},
        {{2}, 2},
        {{3}, 3},
        {{65535}, 65535},
        {{70000}, 65535},
        {{40000, 40000}, 65535},
        {{0xFFFFFFFFu, 5}, 65535},
        {{1, 1}, 2},
        {{1, 1, 1}, 3},
    };
    for (const auto& c : cases) {
        GifEncoder encoder(2, 2);
        for (const std::uint32_t delay : c.delays)
            ASSERT_TRUE(encoder.add_frame(solid(2, 2, 1, 2, 3), delay));
        const auto frames = walk_frames(std::move(encoder).finish());
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].delay, c.written) << c.delays.size() << " frames from " << c.delays[0];
    }
}

// The five high bits of a channel choose its cell, and the colour is the cell's centre: 17 gives 2
// × 8 + 4 = 20, 130 gives 132, 250 gives 252. So white becomes 252 and black 4.
TEST(GifEncoder, PalettesAreMeansOfCellCentres) {
    const struct {
        const char* name;
        std::uint8_t r, g, b;
        PaletteEntry expected;
    } cases[] = {
        {"white", 255, 255, 255, {252, 252, 252}},
        {"black", 0, 0, 0, {4, 4, 4}},
        {"within one cell", 17, 130, 250, {20, 132, 252}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifEncoder encoder(8, 8);
        ASSERT_TRUE(encoder.add_frame(solid(8, 8, c.r, c.g, c.b), 10));
        const auto frames = walk_frames(std::move(encoder).finish());
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].table[0], c.expected);
        for (std::size_t i = 1; i < 256; ++i) EXPECT_EQ(frames[0].table[i], PaletteEntry{}) << i;
    }
}

TEST(GifEncoder, FewCellsGetOneColourEach) {
    // 200 distinct cells: every one becomes its own box, coloured by its centre.
    constexpr std::uint32_t kW = 200;
    std::vector<std::uint8_t> frame(kW * 4);
    std::vector<PaletteEntry> centres;
    // Red steps by 32 and green by 9, both more than a cell's 8, so no two x share a cell. x = 9
    // gives 33, 11, 160 and the centre 36, 12, 164.
    for (std::uint32_t x = 0; x < kW; ++x) {
        const auto r = static_cast<std::uint8_t>((x % 8) * 32 + 1),
                   g = static_cast<std::uint8_t>((x / 8) * 9 + 2),
                   b = static_cast<std::uint8_t>(x % 5 * 40);
        frame[x * 4] = b;
        frame[x * 4 + 1] = g;
        frame[x * 4 + 2] = r;
        centres.push_back({static_cast<std::uint8_t>((r >> 3) * 8 + 4),
                           static_cast<std::uint8_t>((g >> 3) * 8 + 4),
                           static_cast<std::uint8_t>((b >> 3) * 8 + 4)});
    }
    GifEncoder encoder(kW, 1);
    ASSERT_TRUE(encoder.add_frame(frame, 10));
    const auto frames = walk_frames(std::move(encoder).finish());
    std::vector<PaletteEntry> table(frames[0].table.begin(), frames[0].table.begin() + kW);
    auto less = [](const PaletteEntry& a, const PaletteEntry& b) {
        return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
    };
    // The order of palette entries is not fixed by this test, so both lists are sorted before
    // comparing.
    std::sort(table.begin(), table.end(), less);
    std::sort(centres.begin(), centres.end(), less);
    EXPECT_EQ(table, centres);
    EXPECT_EQ(frames[0].table[kW], PaletteEntry{});
}

// The same input gives the same bytes on every build: the digest is fixed.
TEST(GifEncoder, OutputBytesAreTheSameOnEveryBuild) {
    constexpr std::uint32_t kW = 160, kH = 120;
    std::mt19937 random(7);  // fully specified by the standard
    GifEncoder encoder(kW, kH);
    std::vector<std::uint8_t> frame(kW * kH * 4);
    for (auto& byte : frame) byte = static_cast<std::uint8_t>(random());
    ASSERT_TRUE(encoder.add_frame(frame, 10));
    for (int i = 0; i < 5; ++i) {
        // Each round reworks 100 × 50 pixels in one channel, the area moving down five rows: rows
        // 10 to 59 first, 30 to 79 last.
        for (std::uint32_t y = 10 + i * 5; y < 60 + i * 5; ++y) {
            for (std::uint32_t x = 20; x < 120; ++x)
                frame[(y * kW + x) * 4 + i % 3] ^= static_cast<std::uint8_t>(random());
        }
        ASSERT_TRUE(encoder.add_frame(frame, 7));
    }
    const std::vector<std::uint8_t> gif = std::move(encoder).finish();
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const std::uint8_t byte : gif) hash = (hash ^ byte) * 1099511628211ull;
    // A change to quantising, merging or LZW coding can show here; one meant to alter the bytes
    // needs both numbers taken anew.
    EXPECT_EQ(gif.size(), std::size_t{64941});
    EXPECT_EQ(hash, 6007759080767361072ull);
}

}  // namespace
}  // namespace mv_media::gif
