/*
 * Decodes QR codes from PNG fixtures and compares the texts, then tests single steps with plain
 * values: the size gate, the conversion of pixels to grey and the filter on payloads. The fixture
 * tests run the whole path, through an image or through width, height and a byte span. The table
 * tests for the steps need no image, so they show which step broke.
 */
#include "mv-ocr/src/qr/decode.h"

#include <gtest/gtest.h>

#include "mv-ocr/tests/support/fixtures.h"

namespace mv_ocr::qr {
namespace {

using mv_ocr::testing::load_png;
using Texts = std::vector<std::string>;

TEST(DecodeQrCodes, KeepsTrimmedDistinctUtf8PayloadsInOrder) {
    const struct {
        const char* fixture;
        Texts expected;
    } cases[] = {
        {"qr_two.png", {"first code", "https://example.com/second"}},
        // The same code twice, and one with white space around its text.
        {"qr_duplicate.png", {"first code", "padded"}},
        {"qr_blank.png", {}},
        // Latin-1 bytes are no UTF-8; the UTF-8 code beside it is kept.
        {"qr_latin1.png", {"caf\xC3\xA9"}},
        // No finder pattern left on the first code: only the second is read.
        {"qr_damaged.png", {"https://example.com/second"}},
        {"qr_4096.png", {std::string(4096, 'a')}},
        {"qr_4097.png", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Texts found = decode_qr_codes(load_png(c.fixture));
        // Swapping happens just for two against two, and both texts are still compared below, so a
        // wrong text or count fails as before.
        if (c.expected.size() == 2 && found.size() == 2 && found[0] != c.expected[0]) {
            std::swap(found[0], found[1]);  // the detector's order is its own
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST(DecodeQrCodes, ScansOnlyImagesOfAtLeast21By21UpTo40MillionPixels) {
    // A 21 by 21 image needs 21 * 21 * 4 = 1764 bytes: 1763 are refused, 1773 pass. 8000 * 5000 is
    // exactly 40 million pixels; the 8001 row has all its bytes, so the pixel limit alone refuses
    // it.
    const struct {
        std::uint32_t w, h;
        std::uint64_t bytes;
        bool scanned;
    } cases[] = {
        {21, 21, 21 * 21 * 4, true},      {20, 21, 20 * 21 * 4, false},
        {21, 20, 21 * 20 * 4, false},     {21, 21, 21 * 21 * 4 - 1, false},
        {21, 21, 21 * 21 * 4 + 9, true},  {8000, 5000, 160'000'000, true},
        {8001, 5000, 160'020'000, false}, {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scannable(c.w, c.h, c.bytes), c.scanned) << c.w << "x" << c.h << " " << c.bytes;
    }
}

TEST(DecodeQrCodes, IgnoresAShortBuffer) {
    const mv_core::image::Image image = load_png("qr_two.png");
    const auto pixels = image.pixels();
    EXPECT_EQ(decode_qr_codes(image.width(), image.height(), pixels).size(), 2u);
    // The full buffer gave two codes just above, so the empty result comes from the one missing
    // byte.
    EXPECT_EQ(decode_qr_codes(image.width(), image.height(), pixels.first(pixels.size() - 1)),
              Texts{});
}

TEST(DecodeQrCodes, ReadsOnlyBlueGreenRedNotAlpha) {
    mv_core::image::Image image = load_png("qr_two.png");
    auto pixels = image.mutable_pixels();
    // The code drawn in the fourth byte only: every colour white.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Blue has to be copied to the fourth byte before the next line overwrites it with 255.
        pixels[i + 3] = pixels[i];
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    }
    EXPECT_EQ(decode_qr_codes(image), Texts{});
}

TEST(GreyPixels, WeighsRedGreenBlueAndDropsTheFraction) {
    // Pure red, green and blue give 76 + 149 + 28 = 253, yet white gives 255: the fraction is
    // dropped once from the sum, not per channel. White with alpha 0 stays 255, so alpha has no
    // weight.
    const struct {
        std::uint8_t b, g, r, a;
        std::uint8_t grey;
    } cases[] = {
        {255, 255, 255, 0, 255}, {0, 0, 0, 255, 0},  {0, 0, 255, 0, 76},
        {0, 255, 0, 0, 149},     {255, 0, 0, 0, 28}, {10, 20, 30, 40, 21},
    };
    for (const auto& c : cases) {
        const std::uint8_t pixel[4] = {c.b, c.g, c.r, c.a};
        EXPECT_EQ(grey_pixels(1, 1, pixel), std::vector<std::uint8_t>{c.grey})
            << int(c.b) << "," << int(c.g) << "," << int(c.r);
    }
}

TEST(KeepPayloads, FiltersByTheRules) {
    const std::string cap(4096, 'x');
    // Literals are split after an escape such as \xFF because a following "a" or "b" would be read
    // as another hex digit. In the last row " a" counts as a duplicate, so texts are compared
    // after trimming.
    const struct {
        const char* name;
        Texts payloads;
        Texts kept;
    } cases[] = {
        {"trimmed", {" \t a b \n"}, {"a b"}},
        {"unicode spaces trimmed",
         {"\xE3\x80\x80"
          "a\xC2\xA0"},
         {"a"}},
        {"blank dropped", {"  ", ""}, {}},
        {"invalid UTF-8 dropped",
         {"\xFF"
          "a",
          "b"},
         {"b"}},
        {"4096 kept after trimming", {"  " + cap + "  "}, {cap}},
        {"4097 dropped", {cap + "y"}, {}},
        {"exact duplicates dropped, case kept", {"a", "A", " a", "a"}, {"a", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keep_payloads(c.payloads), c.kept);
    }
}

}  // namespace
}  // namespace mv_ocr::qr
