/*
 * Tests the PDF writer from its finished bytes: images go through a page source into write_pdf,
 * and the result is compared as text, through its cross-reference offsets, or by inflating the
 * sample streams. The checks rely on fixed object numbers: 1 to 3 are catalog, page tree and info,
 * and image i takes 3i+4 for its page, 3i+5 for the page's contents and 3i+6 for its samples.
 * Other tests drive encode_pages and the worker budget on their own, and check that the number of
 * threads changes neither the bytes nor the error reported.
 */
#include "mv-core/src/pdf/pdf_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <mutex>
#include <string>
#include <thread>

#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/pdf/page_pipeline.h"
#include "mv-core/tests/image/test_images.h"
#include "mv-core/tests/pdf/pdf_test_support.h"

namespace mv_core::pdf {
namespace {

using image::Image;
using image::ImageView;
using image::testing::pattern;
using image::testing::solid;
using testing::inflate_all;
using testing::stream_of;
using testing::text_of;
using testing::xref_offsets;

// Runs the whole path from images to document text. A failed write is recorded with EXPECT and
// gives an empty string, so a caller's later checks fail on missing text and the error is never
// dereferenced as a document.
std::string write(std::span<const Image> images, std::string_view title = "t") {
    std::vector<ImageView> views;
    for (const Image& image : images) views.push_back(image.view());
    ViewPages pages(views);
    auto doc = write_pdf(pages, title);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().display());
    return doc ? text_of(*doc) : std::string();
}

// The samples expected in a page's stream. Pixels are stored as blue, green, red and a fourth
// byte, so reading offsets 2, 1, 0 and stepping by 4 gives RGB and leaves the fourth byte out.
std::string rgb_of(const Image& image) {
    std::string rgb;
    const auto px = image.pixels();
    for (std::size_t i = 0; i < px.size(); i += 4)
        rgb += {char(px[i + 2]), char(px[i + 1]), char(px[i])};
    return rgb;
}

// Pins the full layout for a 2 x 1 image: 1.50 by 0.75 points, with the title "A" as FEFF0041.
// Only the compressed samples are taken from the output itself, and these are checked by inflating
// them. The contents stream's Length of 32 counts the operators alone, not the line break before
// endstream.
TEST(WritePdf, WritesTheDocumentOfOneImage) {
    const Image images[] = {pattern(2, 1)};
    const std::string doc = write(images, "A");
    const std::string head =
        "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Count 1 /Kids [4 0 R] >>\nendobj\n"
        "3 0 obj\n<< /Title <FEFF0041> /Producer (Mirvane) >>\nendobj\n"
        "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1.50 0.75] /Contents 5 0 R "
        "/Resources << /XObject << /Im0 6 0 R >> >> >>\nendobj\n"
        "5 0 obj\n<< /Length 32 >>\nstream\nq 1.50 0 0 0.75 0 0 cm /Im0 Do Q\nendstream\nendobj\n"
        "6 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Filter /FlateDecode /Length ";
    ASSERT_TRUE(doc.starts_with(head));
    const std::string samples = stream_of(doc, 6);
    ASSERT_GE(samples.size(), 2u);
    // The two-byte zlib header: 78 means deflate with a 32 KB window, and 01 completes the
    // header's check value.
    EXPECT_EQ(samples.substr(0, 2), "\x78\x01");
    EXPECT_EQ(inflate_all(samples), rgb_of(images[0]));
    const std::string length = std::to_string(samples.size());
    // The table starts after the head, the digits of Length, the 11 bytes of " >>\nstream\n", the
    // samples, and the 18 bytes of "\nendstream\nendobj\n".
    const std::size_t xref = head.size() + length.size() + 11 + samples.size() + 18;
    // A cross-reference entry must be exactly 20 bytes, since readers find entry n by
    // multiplication: 10 digits padded with zeros, then 10 bytes that include the space before the
    // line break.
    const auto entry = [](std::size_t offset) {
        std::string digits = std::to_string(offset);
        return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    };
    EXPECT_EQ(head.find("1 0 obj"), 15u);
    EXPECT_EQ(head.find("2 0 obj"), 64u);
    EXPECT_EQ(head.find("3 0 obj"), 121u);
    EXPECT_TRUE(doc.substr(head.size()) ==
                length + " >>\nstream\n" + samples + "\nendstream\nendobj\n" +
                    "xref\n0 7\n0000000000 65535 f \n" + entry(15) + entry(64) + entry(121) +
                    entry(head.find("4 0 obj")) + entry(head.find("5 0 obj")) +
                    entry(head.find("6 0 obj")) +
                    "trailer\n<< /Size 7 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                    std::to_string(xref) + "\n%%EOF\n");
}

// Three images give 3 + 3 x 3 = 12 objects. Two-digit object numbers begin at 10, so this also
// covers headers and references that grow by a digit.
TEST(WritePdf, EveryOffsetPointsAtItsObject) {
    const Image images[] = {pattern(3, 2), solid(1, 1, 0, 0, 255), pattern(40, 30)};
    const std::string doc = write(images);
    const auto offsets = xref_offsets(doc);
    ASSERT_EQ(offsets.size(), 12u);
    for (std::size_t n = 1; n <= offsets.size(); ++n) {
        // The compared length is the digits of n plus the 7 bytes of " 0 obj\n".
        EXPECT_EQ(doc.substr(offsets[n - 1], std::to_string(n).size() + 7),
                  std::to_string(n) + " 0 obj\n");
    }
    EXPECT_NE(doc.find("/Count 3 /Kids [4 0 R 7 0 R 10 0 R]"), std::string::npos);
    // offsets[9] belongs to object 10, the third page, because the list starts at object 1. The
    // slice ends where object 11 begins, so the match can't come from another page.
    const std::string third = doc.substr(offsets[9], offsets[10] - offsets[9]);
    EXPECT_NE(third.find("/Contents 11 0 R /Resources << /XObject << /Im2 12 0 R >>"),
              std::string::npos);
    EXPECT_NE(doc.find("/Im2 Do Q"), std::string::npos);
    // Size is one more than the 12 objects because it also counts the free entry for object 0.
    EXPECT_NE(doc.find("trailer\n<< /Size 13 "), std::string::npos);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inflate_all(stream_of(doc, 3 * i + 6)), rgb_of(images[i])) << i;
    }
}

