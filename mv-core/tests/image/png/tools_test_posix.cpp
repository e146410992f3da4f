// Written PNGs checked by tools of their own: pngcheck, and the decoder of
// Debian's Pillow (its own Python, not whatever python3 comes first).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/image/png/random_images.h"
#include "mv-core/tests/image/test_images.h"

namespace mv_core::image::png {
namespace {

class PngTools : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/mv-png-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    void write(const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The standard output of a command, and its exit status.
    static std::pair<std::string, int> run(const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {out, -1};
        char buffer[65536];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        return {out, pclose(pipe)};
    }

    // pngcheck's verdict on the file, and the pixels Pillow reads from it
    // as red, green, blue bytes.
    void check_file(const std::vector<std::uint8_t>& png, const std::string& expected_rgb) {
        write(png);
        const auto [check, check_status] = run("pngcheck -q " + path_);
        EXPECT_EQ(check_status, 0) << check;
        const auto [rgb, pil_status] =
            run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                "Image.open(sys.argv[1]); "
                "assert im.mode == 'RGB', im.mode; sys.stdout.buffer.write(im.tobytes())\" " +
                path_);
        ASSERT_EQ(pil_status, 0);
        EXPECT_TRUE(rgb == expected_rgb);
    }

    std::string path_;
};

TEST_F(PngTools, PngcheckAcceptsTheFileAndPillowReadsTheSamePixels) {
    const struct {
        std::uint32_t w, h;
        unsigned threads;
    } cases[] = {{1, 1, 1}, {301, 203, 1}, {1000, 700, 8}, {1279, 1023, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " +
                     std::to_string(c.threads));
        const Image image = testing::pattern(c.w, c.h);
        auto png = encode_png(image.view(), c.threads);
        ASSERT_TRUE(png);
        std::string expected;
        for (std::size_t i = 0; i < image.pixels().size(); i += 4) {
            expected +=
                {char(image.pixels()[i + 2]), char(image.pixels()[i + 1]), char(image.pixels()[i])};
        }
        check_file(*png, expected);
    }
}

// The band paths on large and odd images: a 4K screen of many bands on
// one and on all threads, rows that are bands of their own, odd strides.
TEST_F(PngTools, PngcheckAndPillowAcceptEveryBandLayout) {
    using testing::Content;
    const struct {
        std::uint32_t w, h, padding;
        Content content;
    } cases[] = {{3840, 2160, 0, Content::Screen}, {3840, 2160, 0, Content::Noise},
                 {180000, 3, 3, Content::Screen},  {16384, 41, 1, Content::Noise},
                 {1, 1, 0, Content::Noise},        {1001, 999, 5, Content::Screen}};
    std::uint32_t seed = 50;
    for (const auto& c : cases) {
        const auto image = testing::random_image(c.w, c.h, c.padding, c.content, seed++);
        std::string expected;
        expected.reserve(std::size_t{c.w} * c.h * 3);
        for (std::uint32_t y = 0; y < c.h; ++y) {
            const auto row = image.view().row(y);
            for (std::size_t i = 0; i < row.size(); i += 4) {
                expected += {char(row[i + 2]), char(row[i + 1]), char(row[i])};
            }
        }
        for (unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " +
                         std::to_string(threads));
            auto png = encode_png(image.view(), threads);
            ASSERT_TRUE(png);
            check_file(*png, expected);
        }
    }
}

}  // namespace
}  // namespace mv_core::image::png
