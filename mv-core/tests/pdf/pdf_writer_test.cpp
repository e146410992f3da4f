#include "mv-core/src/pdf/pdf_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "mv-core/src/image/png/encode.h"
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

std::string write(std::span<const Image> images, std::string_view title = "t") {
    std::vector<ImageView> views;
    for (const Image& image : images) views.push_back(image.view());
    ViewPages pages(views);
    auto doc = write_pdf(pages, title);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().display());
    return doc ? text_of(*doc) : std::string();
}

std::string rgb_of(const Image& image) {
    std::string rgb;
    const auto px = image.pixels();
    for (std::size_t i = 0; i < px.size(); i += 4)
        rgb += {char(px[i + 2]), char(px[i + 1]), char(px[i])};
    return rgb;
}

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
    EXPECT_EQ(samples.substr(0, 2), "\x78\x01");
    EXPECT_EQ(inflate_all(samples), rgb_of(images[0]));
    const std::string length = std::to_string(samples.size());
    const std::size_t xref = head.size() + length.size() + 11 + samples.size() + 18;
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

TEST(WritePdf, EveryOffsetPointsAtItsObject) {
    const Image images[] = {pattern(3, 2), solid(1, 1, 0, 0, 255), pattern(40, 30)};
    const std::string doc = write(images);
    const auto offsets = xref_offsets(doc);
    ASSERT_EQ(offsets.size(), 12u);
    for (std::size_t n = 1; n <= offsets.size(); ++n) {
        EXPECT_EQ(doc.substr(offsets[n - 1], std::to_string(n).size() + 7),
                  std::to_string(n) + " 0 obj\n");
    }
    EXPECT_NE(doc.find("/Count 3 /Kids [4 0 R 7 0 R 10 0 R]"), std::string::npos);
    const std::string third = doc.substr(offsets[9], offsets[10] - offsets[9]);
    EXPECT_NE(third.find("/Contents 11 0 R /Resources << /XObject << /Im2 12 0 R >>"),
              std::string::npos);
    EXPECT_NE(doc.find("/Im2 Do Q"), std::string::npos);
    EXPECT_NE(doc.find("trailer\n<< /Size 13 "), std::string::npos);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inflate_all(stream_of(doc, 3 * i + 6)), rgb_of(images[i])) << i;
    }
}

TEST(WritePdf, DropsTheFourthByteWithoutBlending) {
    const Image images[] = {solid(2, 2, 0, 0, 255, 0), solid(1, 1, 10, 20, 30, 128)};
    const std::string doc = write(images);
    EXPECT_EQ(inflate_all(stream_of(doc, 6)), std::string("\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0", 12));
    EXPECT_EQ(inflate_all(stream_of(doc, 9)), "\x1E\x14\x0A");
}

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

TEST(WritePdf, WritesNumbersTheSameInEveryLocale) {
    const Image images[] = {pattern(3, 5)};
    const std::string plain = write(images);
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
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(localised, plain);
    EXPECT_NE(localised.find("[0 0 2.25 3.75]"), std::string::npos);
}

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

// Renders each page into one buffer it reuses, as a decoding source does,
// and fails at `fail_at`.
class ReusedBufferPages final : public PageSource {
public:
    ReusedBufferPages(std::vector<Image> images, std::size_t fail_at = SIZE_MAX)
        : images_(std::move(images)), fail_at_(fail_at) {}

    std::size_t page_count() const override { return images_.size(); }
    Result<ImageView> page(std::size_t index) override {
        asked_.push_back(index);
        if (index == fail_at_) return Error::decode("broken page");
        buffer_.assign(images_[index].pixels().begin(), images_[index].pixels().end());
        return ImageView(buffer_, std::uint64_t{images_[index].width()} * 4, images_[index].width(),
                         images_[index].height());
    }

    std::vector<std::size_t> asked_;

private:
    std::vector<Image> images_;
    std::size_t fail_at_;
    std::vector<std::uint8_t> buffer_;
};

TEST(WritePdf, TakesOnePageAtATimeAndWritesTheSameBytes) {
    const std::vector<Image> images{pattern(17, 9), solid(5, 3, 9, 8, 7), pattern(8, 31)};
    ReusedBufferPages pages(images);
    auto doc = write_pdf(pages, "same");
    ASSERT_TRUE(doc);
    EXPECT_EQ(pages.asked_, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(text_of(*doc) == write(images, "same"));
}

TEST(WritePdf, AFailingPageEndsTheDocumentWithItsError) {
    ReusedBufferPages pages({pattern(2, 2), pattern(3, 3), pattern(4, 4)}, 1);
    auto doc = write_pdf(pages, "t");
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), Error::decode("broken page"));
    EXPECT_EQ(pages.asked_, (std::vector<std::size_t>{0, 1}));
}

TEST(PngPages, DecodesEachFileForItsPage) {
    const std::vector<Image> images{pattern(30, 20), solid(7, 9, 1, 2, 3, 255)};
    std::vector<std::vector<std::uint8_t>> files;
    for (const Image& image : images) files.push_back(*image::png::encode_png(image.view(), 1));
    PngPages pages(files, 1u << 28);
    auto doc = write_pdf(pages, "png");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(text_of(*doc) == write(images, "png"));

    files.push_back({1, 2, 3});
    PngPages broken(files, 1u << 28);
    auto failed = write_pdf(broken, "png");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), ErrorKind::Decode);

    PngPages limited(files, 100);
    auto too_large = write_pdf(limited, "png");
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error(), Error::too_large(30, 20));
}

}  // namespace
}  // namespace mv_core::pdf
