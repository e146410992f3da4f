// Archives and documents checked by tools of their own: unzip, zipinfo and
// Python's zipfile for the archives, python3 -m json.tool for the bug
// report's metadata, and headless Chromium for the web pages.
#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/exports/bug_report.h"
#include "mv-core/src/exports/gallery.h"
#include "mv-core/src/exports/steps.h"
#include "mv-core/tests/exports/tool_run.h"
#include "mv-core/tests/exports/zip_reader.h"
#include "mv-core/tests/temp_dir.h"

namespace mv_core::exports {
namespace {

using mv_core::testing::have_tool;
using mv_core::testing::quoted;
using mv_core::testing::run_tool;
using testing::bytes;

// The odd second is deliberate: DOS times in a ZIP count in steps of two seconds, so 14:07:09 must
// read back as 14:07:08.
constexpr ZipTimestamp kTime{2024, 3, 5, 14, 7, 9};

void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
    mv_core::test::write_bytes(path, {reinterpret_cast<const char*>(data.data()), data.size()});
}

// Gives each test its own directory for the files handed to the tools, and a way to skip where a
// tool is not installed.
class ExportTools : public ::testing::Test {
protected:
    void require(const char* tool) {
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    mv_core::test::TempDir dir_;
};

// The entries cover a text page, a name with a space and non-ASCII letters, an entry without data,
// and one of 300000 bytes, whose size does not fit in 16 bits.
TEST_F(ExportTools, UnzipAndZipinfoAcceptTheArchive) {
    require("unzip");
    require("zipinfo");
    ZipWriter zip(kTime);
    ASSERT_TRUE(zip.add_entry("index.html", "<!doctype html>\n"));
    ASSERT_TRUE(zip.add_entry("images/\xED\x95\x9C\xEA\xB8\x80 \xC3\xA9.png", bytes("\x89PNG")));
    ASSERT_TRUE(zip.add_entry("empty.txt", bytes("")));
    ASSERT_TRUE(zip.add_entry("big.bin", std::vector<std::uint8_t>(300000, 0xA5)));
    // finish() is called on an rvalue, so the writer is used up here and takes no more entries.
    const auto archive = std::move(zip).finish();
    ASSERT_TRUE(archive);
    save(dir_ / "a.zip", *archive);

    // unzip -t reads every entry and compares its CRC, which proves the data as well as the
    // headers.
    const auto [test, test_status] = run_tool("unzip -t " + quoted(dir_ / "a.zip"));
    EXPECT_EQ(test_status, 0) << test;
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;

    const auto [info, info_status] = run_tool("zipinfo -v " + quoted(dir_ / "a.zip"));
    EXPECT_EQ(info_status, 0) << info;
    // These strings copy zipinfo's column spacing exactly, so the spaces matter. The time shows 08
    // seconds because kTime's 9 is rounded down to an even number.
    for (const char* fact : {"compression method:                             none (stored)",
                             "file system or operating system of origin:      MS-DOS",
                             "file last modified on (DOS date/time):          2024 Mar 5 14:07:08",
                             "  There is no file comment."}) {
        EXPECT_NE(info.find(fact), std::string::npos) << fact << "\n" << info;
    }
}

TEST_F(ExportTools, PythonZipfileReadsNamesTimesAndData) {
    require("python3");
    // The last second of a year tests the upper ends of the month, day, hour, minute and second
    // fields. The script expects 58 seconds, again because of the two-second steps.
    ZipWriter zip(ZipTimestamp{2031, 12, 31, 23, 59, 59});
    ASSERT_TRUE(zip.add_entry("Report.md", "# t\n"));
    ASSERT_TRUE(zip.add_entry("screenshots/\xE6\x97\xA5\xE6\x9C\xAC.png", bytes("png")));
    ASSERT_TRUE(zip.add_entry("z", bytes("")));
    const auto archive = std::move(zip).finish();
    ASSERT_TRUE(archive);
    save(dir_ / "b.zip", *archive);
    // An archive without entries must still be a valid file, so it is written next to the full one
    // and opened by the same script.
    save(dir_ / "empty.zip", *ZipWriter(kTime).finish());

    // testzip() returns None only when each member's CRC matches. Flag bit 0x800 marks a name as
    // UTF-8; without it zipfile would decode the Korean or Japanese bytes with an old code page
    // and print a different name.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    assert i.flag_bits & 0x800, i.filename\n"
        "    assert i.compress_type == zipfile.ZIP_STORED\n"
        "    assert i.date_time == (2031, 12, 31, 23, 59, 58), i.date_time\n"
        "    print(i.filename, i.file_size, z.read(i).decode())\n"
        "e = zipfile.ZipFile(sys.argv[2])\n"
        "assert e.namelist() == []\n";
    mv_core::test::write_bytes(dir_ / "check.py", script);
    const auto [out, status] = run_tool("python3 " + quoted(dir_ / "check.py") + " " +
                                        quoted(dir_ / "b.zip") + " " + quoted(dir_ / "empty.zip"));
    EXPECT_EQ(status, 0) << out;
    // The blank line after "# t" comes from the entry's own newline followed by the one print
    // adds. The last line ends in a space because print still puts a separator before the empty
    // data of z.
    EXPECT_EQ(out, "Report.md 4 # t\n\nscreenshots/\xE6\x97\xA5\xE6\x9C\xAC.png 3 png\nz 0 \n");
    // With no entries and no comment, an archive is just its end record, which takes 22 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "empty.zip"), 22u);
}

TEST_F(ExportTools, JsonToolAcceptsTheMetadata) {
    require("python3");
    // The fields mix quotes, a backslash, control characters, CRLF and Korean text, all of which
    // must be escaped or encoded properly for the JSON to parse.
    BugReportScreenshot shot;
    shot.png = bytes("png");
    shot.window_title = "Tab \"1\" \\ \x01\x1F \xED\x95\x9C\n";
    shot.text = "line\r\nfailed E\"1 here\t<b>";
    shot.codes = {"E\"1"};
    BugReportLabels labels;
    labels[kReportTitle] = "Bug report";
    // The same screenshot goes in twice, so that the second one, index 1 in the script, must get
    // the file name screenshots/02.png.
    auto archive = export_bug_report({shot, shot}, {"1.0", "os", {"a", "b"}, "now"}, labels, kTime);
    ASSERT_TRUE(archive);
    const auto entries = testing::read_zip(*archive);
    // The metadata is expected as the last entry, and the steps below take it by that position.
    ASSERT_EQ(entries.back().name, "metadata.json");
    mv_core::test::write_bytes(dir_ / "metadata.json", entries.back().data);
    const auto [pretty, status] =
        run_tool("python3 -m json.tool " + quoted(dir_ / "metadata.json"));
    EXPECT_EQ(status, 0) << pretty;

    // The texts read back exactly, control characters and all.
    mv_core::test::write_bytes(
        dir_ / "check.py",
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "s = d['screenshots'][1]\n"
        "assert s['windowTitle'] == 'Tab \"1\" \\\\ \\x01\\x1f \\ud55c\\n'\n"
        "assert s['text'] == 'line\\r\\nfailed E\"1 here\\t<b>'\n"
        "assert s['codes'] == ['E\"1'] and s['file'] == 'screenshots/02.png'\n"
        "assert d['environment']['displays'] == ['a', 'b']\n"
        "print(d['title'])\n");
    const auto [title, check_status] =
        run_tool("python3 " + quoted(dir_ / "check.py") + " " + quoted(dir_ / "metadata.json"));
    EXPECT_EQ(check_status, 0) << title;
    // The title is the line of the recognised text that holds the error code, not the "Bug report"
    // label. The final newline is print's.
    EXPECT_EQ(title, "failed E\"1 here\t<b>\n");
}

// The web page as Chromium builds it, serialised again.
std::string chromium_dom(const std::filesystem::path& page, const std::filesystem::path& profile) {
    // Only the output is returned, not the exit status, so the caller has to check that a whole
    // page came back. run_tool merges standard error into it, so browser messages may surround the
    // page and the checks search for parts instead of comparing it whole.
    return run_tool(
               "timeout 60 /usr/bin/chromium --headless --no-sandbox --disable-gpu "
               "--disable-quic --no-first-run --disable-background-networking "
               "--disable-component-update --disable-sync --user-data-dir=" +
               quoted(profile) + " --dump-dom 'file://" + page.string() + "'")
        .first;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ExportTools, TitlesInjectNothingIntoTheWebPages) {
    // Looks for the exact path that chromium_dom runs, as a browser found elsewhere on the PATH
    // would not be used.
    if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    // Tries to close the title element, run a script, load an image with a handler and open a bold
    // element, and adds Markdown, quotes and an ampersand.
    const std::string hostile =
        "</title><script>document.title='owned'</script><img src=x onerror=alert(1)> "
        "[link](http://x) | a | <b>bold</b> \"quote' & done";
    GalleryItem item;
    item.png = bytes("png");
    item.title = hostile;
    item.app = hostile;
    item.tags = hostile;
    item.ocr_text = hostile;
    item.local_time = "2024-03-05 14:07:09";
    item.width = 4;
    item.height = 3;
    ExportStep step;
    step.png = bytes("png");
    step.text = hostile;
    step.app = hostile;
    step.width = 4;
    step.height = 3;
    // The text goes into every string slot except the language, the image bytes and the local
    // time: titles, item fields, the date and the labels, one of them behind an {n} placeholder.
    const std::string pages[] = {
        gallery_html(hostile, std::vector<GalleryItem>{item}, hostile, "en",
                     {hostile, "{n} " + hostile, hostile}),
        steps_html(hostile, std::vector<ExportStep>{step}, hostile, "en", {hostile, hostile})};
    for (const std::string& page : pages) {
        mv_core::test::write_bytes(dir_ / "index.html", page);
        const std::string dom = chromium_dom(dir_ / "index.html", dir_ / "profile");
        // Must stop the test here, since the zero counts below would also hold for empty output
        // from a browser that failed to start.
        ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
        // Only the page's own elements: no script, no bold, one image per
        // capture, and the hostile text shown as text.
        EXPECT_EQ(occurrences(dom, "<script"), 0u) << dom;
        EXPECT_EQ(occurrences(dom, "<b>"), 0u) << dom;
        EXPECT_EQ(occurrences(dom, "<img"), 1u) << dom;
        // The word itself stays visible as text, so the count is compared with the source page
        // instead of zero.
        EXPECT_EQ(occurrences(dom, "onerror"), occurrences(page, "onerror")) << dom;
        // Chromium decodes the entities while parsing and escapes the text again while
        // serialising, so finding them here shows that the closing tag stayed inside the title.
        EXPECT_NE(dom.find("<title>&lt;/title&gt;&lt;script&gt;"), std::string::npos) << dom;
        EXPECT_NE(dom.find("[link](http://x) | a | &lt;b&gt;bold&lt;/b&gt;"), std::string::npos)
            << dom;
    }
}

}  // namespace
}  // namespace mv_core::exports