// The first image is red with a fourth byte of 0 and must stay FF 00 00. Blending by that byte
// would change it, as it would the second image with its 128.
TEST(WritePdf, DropsTheFourthByteWithoutBlending) {
    const Image images[] = {solid(2, 2, 0, 0, 255, 0), solid(1, 1, 10, 20, 30, 128)};
    const std::string doc = write(images);
    // The length 12 is given because the expected bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(inflate_all(stream_of(doc, 6)), std::string("\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0", 12));
    EXPECT_EQ(inflate_all(stream_of(doc, 9)), "\x1E\x14\x0A");
}

// The largest width shows that the arithmetic needs more than 32 bits: 4294967295 x 3 / 4 =
// 3221225471.25, and the product with 3 would wrap. The text always has two decimals, so even 0
// becomes "0.00".
TEST(WritePdf, SizesPagesAtThreeQuartersOfAPointPerPixel) {
    const struct {
        std::uint32_t pixels;
        const char* points;
    } cases[] = {{0, "0.00"},
                 {1, "0.75"},
                 {2, "1.50"},
                 {3, "2.25"},
                 {1080, "810.00"},
                 {1920, "1440.00"},
                 {4294967295u, "3221225471.25"}};
    for (const auto& c : cases) EXPECT_EQ(points_text(c.pixels), c.points);

    const Image images[] = {solid(1920, 1080, 1, 2, 3)};
    const std::string doc = write(images);
    EXPECT_NE(doc.find("/MediaBox [0 0 1440.00 810.00]"), std::string::npos);
    EXPECT_NE(doc.find("<< /Length 37 >>\nstream\nq 1440.00 0 0 810.00 0 0 cm /Im0 Do Q\n"),
              std::string::npos);
}

// A number formatted through the C locale would come out as "2,25" under a German or French one,
// which PDF doesn't accept as a number.
TEST(WritePdf, WritesNumbersTheSameInEveryLocale) {
    const Image images[] = {pattern(3, 5)};
    const std::string plain = write(images);
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252", "German", "de-DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma here";
    const std::string localised = write(images);
    // The locale belongs to the whole process, so it is put back before the checks and doesn't
    // leak into later tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(localised, plain);
    EXPECT_NE(localised.find("[0 0 2.25 3.75]"), std::string::npos);
}

