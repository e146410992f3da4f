// Documents checked by tools of their own: qpdf's structure check, and
// Poppler's pdfinfo, pdftoppm and pdftocairo, which must render every page
// at 96 dpi to exactly the pixels it was made from.
#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/pdf/pdf_writer.h"
#include "mv-core/tests/exports/tool_run.h"
#include "mv-core/tests/image/test_images.h"
#include "mv-core/tests/temp_dir.h"

namespace mv_core::pdf {
namespace {

using image::Image;
using image::ImageView;
using mv_core::testing::have_tool;
using mv_core::testing::quoted;
using mv_core::testing::run_tool;

// Sharp edges and every channel varying: a smoothing or shifted renderer
// would show.
Image checker(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool dark = ((x / 3) + (y / 2)) % 2 == 0;
            px.insert(px.end(), {std::uint8_t(dark ? x * 7 : 255 - y), std::uint8_t(y * 11),
                                 std::uint8_t(dark ? 20 : 230), std::uint8_t(x % 2 ? 0 : 255)});
        }
    }
    return *Image::from_raw(w, h, std::move(px));
}

class PdfTools : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdfinfo", "pdftoppm"}) {
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        std::vector<ImageView> views;
        for (const Image& image : images_) views.push_back(image.view());
        ViewPages pages(views);
        auto doc = write_pdf(pages, "Q3 (draft) \xED\x95\x9C\xEA\xB8\x80 \xF0\x9F\x98\x80");
        ASSERT_TRUE(doc);
        mv_core::test::write_bytes(path_,
                                   {reinterpret_cast<const char*>(doc->data()), doc->size()});
    }

    const std::vector<Image> images_{checker(64, 48), checker(7, 5), checker(2, 3),
                                     image::testing::pattern(301, 203)};
    mv_core::test::TempDir dir_;
    std::filesystem::path path_ = dir_ / "doc.pdf";
};

TEST_F(PdfTools, QpdfFindsNoFault) {
    const auto [out, status] = run_tool("qpdf --check " + quoted(path_));
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
}

TEST_F(PdfTools, PdfinfoReadsTheTitlePagesAndSizes) {
    const auto [out, status] = run_tool("pdfinfo -f 1 -l 4 " + quoted(path_));
    EXPECT_EQ(status, 0) << out;
    for (const char* line :
         {"Title:           Q3 (draft) \xED\x95\x9C\xEA\xB8\x80 \xF0\x9F\x98\x80\n",
          "Producer:        Mirvane\n", "Pages:           4\n", "PDF version:     1.7\n",
          "Page    1 size:  48 x 36 pts\n", "Page    2 size:  5.25 x 3.75 pts\n",
          "Page    3 size:  1.5 x 2.25 pts\n", "Page    4 size:  225.75 x 152.25 pts\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    }
}

std::vector<std::uint8_t> rgb_of(const Image& image) {
    std::vector<std::uint8_t> rgb;
    const auto px = image.pixels();
    for (std::size_t p = 0; p < px.size(); p += 4)
        rgb.insert(rgb.end(), {px[p + 2], px[p + 1], px[p]});
    return rgb;
}

TEST_F(PdfTools, PagesRenderAt96DpiToTheirPixels) {
    // pdftoppm gives each page exactly its image's size in pixels.
    const auto [out, status] =
        run_tool("pdftoppm -r 96 " + quoted(path_) + " " + quoted(dir_ / "page"));
    ASSERT_EQ(status, 0) << out;
    // pdftocairo gives exactly the image's pixels. (pdftoppm's own
    // rasteriser widens an image whose edges lie on pixel boundaries by one
    // row and column, for any such file, so it cannot show them 1:1.)
    const auto [cairo, cairo_status] =
        run_tool("pdftocairo -png -r 96 " + quoted(path_) + " " + quoted(dir_ / "cairo"));
    ASSERT_EQ(cairo_status, 0) << cairo;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        SCOPED_TRACE(i);
        const Image& image = images_[i];
        const std::string ppm =
            mv_core::test::read_bytes(dir_ / ("page-" + std::to_string(i + 1) + ".ppm"));
        EXPECT_TRUE(ppm.starts_with("P6\n" + std::to_string(image.width()) + " " +
                                    std::to_string(image.height()) + "\n255\n"))
            << ppm.substr(0, 20);

        const std::string png =
            mv_core::test::read_bytes(dir_ / ("cairo-" + std::to_string(i + 1) + ".png"));
        auto rendered = image::png::decode_png(
            {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, 1u << 28);
        ASSERT_TRUE(rendered);
        ASSERT_EQ(rendered->width(), image.width());
        ASSERT_EQ(rendered->height(), image.height());
        EXPECT_TRUE(rgb_of(*rendered) == rgb_of(image));
    }
}

}  // namespace
}  // namespace mv_core::pdf
