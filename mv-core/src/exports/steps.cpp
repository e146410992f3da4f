/*
 * Turns recorded steps into a guide and packs it with one screenshot per step. export_steps
 * chooses the guide by format: a styled page from steps_html, a Markdown text from steps_markdown,
 * or the bare numbered list from steps_text_list. Step numbers are never stored; each function
 * derives them as position plus one, so the guide and the image names agree only while all of them
 * walk the steps in the same order. subtitle and meta_line return plain text, which the HTML and
 * Markdown guides escape for themselves.
 */
#include "mv-core/src/exports/steps.h"

#include "mv-core/src/exports/archive.h"
#include "mv-core/src/exports/escape.h"
#include "mv-core/src/locale/locale.h"

namespace mv_core::exports {
namespace {

// The template "Step {n}" with 3 becomes "Step 3".
std::string with_number(std::string_view text, std::size_t n) {
    return locale::replace_all(text, "{n}", std::to_string(n));
}

// The date goes in first and the count second, over the text that already holds the date, so the
// date must not contain "{n}" itself.
std::string subtitle(const StepsTexts& texts, std::string_view date, std::size_t count) {
    return with_number(locale::replace_all(texts.recorded_text, "{date}", date), count);
}

// Time, app and window title, each whole when not blank, joined by " · ".
std::string meta_line(const ExportStep& step) {
    std::string line;
    for (const std::string* part : {&step.time, &step.app, &step.window_title}) {
        if (is_blank(*part)) continue;
        // The separator is written only after an earlier part, so a blank one leaves no gap: time
        // "10:15:02", a blank app and window "Notes" give "10:15:02 · Notes".
        if (!line.empty()) line += " \u00B7 ";
        line += *part;
    }
    return line;
}

// Ends with the closing head tag, so it must follow html_page_start and precede the body. The dark
// block only redefines the colour variables; a new colour needs a value in both places.
// min-width:0 on .body lets the flex item shrink, without which a wide screenshot could push the
// card past the page. The print rule asks for each step to stay on one sheet.
constexpr std::string_view kHtmlStyle =
    "<style>\n"
    ":root{color-scheme:light dark;--bg:#fafafa;--fg:#18181b;--mut:#71717a;--card:#fff;--bd:#"
    "e4e4e7;--ac:#2563eb}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#09090b;--fg:#f4f4f5;--mut:#a1a1aa;--card:#"
    "18181b;--bd:#27272a;--ac:#3b82f6}}\n"
    "body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.6 \"Segoe UI Variable "
    "Text\",\"Segoe UI\",\"Malgun Gothic\",system-ui,sans-serif}\n"
    "main{max-width:1080px;margin:0 auto;padding:40px 20px 80px}\n"
    "h1{font-size:28px;margin:0} header p{color:var(--mut);margin:6px 0 32px}\n"
    ".step{display:flex;gap:16px;margin:0 0 28px;padding:18px;background:var(--card);border:1px "
    "solid var(--bd);border-radius:14px}\n"
    ".num{flex:none;width:34px;height:34px;border-radius:50%;background:var(--ac);color:#fff;"
    "display:grid;place-items:center;font-weight:700}\n"
    ".body{min-width:0;flex:1} h2{font-size:17px;margin:4px 0 2px} "
    ".meta{color:var(--mut);font-size:12.5px;margin:0 0 12px}\n"
    "img{max-width:100%;height:auto;display:block;border-radius:8px;border:1px solid var(--bd)}\n"
    "@media print{.step{break-inside:avoid}}\n"
    "</style></head>\n";

}  // namespace

// Two digits keep names in step order when sorted, up to step 99.
std::string step_image_name(std::size_t number) {
    return "images/step-" + zero_padded(number, 2) + ".png";
}

std::string steps_html(std::string_view title, std::span<const ExportStep> steps,
                       std::string_view date, std::string_view lang, const StepsTexts& texts) {
    const std::string escaped_title = escape_html(title);
    std::string page = html_page_start(escaped_title, lang);
    page += kHtmlStyle;
    page += "<body><main><header><h1>" + escaped_title + "</h1><p>" +
            escape_html(subtitle(texts, date, steps.size())) + "</p></header>\n";

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ExportStep& step = steps[i];
        const std::string n = std::to_string(i + 1);
        const std::string image = step_image_name(i + 1);
        const std::string label = with_number(texts.step_label, i + 1);
        // A step without a description is headed by its label, such as "Step 3"; the label also
        // serves as the image's alternative text in either case.
        const std::string heading = is_blank(step.text) ? label : std::string(trimmed(step.text));
        page += "<section class=\"step\" id=\"step-" + n + "\"><div class=\"num\">" + n +
                "</div><div class=\"body\"><h2>" + escape_html(heading) +
                "</h2><p class=\"meta\">" + escape_html(meta_line(step)) + "</p><a href=\"" +
                image + "\"><img src=\"" + image + "\" width=\"" + std::to_string(step.width) +
                "\" height=\"" + std::to_string(step.height) + "\" alt=\"" + escape_html(label) +
                "\" loading=\"lazy\"></a></div></section>\n";
    }
    page += "</main></body></html>\n";
    return page;
}

