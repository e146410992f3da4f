/*
 * Pins down the export of a recorded step guide as HTML, Markdown or a plain text list with
 * images. The page tests compare the templates with fixed strings, and the archive tests unpack
 * the result with read_zip to check entry names, order and data. Steps come from the step()
 * helper, whose defaults fill in time, app and window so that a test names only what it is about.
 * The formats treat the same step text differently, so the expected strings of one cannot be
 * carried over to another.
 */
#include "mv-core/src/exports/steps.h"

#include <gtest/gtest.h>

#include "mv-core/tests/exports/zip_reader.h"

namespace mv_core::exports {
namespace {

using testing::bytes;
using testing::names_of;
using testing::read_zip;

// The first text names a step, with {n} as its number; in the second, {n} is the number of steps
// and {date} the date passed in.
const StepsTexts kTexts{"Step {n}", "Recorded {date} \u00B7 {n} steps"};
constexpr ZipTimestamp kTime{2024, 3, 5, 14, 7, 9};

ExportStep step(std::string text, std::string time = "09:15:02", std::string app = "Excel",
                std::string window = "Book1") {
    ExportStep s;
    // Has to run before text is moved from. The bytes carry the description, so an image can be
    // matched to its step.
    s.png = bytes("png " + text);
    s.text = std::move(text);
    s.time = std::move(time);
    s.app = std::move(app);
    s.window_title = std::move(window);
    s.width = 800;
    s.height = 600;
    return s;
}

// Two digits are a minimum here, where the gallery uses three: step 100 becomes step-100.png.
TEST(StepImageName, PadsToTwoDigits) {
    EXPECT_EQ(step_image_name(1), "images/step-01.png");
    EXPECT_EQ(step_image_name(5), "images/step-05.png");
    EXPECT_EQ(step_image_name(99), "images/step-99.png");
    EXPECT_EQ(step_image_name(100), "images/step-100.png");
}

TEST(StepsHtml, FillsTheTemplate) {
    // The first step's text is trimmed and escaped but keeps its {n} literally in HTML. The second
    // is blank throughout, so its heading falls back to the "Step {n}" text.
    std::vector<ExportStep> steps{step("  Click <Save> for {n}  "), step(" ", " ", "  ", "")};
    const std::string page = steps_html("Guide & co", steps, "2024-03-05 09:15", "de", kTexts);
    // The page is checked in three parts: the head with the colours, the end of the style sheet,
    // and the whole body. The style rules between the first two are not compared.
    EXPECT_TRUE(page.starts_with(
        "<!doctype html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width,initial-scale=1\">\n<meta http-equiv=\"Content-Security-"
        "Policy\" content=\"default-src 'none'; img-src 'self'; style-src 'unsafe-inline'\">\n"
        "<title>Guide &amp; co</title>\n<style>\n:root{color-scheme:light dark;--bg:#fafafa;"
        "--fg:#18181b;--mut:#71717a;--card:#fff;--bd:#e4e4e7;--ac:#2563eb}\n"));
    EXPECT_NE(page.find("\n.body{min-width:0;flex:1} h2{font-size:17px;margin:4px 0 2px} "
                        ".meta{color:var(--mut);font-size:12.5px;margin:0 0 12px}\n"
                        "img{max-width:100%;height:auto;display:block;border-radius:8px;border:"
                        "1px solid var(--bd)}\n@media print{.step{break-inside:avoid}}\n"
                        "</style></head>\n"),
              std::string::npos);
    // The alt text uses the step label even when the step has its own description. A step without
    // time, app and window still gets its meta paragraph, only empty.
    EXPECT_TRUE(page.ends_with(
        "<body><main><header><h1>Guide &amp; co</h1><p>Recorded 2024-03-05 09:15 \u00B7 2 "
        "steps</p></header>\n"
        "<section class=\"step\" id=\"step-1\"><div class=\"num\">1</div><div "
        "class=\"body\"><h2>Click &lt;Save&gt; for {n}</h2><p class=\"meta\">09:15:02 \u00B7 "
        "Excel \u00B7 Book1</p><a href=\"images/step-01.png\"><img src=\"images/step-01.png\" "
        "width=\"800\" height=\"600\" alt=\"Step 1\" loading=\"lazy\"></a></div></section>\n"
        "<section class=\"step\" id=\"step-2\"><div class=\"num\">2</div><div "
        "class=\"body\"><h2>Step 2</h2><p class=\"meta\"></p><a href=\"images/step-02.png\"><img "
        "src=\"images/step-02.png\" width=\"800\" height=\"600\" alt=\"Step 2\" "
        "loading=\"lazy\"></a></div></section>\n"
        "</main></body></html>\n"));
}

// A field counts as blank when it holds only white space and then vanishes with its separator. The
// others are not trimmed, so " w\tx " keeps its outer spaces and its tab.
TEST(StepsHtml, MetaLineKeepsFieldsWholeAndDropsBlankOnes) {
    const struct {
        const char *time, *app, *window, *meta;
    } cases[] = {
        {"10:00:00", "", "", "10:00:00"},
        {"", " App ", "", " App "},
        {"  ", "a", " w\tx ", "a \u00B7  w\tx "},
        {"1", "2", "3", "1 \u00B7 2 \u00B7 3"},
    };
    for (const auto& c : cases) {
        std::vector<ExportStep> steps{step("t", c.time, c.app, c.window)};
        EXPECT_NE(steps_html("", steps, "", "en", kTexts)
                      .find(std::string("<p class=\"meta\">") + c.meta + "</p>"),
                  std::string::npos)
            << c.meta;
    }
}

// In Markdown an {n} in the step's own text is filled in, so "Type {n}" becomes "Type 1" in the
// first step. A meta line with no fields left is dropped altogether, unlike the empty paragraph in
// HTML, and a remaining field is escaped, as in Win\_1.
TEST(StepsMarkdown, FillsTheTemplate) {
    std::vector<ExportStep> steps{step("Type {n} into <b>"), step("", " ", "", " "),
                                  step("\t", "", "", "Win_1")};
    const std::string page = steps_markdown("How | to", steps, "2024-03-05", kTexts);
    EXPECT_EQ(page,
              "# How \\| to\n\n_Recorded 2024-03-05 \u00B7 3 steps_\n\n"
              "## 1. Type 1 into \\<b\\>\n\n![Step 1](images/step-01.png)\n\n"
              "<sub>09:15:02 \u00B7 Excel \u00B7 Book1</sub>\n\n"
              "## 2. Step 2\n\n![Step 2](images/step-02.png)\n\n"
              "## 3. Step 3\n\n![Step 3](images/step-03.png)\n\n<sub>Win\\_1</sub>\n\n");
}

// The list is plain text, so nothing is escaped and {n} stays. A blank step keeps its number,
// which leaves "2. " and holds the numbering in line with the image names.
TEST(StepsTextList, NumbersTheTrimmedDescriptionsOnly) {
    std::vector<ExportStep> steps{step("  Open <File> {n} "), step("   ")};
    EXPECT_EQ(steps_text_list(steps), "1. Open <File> {n}\n2. \n");
    EXPECT_EQ(steps_text_list({}), "");
}

TEST(ExportSteps, PacksTheGuideAndEveryImageInEachFormat) {
    const struct {
        StepsFormat format;
        const char* guide;
    } cases[] = {{StepsFormat::Html, "index.html"},
                 {StepsFormat::Markdown, "steps.md"},
                 {StepsFormat::Images, "steps.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        std::vector<ExportStep> steps;
        // One hundred steps take the image names past two digits, from step-99 to step-100.
        for (int i = 1; i <= 100; ++i) steps.push_back(step("s" + std::to_string(i)));
        auto archive = export_steps("T", std::move(steps), c.format, "d", "en", kTexts, kTime);
        ASSERT_TRUE(archive);
        const auto entries = read_zip(*archive);
        // The guide and 100 images. With the guide at index 0, entry i belongs to step i, which
        // the checks below rely on.
        ASSERT_EQ(entries.size(), 101u);
        EXPECT_EQ(entries[0].name, c.guide);
        EXPECT_EQ(entries[5].name, "images/step-05.png");
        EXPECT_EQ(entries[5].data, "png s5");
        EXPECT_EQ(entries[100].name, "images/step-100.png");
    }
}

TEST(ExportSteps, AnEmptyRecordingGivesTheGuideAlone) {
    auto list = export_steps("T", {}, StepsFormat::Images, "d", "en", kTexts, kTime);
    ASSERT_TRUE(list);
    const auto entries = read_zip(*list);
    ASSERT_EQ(names_of(entries), std::vector<std::string>{"steps.txt"});
    // With no steps the text list is empty, yet its entry is still written, with no bytes.
    EXPECT_EQ(entries[0].data, "");
    auto md = export_steps("T", {}, StepsFormat::Markdown, "d", "en", kTexts, kTime);
    ASSERT_TRUE(md);
    EXPECT_EQ(read_zip(*md)[0].data, "# T\n\n_Recorded d \u00B7 0 steps_\n\n");
}

}  // namespace
}  // namespace mv_core::exports
