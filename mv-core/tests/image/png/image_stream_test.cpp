// The rule every decoded PNG's image data is held to: one zlib stream,
// intact to its Adler-32, inflating to exactly the scanlines; and zlib's
// reading of the same streams, which libspng would apply.
#include "mv-core/src/image/png/image_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-core/tests/image/png/fixture.h"

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::zlib;

// Cuts `stream` into pieces of `piece` bytes (0: one piece), with an empty
// piece between each two, as empty IDAT chunks would give.
std::vector<std::span<const std::uint8_t>> pieces_of(const Bytes& stream, std::size_t piece) {
    std::vector<std::span<const std::uint8_t>> pieces;
    if (piece == 0) piece = stream.size() + 1;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        pieces.emplace_back(stream.data() + at, std::min(piece, stream.size() - at));
        pieces.emplace_back();
    }
    return pieces;
}

TEST(ImageStream, JudgesEveryFaultOfTheStreamAlike) {
    // Big enough to take several scratch buffers and several pieces.
    Bytes scanlines(300'000);
    for (std::size_t i = 0; i < scanlines.size(); ++i) scanlines[i] = std::uint8_t(i * 7 / 1000);
    const Bytes good = zlib(scanlines);
    Bytes wrong_adler = good;
    wrong_adler.back() ^= 1;
    Bytes longer = scanlines;
    longer.push_back(0);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes corrupt = good;
    corrupt[0] ^= 0x0F;  // no longer deflate in its header
    const std::string ok, short_text = "IDAT stream too short", error_text = "IDAT stream error";
    const struct {
        const char* name;
        Bytes stream;
        std::string error;
    } cases[] = {
        {"intact", good, ok},
        {"a wrong Adler-32", wrong_adler, error_text},
        {"a byte more than the scanlines", zlib(longer), error_text},
        {"a byte after the stream", trailing, error_text},
        {"a corrupt header", corrupt, error_text},
        {"a stream a row short", zlib(Bytes(scanlines.begin(), scanlines.end() - 1000)),
         short_text},
        {"a stream cut short", Bytes(good.begin(), good.end() - good.size() / 2), short_text},
        {"a stream without its Adler-32", Bytes(good.begin(), good.end() - 4), short_text},
        {"no data", {}, short_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(scanlines.size());
        const auto fault = inflate_image_stream(c.stream, out.data(), out.size());
        if (c.error.empty()) {
            ASSERT_FALSE(fault.has_value()) << fault->text();
            EXPECT_EQ(out, scanlines);
        } else {
            ASSERT_TRUE(fault.has_value());
            EXPECT_EQ(*fault, Error::decode(c.error));
        }
        // zlib reads these alike, in pieces of any size.
        for (std::size_t piece : {0, 1, 4096}) {
            SCOPED_TRACE(::testing::Message() << "pieces of " << piece);
            EXPECT_EQ(zlib_reads_image_stream(pieces_of(c.stream, piece), scanlines.size()),
                      c.error.empty());
        }
    }
}

TEST(ImageStream, StoredStreamsHoldTheirBytes) {
    for (std::size_t size :
         {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{200'000}}) {
        SCOPED_TRACE(size);
        Bytes data(size);
        for (std::size_t i = 0; i < size; ++i) data[i] = std::uint8_t(i * 31 + i / 300);
        const Bytes stream = stored_zlib_stream(data);
        const std::span<const std::uint8_t> pieces[] = {stream};
        EXPECT_TRUE(zlib_reads_image_stream(pieces, size));
        Bytes out(size);
        ASSERT_FALSE(inflate_image_stream(stream, out.data(), size).has_value());
        EXPECT_EQ(out, data);
    }
}

}  // namespace
}  // namespace mv_core::image::png
