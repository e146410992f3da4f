/*
 * Checks the naming, time and path rules of the exports on fixed texts, without setting up a
 * capture library. Most tests are tables of independent cases. The last one differs: its claims
 * share one grants object, and claiming a file uses up its grant, so the order of those lines
 * matters. Paths are in Windows form throughout.
 */
#include "app/src/exports/export_names.h"

#include <gtest/gtest.h>

#include "app/src/exports/bug_report.h"
#include "app/src/exports/export_access.h"

namespace mirvane_lib::exports {
namespace {

TEST(ExportNames, ApplicationAndTimeMakeTheStem) {
    const struct {
        const char* app;
        // The ending .exe is removed repeatedly, but only in lower case: a.exe.exe becomes a,
        // while Setup.EXE stays. An empty name falls back to Mirvane; the name .exe does not, and
        // leaves an empty part.
        const char* part;
    } apps[] = {{"", "Mirvane"},    {"Chrome.exe", "Chrome"},
                {"a.exe.exe", "a"}, {"Setup.EXE", "Setup.EXE"},
                {".exe", ""},       {"notepad", "notepad"}};
    for (const auto& c : apps) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(export_app_part(c.app), c.part);
    }
    // Dashes and colons drop out and the space becomes an underscore, which leaves no character
    // that Windows forbids in a file name.
    EXPECT_EQ(export_time_part("2024-03-05 14:07:09"), "20240305_140709");
    mv_history::store::HistoryItem item;
    item.app = "Chrome.exe";
    item.local_time = "2024-03-05 14:07:09";
    EXPECT_EQ(export_stem(item), "Chrome_20240305_140709");
}

TEST(ExportNames, TitleIsTheFileNameWithoutItsLastExtension) {
    const struct {
        const char* path;
        // A leading dot does not start an extension, so .pdf stays whole. A path that ends in a
        // backslash has no file name and gets the fallback.
        const char* title;
    } cases[] = {{"C:\\out\\report.pdf", "report"},
                 {"C:\\out\\report_1.pdf", "report_1"},
                 {"C:\\out\\a.b.pdf", "a.b"},
                 {"C:\\out\\.pdf", ".pdf"},
                 {"C:\\out\\", "Mirvane"},
                 {"C:\\", "Mirvane"},
                 {"\\\\server\\share\\Trip.zip", "Trip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(document_title(c.path), c.title);
    }
}

TEST(ExportNames, LocalTimesAsTexts) {
    // Single-digit month, day, hour and minute check the padding with zeros; the last field, 120,
    // shows up in neither text.
    const mv_core::LocalTime time{2024, 3, 5, 4, 7, 9, 120};
    EXPECT_EQ(minute_text(time), "2024-03-05 04:07");
    EXPECT_EQ(second_text(time), "2024-03-05 04:07:09");
    const mv_core::exports::ZipTimestamp zip = zip_time(time);
    EXPECT_EQ(zip.year, 2024);
    EXPECT_EQ(zip.month, 3);
    // Zip entries store seconds in steps of two, but the odd 9 has to come through this conversion
    // unchanged.
    EXPECT_EQ(zip.second, 9);
}

TEST(DisplayLine, SizeScaleAndPrimaryStar) {
    const struct {
        std::int32_t w, h;
        // The scale is dpi * 100 / 96, shown without its fraction: 97 gives 101.04 and so 101%,
        // 100 gives 104.17 and so 104%.
        std::uint32_t dpi;
        bool primary;
        const char* line;
    } cases[] = {{1920, 1080, 96, true, "1920\u00D71080 @100% \u2605"},
                 {2560, 1440, 144, false, "2560\u00D71440 @150%"},
                 {1280, 720, 120, false, "1280\u00D7720 @125%"},
                 {800, 600, 0, false, "800\u00D7600 @100%"},  // no reading counts as 96
                 {800, 600, 97, false, "800\u00D7600 @101%"},
                 {800, 600, 100, false, "800\u00D7600 @104%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        mv_core::screen::MonitorInfo monitor;
        monitor.rect = {0, 0, c.w, c.h};
        monitor.dpi = c.dpi;
        monitor.primary = c.primary;
        EXPECT_EQ(display_line(monitor), c.line);
    }
}

TEST(ExportAccess, IsWithinComparesWholeComponents) {
    const struct {
        const char* path;
        const char* folder;
        // Case and a closing backslash on the folder make no difference, and a folder counts as
        // within itself. C:\Library begins with the text C:\Lib but is another component, so a
        // plain prefix test would be wrong.
        bool within;
    } cases[] = {{"C:\\Lib\\items\\a.png", "C:\\Lib", true},
                 {"c:\\lib\\A.PNG", "C:\\Lib\\", true},
                 {"C:\\Lib", "C:\\Lib", true},
                 {"C:\\Library\\a.png", "C:\\Lib", false},
                 {"C:\\Li", "C:\\Lib", false},
                 {"D:\\Lib\\a.png", "C:\\Lib", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_within(c.path, c.folder), c.within);
    }
}

TEST(ExportAccess, OnlyGrantedTargetsOutsideTheLibrary) {
    const char* library = "C:\\Users\\me\\AppData\\Mirvane\\history";
    shell::PathGrants grants;
    ASSERT_TRUE(grants.grant_file("C:\\out\\report.pdf"));
    // A save dialog pointed into the library still may not write there.
    ASSERT_TRUE(grants.grant_file("C:\\Users\\me\\AppData\\Mirvane\\history\\items\\1.png"));
    ASSERT_TRUE(grants.grant_folder("D:\\exports"));
    // This is the library's parent, so the grant by itself would cover the library too; the
    // refusals below must come from the separate library check.
    ASSERT_TRUE(grants.grant_folder("C:\\Users\\me\\AppData\\Mirvane"));

    // The request differs in drive case and slashes, yet it matches the grant, and the answer is
    // the path in Windows form.
    EXPECT_EQ(claim_export_file(grants, library, "c:/out/report.pdf"), "C:\\out\\report.pdf");
    EXPECT_EQ(claim_export_file(grants, library, "C:\\out\\report.pdf"), std::nullopt)
        << "a file grant is used once";
    EXPECT_EQ(claim_export_file(grants, library, "C:\\out\\other.pdf"), std::nullopt);
    EXPECT_EQ(claim_export_file(grants, library,
                                "C:\\Users\\me\\AppData\\Mirvane\\history\\items\\1.png"),
              std::nullopt);
    // A folder grant also covers files in folders below it.
    EXPECT_EQ(claim_export_file(grants, library, "D:\\exports\\a\\b.zip"), "D:\\exports\\a\\b.zip");

    EXPECT_EQ(claim_export_folder(grants, library, "D:\\exports"), "D:\\exports");
    // A subfolder of a granted folder is accepted, and the closing backslash is dropped from the
    // answer.
    EXPECT_EQ(claim_export_folder(grants, library, "D:\\exports\\new\\"), "D:\\exports\\new");
    EXPECT_EQ(claim_export_folder(grants, library, "D:\\elsewhere"), std::nullopt);
    // A relative path is refused even though a granted folder ends in the same name.
    EXPECT_EQ(claim_export_folder(grants, library, "exports"), std::nullopt);
    EXPECT_EQ(claim_export_folder(grants, library, "C:\\Users\\me\\AppData\\Mirvane\\history"),
              std::nullopt);
    // Spelling the library's folder with a capital H does not get round the check, since the
    // comparison ignores case.
    EXPECT_EQ(
        claim_export_folder(grants, library, "C:\\Users\\me\\AppData\\Mirvane\\History\\items"),
        std::nullopt);
    // A neighbour of the library under the same grant is accepted: the refusal covers the
    // library's own tree, not its parent.
    EXPECT_EQ(claim_export_folder(grants, library, "C:\\Users\\me\\AppData\\Mirvane\\logs"),
              "C:\\Users\\me\\AppData\\Mirvane\\logs");
}

}  // namespace
}  // namespace mirvane_lib::exports
