/*
 * Checks the hash against published digests and the pixel digest against the plain hash of the
 * same bytes. Both tests go through one helper that feeds a message in pieces of a chosen size, so
 * the result must not depend on how the input is split. The pixel test builds the same picture
 * with and without row padding and expects equal digests.
 */
#include "mv-history/src/digest/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-core/tests/image/test_images.h"

namespace mv_history::digest {
namespace {

// `piece` must be above 0, or the loop would never advance. An empty message makes no update call,
// so finish is also tested on a hash that was fed nothing.
std::string hex_of(std::string_view message, std::size_t piece) {
    Sha256 sha;
    for (std::size_t at = 0; at < message.size(); at += piece) {
        const std::string_view part = message.substr(at, piece);
        sha.update({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
    }
    return to_hex(sha.finish());
}

// The FIPS 180-4 examples published by NIST, fed whole and in odd pieces.
TEST(Sha256, MatchesTheNistExamples) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Shortened so that the message of a million letters does not flood a failure report.
        SCOPED_TRACE(c.message.substr(0, 20));
        // One more than the length feeds the message whole and keeps the piece size at 1 for the
        // empty message.
        EXPECT_EQ(hex_of(c.message, c.message.size() + 1), c.digest);
        // SHA-256 works on blocks of 64 bytes. Pieces of 63 leave a partly filled block between
        // calls and make later pieces straddle a block's end.
        EXPECT_EQ(hex_of(c.message, 63), c.digest);
    }
}

TEST(PixelDigest, HashesOnlyThePixelBytesOfEachRow) {
    using mv_core::image::ImageView;
    const mv_core::image::Image packed = mv_core::image::testing::pattern(5, 3);
    // The same pixels with 12 bytes of padding after each row.
    std::vector<std::uint8_t> padded;
    for (std::uint32_t y = 0; y < 3; ++y) {
        const auto row = packed.view().row(y);
        padded.insert(padded.end(), row.begin(), row.end());
        // A nonzero filler, so that hashing it by mistake would change the digest.
        padded.insert(padded.end(), 12, 0xEE);
    }
    const std::string expected = pixel_digest(packed.view());
    // A row is 5 pixels of 4 bytes plus 12 of padding, which makes the stride of 32.
    EXPECT_EQ(pixel_digest(ImageView(padded, 32, 5, 3)), expected);
    // The packed picture has 3 rows of 20 bytes, so its 60 bytes go in as one piece of up to 1000.
    EXPECT_EQ(expected,
              hex_of(std::string_view(reinterpret_cast<const char*>(packed.pixels().data()),
                                      packed.pixels().size()),
                     1000));

    // Neither width nor height is hashed: 2 × 1 and 1 × 2 of the same bytes agree.
    const std::vector<std::uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(pixel_digest(ImageView(eight, 8, 2, 1)), pixel_digest(ImageView(eight, 4, 1, 2)));
    // 32 bytes of digest, written as two hex digits each.
    EXPECT_EQ(pixel_digest(ImageView(eight, 8, 2, 1)).size(), 64u);
}

}  // namespace
}  // namespace mv_history::digest