// Covers one-unit and two-unit characters: U+1F600 lies above FFFF and becomes the surrogate pair
// D83D DE00. Hex digits also spare the parentheses and the backslash the escaping a literal PDF
// string would need.
TEST(TitleHex, WritesUtf16CodeUnitsAfterTheByteOrderMark) {
    const struct {
        const char* title;
        const char* hex;
    } cases[] = {
        {"", "FEFF"},
        {"A", "FEFF0041"},
        {"(a)\\", "FEFF002800610029005C"},
        {"\xC3\xA9\xE2\x82\xAC", "FEFF00E920AC"},
        {"\xF0\x9F\x98\x80", "FEFFD83DDE00"},
        {"\xFF", "FEFFFFFD"},  // not UTF-8: the replacement character
    };
    for (const auto& c : cases) EXPECT_EQ(title_hex(c.title), c.hex) << c.title;
}

TEST(WritePdf, RefusesADocumentWithoutPages) {
    ViewPages none({});
    auto doc = write_pdf(none, "empty");
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), Error::other("a PDF needs at least one page"));
}

// A screen-like picture: flat areas and noise, large enough for several
// bands of samples.
Image busy(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    Image img = solid(w, h, 240, 240, 240);
    auto px = img.mutable_pixels();
    std::uint32_t state = seed;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps by definition, so a seed gives the same noise on each
            // platform, which the fixed checksum below depends on. The state also advances over
            // flat pixels.
            state = state * 1664525u + 1013904223u;
            // Cells of 16 by 8 pixels, one in three noisy: in the top row x 0 to 15 is noise and x
            // 16 to 47 stays flat.
            if ((x / 16 + y / 8) % 3 == 0) {
                std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
                p[0] = std::uint8_t(state >> 24);
                p[1] = std::uint8_t(state >> 16);
                p[2] = std::uint8_t(x ^ y);
            }
        }
    }
    return img;
}

// Mixes tiny pages with large ones so that workers finish out of order, and gives all runs the
// same page source. Size and checksum cover the compressed bytes, so a change to compression or to
// the test pictures can move them even when the pages still decode correctly.
TEST(WritePdf, WritesTheSameBytesAsTheOneThreadWriterOnAnyNumberOfThreads) {
    const std::vector<Image> images{pattern(17, 9), busy(640, 480, 7), solid(5, 3, 9, 8, 7),
                                    busy(1000, 300, 11), pattern(8, 31)};
    std::vector<ImageView> views;
    for (const Image& image : images) views.push_back(image.view());
    const ViewPages pages(views);
    for (const unsigned workers : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        auto doc = write_pdf(pages, "Golden \xC3\xA9", workers);
        ASSERT_TRUE(doc);
        // The size and CRC-32 of this document as the writer made it when it
        // compressed each image in one piece on one thread.
        EXPECT_EQ(doc->size(), 658726u);
        EXPECT_EQ(crc32(0, doc->data(), static_cast<uInt>(doc->size())), 0x3002a98eu);
    }
}

// Fails the pages listed, and counts how often each page is asked for.
class FailingPages final : public PageSource {
public:
    // The counters get their full size here because atomics can be neither copied nor moved, so
    // the vector could not grow later.
    FailingPages(std::size_t count, std::vector<std::size_t> failing)
        : asked_(count), failing_(std::move(failing)) {
        for (std::size_t i = 0; i < count; ++i) images_.push_back(pattern(3 + i, 2));
    }

    std::size_t page_count() const override { return images_.size(); }
    Result<PagePixels> page(std::size_t index) const override {
        // Counted before the failure check, so a request for a failing page counts too. Workers
        // may ask at the same time through this const method, hence the mutable atomics.
        ++asked_[index];
        for (const std::size_t failing : failing_) {
            if (failing == index) return Error::decode("broken page " + std::to_string(index));
        }
        return PagePixels::borrowed(images_[index].view());
    }

    int asked(std::size_t index) const { return asked_[index]; }

private:
    std::vector<Image> images_;
    mutable std::vector<std::atomic<int>> asked_;
    std::vector<std::size_t> failing_;
};

