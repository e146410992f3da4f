/*
 * Checks when an export is refused, how a target file is replaced, and how the click marker is
 * scaled and drawn. The export tests run the steps_export command through ExportFixture, compare
 * the message key in the failed answer, and count the folder's entries to show that a failure
 * leaves no file behind. The marker tests need no session: they draw on plain images and read the
 * pixels back.
 */
#include "app/src/steps/export.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/src/steps/commands.h"
#include "app/tests/steps/export_fixture.h"
#include "mv-core/src/files/file_io.h"

namespace mirvane_lib::steps {
namespace {

using mv_core::json::Tree;
using testing::ExportFixture;
using testing::Fixture;
namespace fs = std::filesystem;

TEST(StepsExport, RefusesFormatsByExactNameAndPathsNoDialogGave) {
    ExportFixture f;
    f.record_guide();
    // Near misses of the accepted names: other letter case, the archive's extension, nothing, and
    // a trailing space. Neither case folding nor trimming may let them through.
    for (const char* format : {"PDF", "zip", "", "Html", "md "}) {
        SCOPED_TRACE(format);
        auto answer = f.export_as(format, f.folder / "guide");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "error.unknown");
    }
    auto relative = f.export_as("pdf", "guide.pdf");
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error(), "error.save");
    // A path no save dialog gave is never written.
    auto ungranted = f.export_as("pdf", f.folder / "not-granted.pdf");
    ASSERT_FALSE(ungranted);
    EXPECT_EQ(ungranted.error(), "error.save");
    EXPECT_EQ(f.files_in_folder(), 0u);
}

TEST(StepsExport, AnEmptyGuideIsRefusedInEveryFormat) {
    ExportFixture f;
    for (const char* format : {"pdf", "html", "md", "images"}) {
        // No recording was ever started here, so there is no session at all. The second loop has a
        // session whose list is empty, and both must give the same key.
        auto none = f.export_as(format, f.folder / "guide");
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "steps.none");
    }
    f.record_guide();
    f.state->steps->steps.clear();  // all deleted
    for (const char* format : {"pdf", "html", "md", "images"}) {
        auto none = f.export_as(format, f.folder / "guide");
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "steps.none");
    }
    EXPECT_EQ(f.files_in_folder(), 0u);
}

TEST(StepsExport, ReplacesAnExistingFileWholeAndKeepsItWhenWritingFails) {
    ExportFixture f;
    f.record_guide();
    const fs::path target = f.folder / "guide.zip";
    // The old content is longer than the new archive. Writing over it without truncating would
    // leave the size at 100000 and fail the size check below.
    ASSERT_TRUE(mv_core::files::write_file(target, std::string(100000, 'o')));
    ASSERT_TRUE(f.export_as("md", target));
    auto replaced = mv_core::files::read_file(target);
    ASSERT_TRUE(replaced);
    // Zip archives start with the letters PK, so the old run of 'o' is gone from the front.
    EXPECT_EQ(replaced->substr(0, 2), "PK");
    EXPECT_LT(replaced->size(), 100000u);

    // A folder of that name cannot be replaced: the error, and nothing
    // left behind.
    const fs::path blocked = f.folder / "taken.pdf";
    fs::create_directory(blocked);
    // With something inside, the folder cannot be cleared away by a plain remove either, and its
    // survival shows that the target was left alone.
    fs::create_directory(blocked / "inside");
    auto answer = f.export_as("pdf", blocked);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "error.save");
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // The two entries are guide.zip and taken.pdf; "inside" lies a level deeper and is not
    // counted.
    EXPECT_EQ(f.files_in_folder(), 2u);
}

TEST(StepsExport, ABrokenScreenshotFailsWithItsImageKey) {
    ExportFixture f;
    f.record_guide();
    // Three bytes are shorter than a PNG signature, so decoding must fail. It is the second step,
    // so the failure comes after a good first one and must still leave no file.
    f.state->steps->steps[1].png = {1, 2, 3};
    for (const char* format : {"pdf", "html"}) {
        auto answer = f.export_as(format, f.folder / "guide");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "error.invalidImage");
    }
    EXPECT_EQ(f.files_in_folder(), 0u);
}

// The scale is the longer side divided by 1920, held between 0.75 and 2. A width of 1280 would
// give 0.67 and is raised to 0.75, 7680 would give 4 and is cut to 2, and the 1080 by 2560
// portrait case uses its height.
TEST(StepMarker, ScalesWithTheLongerSide) {
    const struct {
        std::uint32_t width, height;
        float scale;
    } cases[] = {{1280, 720, 0.75f},
                 {1440, 900, 0.75f},
                 {1920, 1080, 1.0f},
                 {2560, 1440, 2560.0f / 1920.0f},
                 {1080, 2560, 2560.0f / 1920.0f},
                 {3840, 2160, 2.0f},
                 {7680, 4320, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_FLOAT_EQ(marker_scale(c.width, c.height), c.scale);
    }
}

// Pixels the marker changed.
std::size_t changed(const mv_core::image::Image& a, const mv_core::image::Image& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels().size(); i += 4) {
        if (!std::equal(a.pixels().begin() + i, a.pixels().begin() + i + 3, b.pixels().begin() + i))
            ++count;
    }
    return count;
}

TEST(StepMarker, DrawsTwoTonesAndOnlyAQuarterInACorner) {
    const mv_core::image::Image blank = Fixture::plain(1280, 720, 0);
    mv_core::image::Image centre = blank;
    draw_step_marker(centre, {640, 360});
    mv_core::image::Image corner = blank;
    draw_step_marker(corner, {0, 0});

    // s = 0.75: radius 16.5, the white stroke 6 wide and the red 3 over it.
    const auto px = [](const mv_core::image::Image& image, std::uint32_t x, std::uint32_t y) {
        // Pixels are four bytes each with blue first, so the bytes are read backwards to give red,
        // green, blue.
        const std::uint8_t* p = image.pixels().data() + (std::size_t(y) * image.width() + x) * 4;
        return std::array<int, 3>{p[2], p[1], p[0]};  // red, green, blue
    };
    // Around the radius of 16.5 the red covers 15 to 18 and the white 13.5 to 19.5. So 16 pixels
    // out is red, 19 is white and 30 is untouched.
    EXPECT_EQ(px(centre, 640 + 16, 360), (std::array<int, 3>{239, 68, 68}));
    EXPECT_EQ(px(centre, 640 + 19, 360), (std::array<int, 3>{255, 255, 255}));
    const auto inside = px(centre, 640, 360);
    // The inside is filled with the red at 18 percent over black: 239 * 0.18 is about 43.
    EXPECT_NEAR(inside[0], 239 * 0.18, 1.0);
    EXPECT_EQ(px(centre, 640 + 30, 360), (std::array<int, 3>{0, 0, 0}));

    const double whole = double(changed(blank, centre));
    const double quarter = double(changed(blank, corner));
    // Centred on the corner, three quarters of the ring fall outside the image and must be
    // clipped. The tolerance allows for the pixels on the two axes, which do not divide evenly.
    EXPECT_NEAR(quarter / whole, 0.25, 0.03);
    EXPECT_EQ(px(corner, 16, 0), (std::array<int, 3>{239, 68, 68}));
}

}  // namespace
}  // namespace mirvane_lib::steps
