// The exported archives checked with the system's own tools (unzip, and a
// headless Chromium for the web gallery), and the replacing writer made to
// fail half-way by a file-size limit.

#include <gtest/gtest.h>

#include <cstdio>

#include "app/src/exports/bug_report.h"
#include "app/src/exports/collection_export.h"
#include "app/src/exports/selected_exports.h"
#include "app/tests/exports/export_library.h"
#include "mv-core/src/files/write_replacing.h"
#include "mv-core/src/json/tree.h"
#include "test-support/src/file_size_limit_posix.h"

namespace mirvane_lib::exports {
namespace {

// A command's standard output and whether it exited with 0.
struct ToolRun {
    // Stays false when the pipe cannot be opened, so a tool that never started reads as a failure.
    bool ok = false;
    std::string output;
};

// Runs the command through the shell and gathers its standard output until end of file. Standard
// error is dropped, so the exit status is the only sign of a failure. Output is appended by count,
// not as a C string, so a PNG printed by unzip keeps its zero bytes.
ToolRun run(const std::string& command) {
    ToolRun result;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // pclose waits for the child and returns its wait status, which is 0 only after a normal exit
    // with code 0.
    result.ok = ::pclose(pipe) == 0;
    return result;
}

// Single quotes keep the shell from splitting or expanding the path. The path must not contain a
// single quote itself, as that would end the quoting.
std::string shell_quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class ExportedArchives : public testing::ExportLibrary {
protected:
    // Creates the collection and adds the members within one history call. The order of the list
    // becomes the order of positions, on which the image numbers in the galleries depend.
    std::int64_t collection(const std::string& name, const std::vector<std::int64_t>& members) {
        auto made = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            auto id = store.create_collection(name, 1);
            if (id) (void)store.add_to_collection(*id, members, 2);
            return id;
        });
        EXPECT_TRUE(made);
        return *made;
    }
};

TEST_F(ExportedArchives, GalleriesPassUnzipAndTheWebPageOpensInChromium) {
    // Each capture gets its own shade and size, so comparing bytes later tells which of the two
    // became 001.png.
    const std::int64_t older = add({1000, "2024-03-05 14:07:01", "Chrome.exe", "Docs", 4, 2});
    const std::int64_t newer = add({2000, "2024-03-05 14:07:02", "", "Mail", 5, 2});
    (void)state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
        // Only this capture has a stored text, so finding E1234 in index.md shows that the text
        // came from the history.
        return store.set_ocr_text(older, "Error: E1234 in the build");
    });
    // The angle brackets are there to test escaping in the web page. The newer capture is listed
    // first, against the order of time, so sorting by age would be noticed.
    const std::int64_t trip = collection("Trip <2024>", {newer, older});
    // A fixed clock lets the times of the archive's entries be compared with a known minute.
    system_.local_now = [] { return mv_core::LocalTime{2024, 3, 5, 14, 7, 9, 0}; };

    auto md = export_collection(state_, trip, "md", page_path("Trip_markdown"), system_);
    ASSERT_TRUE(md) << md.error();
    // The path was given without an extension; the export adds .zip and reports the name it really
    // used.
    EXPECT_EQ(md->path, page_path("Trip_markdown.zip"));
    EXPECT_TRUE(run("unzip -tq " + shell_quoted(local("Trip_markdown.zip"))).ok);
    // -Z1 prints bare entry names, one a line in archive order, so this comparison fixes both the
    // set of entries and their sequence.
    const ToolRun listing = run("unzip -Z1 " + shell_quoted(local("Trip_markdown.zip")));
    EXPECT_EQ(listing.output, "index.md\nimages/001.png\nimages/002.png\n");
    // Collection order: position 1 is the newer capture; stored unchanged.
    EXPECT_EQ(
        run("unzip -p " + shell_quoted(local("Trip_markdown.zip")) + " images/001.png").output,
        read_all(stored_file(newer)));
    const std::string index =
        run("unzip -p " + shell_quoted(local("Trip_markdown.zip")) + " index.md").output;
    EXPECT_NE(index.find("2024-03-05 14:07"), std::string::npos) << index;
    EXPECT_NE(index.find("E1234"), std::string::npos) << "the stored text is shown";
    // The archive's entries carry the export's local time.
    EXPECT_NE(
        run("unzip -l " + shell_quoted(local("Trip_markdown.zip"))).output.find("2024-03-05 14:07"),
        std::string::npos);

    // This time the path already ends in .zip, and the file is looked up below under exactly that
    // name.
    auto html = export_collection(state_, trip, "html", page_path("Trip_web.zip"), system_);
    ASSERT_TRUE(html) << html.error();
    EXPECT_TRUE(run("unzip -tq " + shell_quoted(local("Trip_web.zip"))).ok);
    const std::filesystem::path site = local("site");
    ASSERT_TRUE(
        run("unzip -q " + shell_quoted(local("Trip_web.zip")) + " -d " + shell_quoted(site)).ok);
    const std::filesystem::path profile = local("chromium-profile");
    // A profile inside the test's folder keeps the run apart from the user's own browser data, and
    // timeout ends a browser that hangs. --dump-dom prints the page as parsed and written out
    // again, so the checks below see what the browser understood, not the raw file.
    const ToolRun dom = run(
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        shell_quoted(profile) + " --dump-dom " +
        shell_quoted("file://" + (site / "index.html").string()));
    // Skips only when the browser both failed and printed nothing. A failure status with some
    // output still goes through the checks.
    if (!dom.ok && dom.output.empty()) GTEST_SKIP() << "chromium could not run here";
    EXPECT_NE(dom.output.find("Trip &lt;2024&gt;"), std::string::npos) << dom.output;
    EXPECT_NE(dom.output.find("images/001.png"), std::string::npos);
    EXPECT_NE(dom.output.find("images/002.png"), std::string::npos);
    EXPECT_EQ(dom.output.find("<2024>"), std::string::npos) << "the name is text, not markup";
}

