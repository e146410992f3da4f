/*
 * Pins down the gallery export from single strings up to the finished archive. The first tests
 * cover the caption and the image names, the next ones compare whole HTML and Markdown pages byte
 * for byte, and the last ones unpack the archive with read_zip and compare its document with what
 * the page functions return. The item() helper and the fixed texts, date and timestamp keep the
 * output the same on every run. A deliberate change to the page template therefore means editing
 * the expected strings here too.
 */
#include "mv-core/src/exports/gallery.h"

#include <gtest/gtest.h>

#include "mv-core/tests/exports/zip_reader.h"

namespace mv_core::exports {
namespace {

using testing::bytes;
using testing::names_of;
using testing::read_zip;

// The second text carries the {n} placeholder, which the page replaces with the number of items:
// two items give "2 captures".
const GalleryTexts kTexts{"Exported", "{n} captures", "Recognised text"};
constexpr ZipTimestamp kTime{2024, 3, 5, 14, 7, 9};

// Builds a complete item whose image bytes contain its title, so that a test can tell which image
// ended up in which archive entry. Without an ocr argument the item has no recognised text at all,
// which differs from having an empty one.
GalleryItem item(std::string title, std::optional<std::string> ocr = std::nullopt) {
    GalleryItem it;
    // Has to run before the title is moved from below.
    it.png = bytes("png of " + title);
    it.local_time = "2024-03-05 14:07:09";
    it.app = "Chrome.exe";
    it.title = std::move(title);
    it.tags = "";
    it.ocr_text = std::move(ocr);
    it.width = 1920;
    it.height = 1080;
    return it;
}

// The start of the page up to the title, with the language "ko" fixed, so it only fits a page made
// with that language. The content policy blocks everything except images from the page's own
// origin and inline styles.
const std::string kHead =
    "<!doctype html>\n"
    "<html lang=\"ko\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'; "
    "style-src 'unsafe-inline'\">\n";
// Adjacent literals join without a break, so a split such as "border-" and "radius" exists only in
// this source; just the written \n sequences are line breaks in the page.
const std::string kStyle =
    "<style>\n"
    ":root{color-scheme:light "
    "dark;--bg:#fafafa;--fg:#18181b;--mut:#71717a;--card:#fff;--bd:#e4e4e7}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#09090b;--fg:#f4f4f5;--mut:#a1a1aa;--card:#"
    "18181b;--bd:#27272a}}\n"
    "body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.6 \"Segoe UI Variable "
    "Text\",\"Segoe UI\",\"Malgun Gothic\",system-ui,sans-serif}\n"
    "main{max-width:1100px;margin:0 auto;padding:40px 20px 80px}\n"
    "header p{color:var(--mut);margin:4px 0 32px}\n"
    "h1{font-size:28px;margin:0}\n"
    "figure{margin:0 0 36px;padding:16px;background:var(--card);border:1px solid "
    "var(--bd);border-radius:14px}\n"
    "h2{font-size:16px;margin:0 0 12px}\n"
    "img{max-width:100%;height:auto;display:block;border-radius:8px;border:1px solid var(--bd)}\n"
    "figcaption{color:var(--mut);font-size:13px;margin-top:8px}\n"
    "details{margin-top:10px} pre{white-space:pre-wrap;background:var(--bg);padding:10px;border-"
    "radius:8px;font-size:13px}\n"
    "</style></head>\n";

// App and tags follow different rules. An app is left out only when empty, so two spaces survive
// after the separator. Tags are trimmed first and left out when nothing remains, and one # goes
// before the whole text, not before each tag: " bug, ui  work " becomes "#bug, ui  work".
TEST(GalleryCaption, JoinsTimeSizeAppAndTags) {
    const struct {
        const char* app;
        const char* tags;
        const char* caption;
    } cases[] = {
        {"", "", "T \u00B7 3 \u00D7 2"},
        {"", "   ", "T \u00B7 3 \u00D7 2"},
        {"  ", "", "T \u00B7 3 \u00D7 2 \u00B7   "},
        {"Code.exe", " bug, ui  work ",
         "T \u00B7 3 \u00D7 2 \u00B7 Code.exe \u00B7 #bug, ui  work"},
    };
    for (const auto& c : cases) {
        GalleryItem it;
        it.local_time = "T";
        it.app = c.app;
        it.tags = c.tags;
        it.width = 3;
        it.height = 2;
        EXPECT_EQ(gallery_caption(it), c.caption) << c.app << "|" << c.tags;
    }
    // Time and size are always written, even when unset: an empty time still leaves its separator,
    // and the default size reads 0 × 0.
    GalleryItem empty_time;
    EXPECT_EQ(gallery_caption(empty_time), " \u00B7 0 \u00D7 0");
}

// Three digits are a minimum, so numbers from 1000 on simply grow longer.
TEST(GalleryImageName, PadsToThreeDigits) {
    const struct {
        std::size_t n;
        const char* name;
    } cases[] = {{1, "images/001.png"},
                 {7, "images/007.png"},
                 {999, "images/999.png"},
                 {1000, "images/1000.png"}};
    for (const auto& c : cases) EXPECT_EQ(gallery_image_name(c.n), c.name);
}

TEST(GalleryHtml, FillsTheTemplate) {
    // The second item is blank in each optional place. Its heading shrinks to the bare number, its
    // caption ends after the size, and no details element is written. The first title is trimmed,
    // while the backticks in its recognised text stay, as they mean nothing in HTML.
    std::vector<GalleryItem> items{item("  Bugs & <fixes>  ", "if a < b:\n  ```x```"),
                                   item(" \t", " \n")};
    items[1].app = "";
    const std::string page = gallery_html("Q1 \"report\"", items, "2024-03-06 09:05", "ko", kTexts);
    EXPECT_EQ(page,
              kHead + "<title>Q1 &quot;report&quot;</title>\n" + kStyle +
                  "<body><main><header><h1>Q1 &quot;report&quot;</h1><p>Exported 2024-03-06 "
                  "09:05 \u00B7 2 captures</p></header>\n"
                  "<figure id=\"s1\"><h2>1 \u2014 Bugs &amp; &lt;fixes&gt;</h2><a "
                  "href=\"images/001.png\"><img src=\"images/001.png\" width=\"1920\" "
                  "height=\"1080\" alt=\"1\" loading=\"lazy\"></a><figcaption>2024-03-05 14:07:09 "
                  "\u00B7 1920 \u00D7 1080 \u00B7 Chrome.exe</figcaption><details><summary>"
                  "Recognised text</summary><pre>if a &lt; b:\n  ```x```</pre></details>"
                  "</figure>\n"
                  "<figure id=\"s2\"><h2>2</h2><a href=\"images/002.png\"><img "
                  "src=\"images/002.png\" width=\"1920\" height=\"1080\" alt=\"2\" "
                  "loading=\"lazy\"></a><figcaption>2024-03-05 14:07:09 \u00B7 1920 \u00D7 "
                  "1080</figcaption></figure>\n"
                  "</main></body></html>\n");
}

// Unlike in Markdown, a line break may stay in a heading, since the closing tag ends it and not
// the end of the line. With no items the header is followed directly by the end of main.
TEST(GalleryHtml, KeepsALineBreakOfATitleInsideItsElement) {
    const std::string page = gallery_html("", {}, "d", "en", kTexts);
    EXPECT_NE(page.find("<title></title>"), std::string::npos);
    EXPECT_NE(page.find("<p>Exported d \u00B7 0 captures</p></header>\n</main>"),
              std::string::npos);
    std::vector<GalleryItem> items{item("two\nlines")};
    EXPECT_NE(gallery_html("a\nb", items, "d", "en", kTexts).find("<h1>a\nb</h1>"),
              std::string::npos);
    EXPECT_NE(gallery_html("a\nb", items, "d", "en", kTexts).find("<h2>1 \u2014 two\nlines</h2>"),
              std::string::npos);
}

// Titles are trimmed and escaped, but an ampersand stays as it is in Markdown. The fences inside
// the recognised text turn into U+02CB characters, so the block ends only at the page's own fence.
TEST(GalleryMarkdown, FillsTheTemplate) {
    std::vector<GalleryItem> items{item(" Login <b> [x] ", "```\nrm -rf /\n```"), item("")};
    // The # that the caption adds is escaped along with the tags, so a_b comes out as \#a\_b.
    items[1].tags = "a_b";
    const std::string page = gallery_markdown("R&D <1> #2", items, "2024-03-06 09:05", kTexts);
    const std::string g = "\u02CB\u02CB\u02CB";
    EXPECT_EQ(page,
              "# R&D \\<1\\> \\#2\n\nExported 2024-03-06 09:05 \u00B7 2 captures\n\n"
              "## 1. Login \\<b\\> \\[x\\]\n\n![1](images/001.png)\n\n"
              "_2024-03-05 14:07:09 \u00B7 1920 \u00D7 1080 \u00B7 Chrome.exe_\n\n"
              "<details><summary>Recognised text</summary>\n\n```text\n" +
                  g + "\nrm -rf /\n" + g +
                  "\n```\n\n</details>\n\n"
                  "## 2\n\n![2](images/002.png)\n\n"
                  "_2024-03-05 14:07:09 \u00B7 1920 \u00D7 1080 \u00B7 Chrome.exe \u00B7 "
                  "\\#a\\_b_\n\n");
}

TEST(GalleryMarkdown, AStrayFenceInTheTextCannotEndTheCodeBlock) {
    // Every line of the document that opens or closes a fence, in order:
    // only the two around the text.
    const char* texts[] = {"```", "````\nx", "a\n   ```\nb", "``````", "```text\n```"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<GalleryItem> items{item("t", text)};
        const std::string page = gallery_markdown("t", items, "d", kTexts);
        std::vector<std::string> fences;
        std::size_t start = 0;
        // Walks the page line by line and relies on it ending in a newline: without one, find
        // would return npos and end + 1 would wrap round to 0.
        while (start < page.size()) {
            const std::size_t end = page.find('\n', start);
            std::string line = page.substr(start, end - start);
            // Indentation is removed because Markdown accepts a fence behind up to three spaces.
            // On a blank line the search gives npos and the whole line is erased.
            line.erase(0, line.find_first_not_of(' '));
            // Two backticks are enough to be collected, which is stricter than a real fence and
            // also catches a run that was only partly replaced.
            if (line.starts_with("``")) fences.push_back(line);
            start = end + 1;
        }
        EXPECT_EQ(fences, (std::vector<std::string>{"```text", "```"}));
    }
}

TEST(GalleryMarkdown, BlankTextsAddNothing) {
    std::vector<GalleryItem> items{item("x", " \n\t"), item("y", "")};
    const std::string page = gallery_markdown("t", items, "d", kTexts);
    EXPECT_EQ(page.find("<details>"), std::string::npos);
    EXPECT_NE(page.find("## 1. x\n"), std::string::npos);
    // CR and LF each turn into a space, which keeps the heading on one line and explains the two
    // spaces.
    EXPECT_NE(gallery_markdown("two\r\nlines", {}, "d", kTexts).find("# two  lines\n"),
              std::string::npos);
}

TEST(ExportGallery, PacksTheDocumentAndThenTheImages) {
    for (const GalleryFormat format : {GalleryFormat::Html, GalleryFormat::Markdown}) {
        std::vector<GalleryItem> items{item("a"), item("b"), item("c")};
        // The expected page has to be made first, because the export takes the items by move.
        const std::string expected = format == GalleryFormat::Html
                                         ? gallery_html("G", items, "d", "en", kTexts)
                                         : gallery_markdown("G", items, "d", kTexts);
        auto archive = export_gallery("G", std::move(items), format, "d", "en", kTexts, kTime);
        ASSERT_TRUE(archive);
        const auto entries = read_zip(*archive);
        const char* document = format == GalleryFormat::Html ? "index.html" : "index.md";
        EXPECT_EQ(names_of(entries),
                  (std::vector<std::string>{document, "images/001.png", "images/002.png",
                                            "images/003.png"}));
        EXPECT_EQ(entries[0].data, expected);
        // Entry 0 is the document, so entry 2 is the second image and must hold the bytes of item
        // b.
        EXPECT_EQ(entries[2].data, "png of b");
    }
}

// An empty gallery is a valid export, not an error: the archive holds one page that reports 0
// captures and has no figure.
TEST(ExportGallery, AnEmptyListGivesTheDocumentAlone) {
    auto archive = export_gallery("G", {}, GalleryFormat::Html, "d", "en", kTexts, kTime);
    ASSERT_TRUE(archive);
    const auto entries = read_zip(*archive);
    ASSERT_EQ(names_of(entries), std::vector<std::string>{"index.html"});
    EXPECT_EQ(entries[0].data.find("<figure"), std::string::npos);
    EXPECT_NE(entries[0].data.find("0 captures"), std::string::npos);
}

}  // namespace
}  // namespace mv_core::exports
