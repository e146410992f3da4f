/*
 * Checks the bug report export from its small text helpers up to the finished archive. A report
 * starts from a list of screenshots, which get their file names first; then the title, the
 * Markdown report, the recognised text and the JSON metadata are built from that list and packed
 * into a ZIP. The writers take file names from the screenshots, so tests that call a writer whose
 * output shows them run name_screenshot_files beforehand. Labels, environment and time are
 * constants, which lets whole documents be compared literally.
 */
#include "mv-core/src/exports/bug_report.h"

#include <gtest/gtest.h>

#include "mv-core/tests/exports/zip_reader.h"

namespace mv_core::exports {
namespace {

using testing::bytes;
using testing::names_of;
using testing::read_zip;

constexpr ZipTimestamp kTime{2024, 3, 5, 14, 7, 9};

// The labels are filled by position and are all strings, so two swapped entries would still
// compile and only show up in the expected documents. Keep the order in step with BugReportLabels.
const BugReportLabels kLabels{"Bug report",
                              "Summary",
                              "Environment",
                              "Steps to reproduce",
                              "(describe what you did on this screen)",
                              "Expected result",
                              "Actual result",
                              "(write here)",
                              "Screenshots",
                              "Recognised text",
                              "App",
                              "Window title",
                              "Created",
                              "Size",
                              "OS",
                              "Version",
                              "Displays",
                              "Error codes"};

const BugReportEnvironment kEnvironment{
    "1.2.0", "10.0.22631", {"1920x1080 @ 96 dpi", "2560x1440 @ 144 dpi"}, "2024-03-05 14:08"};

BugReportScreenshot shot(std::string captured_at, std::string window = "",
                         std::optional<std::string> text = std::nullopt,
                         std::vector<std::string> codes = {}) {
    BugReportScreenshot s;
    // The content is derived from the capture time, so each archive entry can be told apart
    // without a real image. This must run before captured_at is moved from below.
    s.png = bytes("png " + captured_at);
    // This name should not reach a report: naming replaces it, and a test that still finds it has
    // skipped that step.
    s.file = "set by the caller";
    s.captured_at = std::move(captured_at);
    s.source = "region";
    s.app = "app.exe";
    s.window_title = std::move(window);
    s.codes = std::move(codes);
    s.text = std::move(text);
    s.width = 640;
    s.height = 480;
    return s;
}

// Exactly 80 characters stay whole. From 81 on, 79 are kept and the ellipsis is the 80th, so a
// title does not exceed 80 characters.
TEST(TruncateTitle, CutsAfter79CharactersAndAddsAnEllipsis) {
    // Counting bytes would cut the 80 letters, which take 160 bytes, and could split one in the
    // middle. The cut title keeps 79 × 2 = 158 bytes before the ellipsis.
    const std::string e = "\xC3\xA9";  // two bytes, one character
    std::string e80, e81;
    for (int i = 0; i < 80; ++i) e80 += e;
    e81 = e80 + e;
    const struct {
        std::string text;
        std::string title;
    } cases[] = {
        {"", ""},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(81, 'a'), std::string(79, 'a') + "\u2026"},
        {std::string(100, 'a'), std::string(79, 'a') + "\u2026"},
        {e80, e80},
        {e81, e80.substr(0, 79 * 2) + "\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_title(c.text), c.title) << c.text.size();
}

// A line that contains an error code wins over every window title: in "case-sensitive" the first
// screenshot has the window "Win", yet the line of the second is used. In "first code only" the
// line with E1 is taken although the one with E2 stands above it. Lines and window titles are
// trimmed, and blank window titles are passed over before the label is used.
TEST(BugReportTitle, TakesTheCodeLineThenTheWindowThenTheLabel) {
    // Seven characters and 93 make 100, so the line is long enough to show that a title from a
    // code line goes through the same cut.
    const std::string line100 = "ERR-42 " + std::string(93, 'x');
    const struct {
        const char* name;
        std::vector<BugReportScreenshot> shots;
        std::string title;
    } cases[] = {
        {"code line",
         {shot("1", "Win", "first\r\n  Failed: E1234 here \r\nE1234 again", {"E1234"})},
         "Failed: E1234 here"},
        {"first code only", {shot("1", "Win", "has E2\nhas E1", {"E1", "E2"})}, "has E1"},
        {"case-sensitive",
         {shot("1", "Win", "e1 lower", {"E1"}), shot("2", "", "x E1", {"E1"})},
         "x E1"},
        {"no text", {shot("1", "", std::nullopt, {"E1"}), shot("2", " Window two ")}, "Window two"},
        {"long line", {shot("1", "", line100, {"ERR-42"})}, line100.substr(0, 79) + "\u2026"},
        {"blank windows", {shot("1", "  "), shot("2", "")}, "Bug report"},
        {"none", {}, "Bug report"},
    };
    for (const auto& c : cases) EXPECT_EQ(bug_report_title(c.shots, kLabels), c.title) << c.name;
}

// A bare pipe would end the table cell and shift the columns after it. A blank value becomes a
// dash, so that the row still shows something.
TEST(MarkdownCell, EscapesTrimsAndMarksEmptyValues) {
    EXPECT_EQ(markdown_cell(" a|b "), "a\\|b");
    EXPECT_EQ(markdown_cell("   "), "\u2014");
    EXPECT_EQ(markdown_cell(""), "\u2014");
    EXPECT_EQ(markdown_cell("\n"), "\u2014");
}

TEST(BugReportMarkdown, FillsTheTemplateForOneScreenshot) {
    std::vector<BugReportScreenshot> shots{
        shot("2024-03-05 14:07:09", "Editor", "Crash E42\n```\nend", {"E42"})};
    // The environment table trims this value and shows a dash, while the size line under the
    // screenshot prints the two blanks as they are.
    shots[0].app = "  ";
    // A single screenshot is called "screenshot.png"; several go into a folder with numbers such
    // as "screenshots/01.png".
    name_screenshot_files(shots);
    const std::string title = bug_report_title(shots, kLabels);
    // Three backticks in the recognised text would close the code block early and let the rest be
    // read as Markdown. They are replaced by these similar-looking characters.
    const std::string g = "\u02CB\u02CB\u02CB";
    EXPECT_EQ(bug_report_markdown(shots, kEnvironment, kLabels, title),
              "# Bug report \u2014 Crash E42\n\n"
              "## Summary\n\n(write here)\n\n"
              "## Environment\n\n| | |\n|---|---|\n"
              "| Created | 2024-03-05 14:08 |\n"
              "| OS | 10.0.22631 |\n"
              "| Version | Mirvane 1.2.0 |\n"
              "| Displays | 1920x1080 @ 96 dpi, 2560x1440 @ 144 dpi |\n"
              "| App | \u2014 |\n"
              "| Window title | Editor |\n"
              "| Error codes | E42 |\n"
              "\n## Steps to reproduce\n\n1. (describe what you did on this screen)\n"
              "\n## Expected result\n\n(write here)\n\n## Actual result\n\n(write here)\n\n"
              "## Screenshots\n\n"
              "### 1. 2024-03-05 14:07:09\n\n![screenshot.png](screenshot.png)\n\n"
              "- Size: 640 \u00D7 480 \u00B7 App:   \n"
              "\n<details><summary>Recognised text</summary>\n\n```text\nCrash E42\n" +
                  g + "\nend\n```\n\n</details>\n\n");
}

// Codes are collected in order of first appearance: E1 and E2 come from the first screenshot, and
// the third adds only E3. With several screenshots each gets its own step line, marked with its
// capture time.
TEST(BugReportMarkdown, ListsEveryScreenshotAndEachCodeOnce) {
    std::vector<BugReportScreenshot> shots{shot("t1", "", "x", {"E1", "E2"}), shot("t2"),
                                           shot("t3", "", std::nullopt, {"E2", "E3", "E1"})};
    shots[1].app = "";
    name_screenshot_files(shots);
    // The empty list of displays must give a dash in the table, just like a blank text.
    const std::string md = bug_report_markdown(shots, {"v", "os", {}, "now"}, kLabels, "T");
    for (const char* part :
         {"| Displays | \u2014 |\n", "| App | app.exe |\n| Window title | \u2014 |\n",
          "| Error codes | E1, E2, E3 |\n",
          "1. (describe what you did on this screen) (t1)\n"
          "2. (describe what you did on this screen) (t2)\n"
          "3. (describe what you did on this screen) (t3)\n\n",
          "### 2. t2\n\n![screenshots/02.png](screenshots/02.png)\n\n- Size: 640 \u00D7 480 "
          "\u00B7 App: \u2014\n\n### 3."}) {
        EXPECT_NE(md.find(part), std::string::npos) << part;
    }
}

// The app and error code rows are omitted rather than filled with dashes when there is nothing to
// take them from.
TEST(BugReportMarkdown, LeavesOutRowsWithoutScreenshotsOrCodes) {
    const std::string md = bug_report_markdown({}, kEnvironment, kLabels, "Bug report");
    EXPECT_TRUE(md.starts_with("# Bug report \u2014 Bug report\n\n"));
    EXPECT_EQ(md.find("| App |"), std::string::npos);
    EXPECT_EQ(md.find("| Error codes |"), std::string::npos);
    // One step line remains even without screenshots, so the reader still has a place to write.
    EXPECT_NE(md.find("\n\n1. (describe what you did on this screen)\n\n"), std::string::npos);
    EXPECT_TRUE(md.ends_with("## Screenshots\n\n"));
}

// The text of a single screenshot is kept as it is, outer blanks included, and ends with a line
// break. With several, each piece is headed by its file name. Blank pieces are skipped without
// renumbering, so the third screenshot still appears as 03.
TEST(BugReportOcrText, HeadsEachPieceWhenThereAreSeveral) {
    std::vector<BugReportScreenshot> one{shot("t", "", "  only  ")};
    EXPECT_EQ(bug_report_ocr_text(one), "  only  \n");
    std::vector<BugReportScreenshot> three{shot("1", "", "a\nb"), shot("2", "", " \n"),
                                           shot("3", "", "c")};
    name_screenshot_files(three);
    EXPECT_EQ(bug_report_ocr_text(three),
              "== screenshots/01.png ==\na\nb\n\n== screenshots/03.png ==\nc\n");
    // Neither a blank text nor an absent one counts. The empty result goes with the archive having
    // no ocr.txt, as the export test shows.
    std::vector<BugReportScreenshot> blank{shot("1", "", " "), shot("2")};
    EXPECT_EQ(bug_report_ocr_text(blank), "");
}

TEST(BugReportMetadata, WritesThePrettyDocumentWithFullEscaping) {
    std::vector<BugReportScreenshot> shots{shot("t1", "Tab \"1\"\t\\ \x01", "  ", {"E1"}),
                                           shot("t2", "\xED\x95\x9C")};
    name_screenshot_files(shots);
    EXPECT_EQ(bug_report_metadata(shots, {"1.0", "os", {}, "now"}, "A \"quoted\"\ntitle"),
              "{\n"
              "  \"format\": \"mirvane-bug-report/1\",\n"
              "  \"title\": \"A \\\"quoted\\\"\\ntitle\",\n"
              "  \"environment\": {\n"
              "    \"appVersion\": \"1.0\",\n"
              "    \"os\": \"os\",\n"
              "    \"displays\": []\n"
              "  },\n"
              "  \"createdAt\": \"now\",\n"
              "  \"screenshots\": [\n"
              "    {\n"
              "      \"file\": \"screenshots/01.png\",\n"
              "      \"width\": 640,\n"
              "      \"height\": 480,\n"
              "      \"capturedAt\": \"t1\",\n"
              "      \"source\": \"region\",\n"
              "      \"app\": \"app.exe\",\n"
              "      \"windowTitle\": \"Tab \\\"1\\\"\\t\\\\ \\u0001\",\n"
              "      \"text\": \"  \",\n"
              "      \"codes\": [\n"
              "        \"E1\"\n"
              "      ]\n"
              "    },\n"
              "    {\n"
              "      \"file\": \"screenshots/02.png\",\n"
              "      \"width\": 640,\n"
              "      \"height\": 480,\n"
              "      \"capturedAt\": \"t2\",\n"
              "      \"source\": \"region\",\n"
              "      \"app\": \"app.exe\",\n"
              "      \"windowTitle\": \"\xED\x95\x9C\",\n"
              "      \"text\": null,\n"
              "      \"codes\": []\n"
              "    }\n"
              "  ]\n"
              "}");
    EXPECT_TRUE(bug_report_metadata({}, kEnvironment, "t").ends_with("\"screenshots\": []\n}"));
}

// The order of the entries is part of the check: the report first, then the screenshots, the
// recognised text if there is any, and the metadata last.
TEST(ExportBugReport, PacksReportScreenshotsTextAndMetadata) {
    const struct {
        std::vector<BugReportScreenshot> shots;
        std::vector<std::string> names;
    } cases[] = {
        {{shot("1", "", "text")}, {"report.md", "screenshot.png", "ocr.txt", "metadata.json"}},
        {{shot("1"), shot("2"), shot("3", "", "c")},
         {"report.md", "screenshots/01.png", "screenshots/02.png", "screenshots/03.png", "ocr.txt",
          "metadata.json"}},
        {{shot("1", "", " ")}, {"report.md", "screenshot.png", "metadata.json"}},
        {{}, {"report.md", "metadata.json"}},
    };
    for (const auto& c : cases) {
        // The number of entries identifies the row, as it differs in each: 4, 6, 3 and 2.
        SCOPED_TRACE(c.names.size());
        // The screenshots are passed without naming them first, so the names found in the metadata
        // below show that the export does this itself.
        auto archive = export_bug_report(c.shots, kEnvironment, kLabels, kTime);
        ASSERT_TRUE(archive);
        const auto entries = read_zip(*archive);
        EXPECT_EQ(names_of(entries), c.names);
        // The metadata is the last entry in every row, whether or not ocr.txt is present.
        const std::string metadata = entries.back().data;
        // Without screenshots the second entry is the metadata and not an image, so this row needs
        // its own check.
        if (c.shots.empty()) {
            EXPECT_NE(metadata.find("\"screenshots\": []"), std::string::npos);
        } else {
            EXPECT_EQ(entries[1].data, "png 1");
            EXPECT_NE(metadata.find("\"file\": \"" + c.names[1] + "\""), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mv_core::exports