// Page 9 is listed before page 4, yet the error must be page 4's: page order decides, not the
// order of the list or of finishing. Pages 0 to 4 are each asked for once; how many later pages
// were already started depends on timing, so for them the limit is at most one request.
TEST(WritePdf, TheFirstFailingPageEndsTheDocumentWithItsError) {
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        const FailingPages pages(12, {9, 4});
        auto doc = write_pdf(pages, "t", workers);
        ASSERT_FALSE(doc);
        EXPECT_EQ(doc.error(), Error::decode("broken page 4"));
        for (std::size_t i = 0; i < 12; ++i) EXPECT_LE(pages.asked(i), 1) << i;
        for (std::size_t i = 0; i <= 4; ++i) EXPECT_EQ(pages.asked(i), 1) << i;
    }
}

// The argument is the size of a page's pixels in bytes, for example 1920 x 1080 x 4 = 8294400 for
// 3 workers. A page of no bytes must not divide by zero, and a very large one still gets one
// worker.
TEST(EncodePages, LargerPagesGetFewerWorkers) {
    const struct {
        std::uint64_t width, height;
        unsigned workers;
    } cases[] = {{17, 9, 8},      {1280, 720, 8},  {1920, 1080, 3},
                 {2560, 1440, 2}, {3840, 2160, 1}, {0, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(workers_within_budget(c.width * c.height * 4), c.workers);
    }
}

TEST(EncodePages, WritesInOrderWithFewPagesInFlight) {
    // Forty pages outnumber even 8 workers five times, so a missing limit on waiting pages would
    // show.
    constexpr std::size_t kCount = 40;
    for (const unsigned workers : {1u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        std::mutex mutex;
        std::size_t in_flight = 0;
        std::size_t most_in_flight = 0;
        std::vector<int> encoded(kCount, 0);
        std::vector<std::size_t> written;
        auto status = encode_pages(
            kCount, workers,
            [&](std::size_t i) -> Result<ImageStream> {
                {
                    // The lock ends before the sleep; held any longer, it would keep the workers
                    // from overlapping and the test would prove nothing.
                    std::lock_guard lock(mutex);
                    ++encoded[i];
                    most_in_flight = std::max(most_in_flight, ++in_flight);
                }
                // Later pages finish sooner, so they wait for the earlier ones.
                std::this_thread::sleep_for(std::chrono::microseconds(50 * (kCount - i)));
                // The width carries the page number, so the writing callback can tell that each
                // stream arrived with its own index.
                return ImageStream{std::uint32_t(i), 1, {}};
            },
            [&](std::size_t i, ImageStream image) {
                EXPECT_EQ(image.width, i);
                std::lock_guard lock(mutex);
                written.push_back(i);
                --in_flight;
            });
        ASSERT_TRUE(status);
        std::vector<std::size_t> order(kCount);
        for (std::size_t i = 0; i < kCount; ++i) order[i] = i;
        EXPECT_EQ(written, order);
        EXPECT_EQ(encoded, std::vector<int>(kCount, 1));
        // A page counts from the start of its encoding until it is written, so finished pages
        // waiting for an earlier one are included. With 8 workers at most 9 may be held.
        EXPECT_LE(most_in_flight, workers + 1);
    }
}

// Decoded files must give the same document, byte for byte, as the raw images they were made from.
TEST(PngPages, DecodesEachFileForItsPage) {
    const std::vector<Image> images{pattern(30, 20), solid(7, 9, 1, 2, 3, 255)};
    std::vector<std::vector<std::uint8_t>> files;
    for (const Image& image : images) files.push_back(*image::png::encode_png(image.view(), 1));
    PngPages pages(files, 1u << 28);
    auto doc = write_pdf(pages, "png");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(text_of(*doc) == write(images, "png"));

    // Three bytes can't hold even the PNG signature, so this third page must fail with a decoding
    // error.
    files.push_back({1, 2, 3});
    PngPages broken(files, 1u << 28);
    auto failed = write_pdf(broken, "png");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), ErrorKind::Decode);

    // The first image, 30 x 20 or 600 pixels, already exceeds this limit. Its error must come back
    // rather than the broken third file's, again because the earliest page decides.
    PngPages limited(files, 100);
    auto too_large = write_pdf(limited, "png");
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error(), Error::too_large(30, 20));
}

}  // namespace
}  // namespace mv_core::pdf