std::string steps_markdown(std::string_view title, std::span<const ExportStep> steps,
                           std::string_view date, const StepsTexts& texts) {
    std::string page = "# " + escape_markdown(title) + "\n\n_" +
                       escape_markdown(subtitle(texts, date, steps.size())) + "_\n\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ExportStep& step = steps[i];
        const std::string n = std::to_string(i + 1);
        const std::string_view heading =
            is_blank(step.text) ? std::string_view(texts.step_label) : trimmed(step.text);
        page += "## " + n + ". " + with_number(escape_markdown(heading), i + 1) + "\n\n![" +
                with_number(texts.step_label, i + 1) + "](" + step_image_name(i + 1) + ")\n\n";
        // Without time, app and window title the line is left out, since empty sub tags would only
        // add a blank paragraph. The HTML guide writes its meta paragraph even when empty.
        if (const std::string meta = meta_line(step); !meta.empty()) {
            page += "<sub>" + escape_markdown(meta) + "</sub>\n\n";
        }
    }
    return page;
}

// A step with blank text still gets its line, "3. " with nothing after it, so that the numbers
// keep matching the image names. Nothing is escaped because the list is plain text.
std::string steps_text_list(std::span<const ExportStep> steps) {
    std::string list;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        list += std::to_string(i + 1) + ". ";
        list += trimmed(steps[i].text);
        list += "\n";
    }
    return list;
}

Result<std::vector<std::uint8_t>, ZipError> export_steps(
    std::string_view title, std::vector<ExportStep> steps, StepsFormat format,
    std::string_view date, std::string_view lang, const StepsTexts& texts, ZipTimestamp time) {
    std::string guide_name;
    std::string guide;
    // A format added to the enum needs its own case here, or the guide's name and text stay empty.
    switch (format) {
        case StepsFormat::Html:
            guide_name = "index.html";
            guide = steps_html(title, steps, date, lang, texts);
            break;
        case StepsFormat::Markdown:
            guide_name = "steps.md";
            guide = steps_markdown(title, steps, date, texts);
            break;
        case StepsFormat::Images:
            guide_name = "steps.txt";
            // The list takes nothing but the steps, so title, date, lang and texts have no effect
            // in this format.
            guide = steps_text_list(steps);
            break;
    }

    std::vector<ArchiveFile> files{text_file(guide_name, guide)};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The name is built from the same i + 1 as the links in the guide; skipping a step here
        // would break the link to it.
        files.push_back(owned_file(step_image_name(i + 1), steps[i].png));
    }
    return pack_archive(time, files);
}

}  // namespace mv_core::exports