TEST_F(ExportedArchives, BugReportArchiveHoldsTheScreenshotsOldestFirst) {
    // The newer capture is stored first and also named first in the request, so neither id order
    // nor request order gives the expected result; only the creation time does.
    const std::int64_t newer = add({2000, "2024-03-05 14:07:02", "Mail.exe", "Inbox", 5, 2});
    const std::int64_t older = add({1000, "2024-03-05 14:07:01", "Chrome.exe", "Docs", 4, 2});
    // The older capture gets a text with both an error code and a link, the other one blanks only,
    // which must end up as null in the metadata.
    system_.recognise_text = [&](std::int64_t id) {
        return std::optional<std::string>(id == older ? "Error: E1234 see https://example.com"
                                                      : "   ");
    };
    system_.os_version = [] { return std::string("10.0.22631"); };
    system_.local_now = [] { return mv_core::LocalTime{2024, 3, 5, 14, 7, 9, 0}; };
    system_.monitors = [] {
        mv_core::screen::MonitorInfo primary, side;
        primary.rect = {0, 0, 1920, 1080};
        primary.primary = true;
        // The rectangle holds left, top, width and height: this monitor starts at 1920, where the
        // first one ends, and is 2560 wide. Its 144 dpi are 144 / 96 = 150%.
        side.rect = {1920, 0, 2560, 1440};
        side.dpi = 144;
        return std::vector<mv_core::screen::MonitorInfo>{primary, side};
    };
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the export runs. The capital extension also checks that no second .zip is appended.
    std::ofstream(local("REPORT.ZIP")) << "an older report";
    auto written = write_bug_report(state_, std::vector<std::int64_t>{newer, older},
                                    page_path("REPORT.ZIP"), system_);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->path, page_path("REPORT.ZIP")) << "replaced, not renamed";
    const std::string archive = shell_quoted(local("REPORT.ZIP"));
    EXPECT_TRUE(run("unzip -tq " + archive).ok);
    const auto metadata =
        mv_core::json::Tree::parse(run("unzip -p " + archive + " metadata.json").output);
    EXPECT_EQ(metadata["createdAt"], "2024-03-05 14:07:09");
    EXPECT_EQ(metadata["environment"]["appVersion"], "0.1.0");
    EXPECT_EQ(metadata["environment"]["os"], "10.0.22631");
    EXPECT_EQ(metadata["environment"]["displays"],
              mv_core::json::Tree({"1920\u00D71080 @100% \u2605", "2560\u00D71440 @150%"}));
    const auto& shots = metadata["screenshots"];
    // Ends the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]["app"], "Chrome.exe");
    EXPECT_EQ(shots[0]["text"], "Error: E1234 see https://example.com");
    EXPECT_EQ(shots[0]["codes"], mv_core::json::Tree({"E1234"})) << "the link is no code";
    EXPECT_EQ(shots[1]["app"], "Mail.exe");
    EXPECT_TRUE(shots[1]["text"].is_null()) << "white space only is no text";
    // The entry name is taken from the metadata, which checks that the metadata points to an image
    // that is really in the archive.
    EXPECT_EQ(run("unzip -p " + archive + " " + shots[0]["file"].get<std::string>()).output,
              read_all(stored_file(older)));
}

using test_support::FileSizeLimit;

TEST_F(ExportedArchives, AnExportFailingHalfWayKeepsTheFileItReplaces) {
    const std::string old_report = "the report from last week";
    std::ofstream(local("report.pdf")) << old_report;
    const std::int64_t id = add({1000, "2024-03-05 14:07:01", "", "", 64, 64});
    {
        // Far less than a PDF of one page needs.
        FileSizeLimit limit(200);
        auto failed =
            export_pdf(state_, std::vector<std::int64_t>{id}, page_path("report.pdf"), system_);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), "error.save");
    }
    EXPECT_EQ(read_all(local("report.pdf")), old_report);
    // The two entries are the library folder and report.pdf; a leftover temporary file would make
    // it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 2)
        << "no partial file is left beside it";

    // The same call without the limit succeeds, which shows that the limit caused the failure and
    // that a failed attempt does not stand in the way of the next.
    auto written =
        export_pdf(state_, std::vector<std::int64_t>{id}, page_path("report.pdf"), system_);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_all(local("report.pdf")).substr(0, 5), "%PDF-");
}

TEST(WriteReplacing, FailsCleanlyWhereNoFileCanBeMade) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    // The parent folders do not exist, so this covers a failure before any byte is written; the
    // writer has to report it, not create the folders.
    EXPECT_FALSE(mv_core::files::write_replacing("/nonexistent-folder/x/report.pdf", bytes));
}

}  // namespace
}  // namespace mirvane_lib::exports
