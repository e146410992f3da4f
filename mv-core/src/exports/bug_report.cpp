/*
 * Turns a set of screenshots into a bug-report archive. export_bug_report drives the rest: it
 * names the image files, picks a title, builds the Markdown, OCR and JSON texts from the same
 * screenshots, and hands everything to pack_archive. The naming must come first, because all three
 * texts quote the file names. The helpers above it shape single pieces, such as lines, table rows
 * and cells.
 */
#include "mv-core/src/exports/bug_report.h"

#include <algorithm>

#include "mv-core/src/exports/archive.h"
#include "mv-core/src/exports/escape.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/json/writer.h"
#include "mv-core/src/text/utf8.h"

namespace mv_core::exports {
namespace {

constexpr std::size_t kTitleChars = 80;

// The lines of `text`: split at line feeds, a carriage return before one
// dropped, no empty line after a final line feed.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The lines are views into text, which must outlive them. "a\r\nb\n" gives "a" and "b", while
    // a lone "\n" gives one empty line.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last piece has no line feed after it, so a carriage return at its end stays.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string join(std::span<const std::string> parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

// Text of white space alone counts as none for the report and ocr.txt, while the metadata still
// records it.
bool has_text(const BugReportScreenshot& shot) { return shot.text && !is_blank(*shot.text); }

// The value goes in as it is, so callers pass it through markdown_cell; a bare "|" or line break
// would split the row.
std::string table_row(std::string_view label, std::string_view value) {
    std::string row = "| ";
    row += label;
    row += " | ";
    row += value;
    row += " |\n";
    return row;
}

json::OrderedTree string_array(std::span<const std::string> texts) {
    json::OrderedTree array = json::OrderedTree::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

}  // namespace

void name_screenshot_files(std::span<BugReportScreenshot> screenshots) {
    if (screenshots.size() <= 1) {
        for (BugReportScreenshot& shot : screenshots) shot.file = "screenshot.png";
        return;
    }
    for (std::size_t i = 0; i < screenshots.size(); ++i) {
        // Numbers start at 1 and simply grow past two digits: the hundredth file is
        // "screenshots/100.png".
        screenshots[i].file = "screenshots/" + zero_padded(i + 1, 2) + ".png";
    }
}

std::string truncate_title(std::string_view text) {
    std::size_t bytes = 0;
    std::size_t chars = 0;
    std::size_t cut = 0;  // the byte length of the first kTitleChars - 1 characters
    while (bytes < text.size()) {
        // The cut is noted once 79 characters are behind, but used only if an 81st turns up. So 80
        // characters come back whole and 81 become 79 plus the ellipsis. Stepping by whole
        // characters keeps the cut from splitting a UTF-8 sequence.
        if (chars == kTitleChars - 1) cut = bytes;
        bytes += text::front_char(text.substr(bytes)).length;
        if (++chars > kTitleChars) return std::string(text.substr(0, cut)) + "\u2026";
    }
    return std::string(text);
}

std::string bug_report_title(std::span<const BugReportScreenshot> screenshots,
                             const BugReportLabels& labels) {
    for (const BugReportScreenshot& shot : screenshots) {
        // Only the first code of each screenshot is looked for. If no single line holds it, the
        // search moves on to the next screenshot before falling back to window titles.
        if (shot.codes.empty() || !shot.text) continue;
        for (const std::string_view line : split_lines(*shot.text)) {
            if (line.find(shot.codes.front()) != std::string_view::npos) {
                return truncate_title(trimmed(line));
            }
        }
    }
    for (const BugReportScreenshot& shot : screenshots) {
        if (!is_blank(shot.window_title)) return truncate_title(trimmed(shot.window_title));
    }
    return labels[kReportTitle];
}

std::string markdown_cell(std::string_view value) {
    // Escaping comes before trimming so that line breaks at the ends, now spaces, are trimmed too.
    // The named string must stay alive because cell is a view into it.
    const std::string escaped = escape_markdown(value);
    const std::string_view cell = trimmed(escaped);
    return cell.empty() ? "\u2014" : std::string(cell);
}

// Labels, file names and capture times are inserted as they are; the title, the app names and the
// table values are escaped.
std::string bug_report_markdown(std::span<const BugReportScreenshot> screenshots,
                                const BugReportEnvironment& environment,
                                const BugReportLabels& labels, std::string_view title) {
    const auto& l = labels;
    std::string md = "# " + l[kReportTitle] + " \u2014 " + escape_markdown(title) + "\n\n";
    md += "## " + l[kReportSummary] + "\n\n" + l[kReportPlaceholder] + "\n\n";

    // Markdown tables need a header row, so an empty one is written above the separator.
    md += "## " + l[kReportEnvironment] + "\n\n| | |\n|---|---|\n";
    md += table_row(l[kReportTime], markdown_cell(environment.created_at));
    md += table_row(l[kReportOs], markdown_cell(environment.os));
    md += table_row(l[kReportVersion], "Mirvane " + markdown_cell(environment.app_version));
    md += table_row(l[kReportDisplays], markdown_cell(join(environment.displays, ", ")));
    // The first screenshot alone stands for the app and window in the table; each one's own app
    // appears in its section below.
    if (!screenshots.empty()) {
        md += table_row(l[kReportApp], markdown_cell(screenshots.front().app));
        md += table_row(l[kReportWindow], markdown_cell(screenshots.front().window_title));
    }
    // Codes keep the order in which they first appear: screenshots with E1, E2 and E2, E3 give
    // "E1, E2, E3".
    std::vector<std::string> codes;
    for (const BugReportScreenshot& shot : screenshots) {
        for (const std::string& code : shot.codes) {
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
    }
    if (!codes.empty()) md += table_row(l[kReportCodes], markdown_cell(join(codes, ", ")));

    md += "\n## " + l[kReportSteps] + "\n\n";
    // This also covers a report without screenshots, which still gets one step to fill in.
    if (screenshots.size() <= 1) {
        md += "1. " + l[kReportStepsPlaceholder] + "\n";
    } else {
        for (std::size_t i = 0; i < screenshots.size(); ++i) {
            // The step number equals the number of the screenshot's section further down, so the
            // two can be matched.
            md += std::to_string(i + 1) + ". " + l[kReportStepsPlaceholder] + " (" +
                  screenshots[i].captured_at + ")\n";
        }
    }
    md += "\n## " + l[kReportExpected] + "\n\n" + l[kReportPlaceholder] + "\n\n## " +
          l[kReportActual] + "\n\n" + l[kReportPlaceholder] + "\n\n";

    md += "## " + l[kReportScreenshots] + "\n\n";
    for (std::size_t i = 0; i < screenshots.size(); ++i) {
        const BugReportScreenshot& shot = screenshots[i];
        md += "### " + std::to_string(i + 1) + ". " + shot.captured_at + "\n\n";
        // The link is relative to report.md and works only while the archive entry carries the
        // same name.
        md += "![" + shot.file + "](" + shot.file + ")\n\n";
        md += "- " + l[kReportSize] + ": " + std::to_string(shot.width) + " \u00D7 " +
              std::to_string(shot.height) + " \u00B7 " + l[kReportApp] + ": " +
              (shot.app.empty() ? std::string("\u2014") : escape_markdown(shot.app)) + "\n";
        if (has_text(shot)) {
            // The blank line after the summary ends the HTML block, so that the fence is read as
            // Markdown. Inside the fence the text is literal, hence fence_safe and not
            // escape_markdown.
            md += "\n<details><summary>" + l[kReportText] + "</summary>\n\n```text\n" +
                  fence_safe(*shot.text) + "\n```\n\n</details>\n";
        }
        md += "\n";
    }
    return md;
}

std::string bug_report_ocr_text(std::span<const BugReportScreenshot> screenshots) {
    std::string ocr;
    for (const BugReportScreenshot& shot : screenshots) {
        if (!has_text(shot)) continue;
        if (!ocr.empty()) ocr += "\n";
        // The choice goes by the number of screenshots, not of texts: with two screenshots and one
        // text, the heading still tells which image it came from.
        if (screenshots.size() <= 1) {
            ocr += *shot.text + "\n";
        } else {
            ocr += "== " + shot.file + " ==\n" + *shot.text + "\n";
        }
    }
    return ocr;
}

std::string bug_report_metadata(std::span<const BugReportScreenshot> screenshots,
                                const BugReportEnvironment& environment, std::string_view title) {
    json::OrderedTree shots = json::OrderedTree::array();
    for (const BugReportScreenshot& shot : screenshots) {
        json::OrderedTree entry = json::OrderedTree::object();
        entry["file"] = shot.file;
        entry["width"] = shot.width;
        entry["height"] = shot.height;
        entry["capturedAt"] = shot.captured_at;
        entry["source"] = shot.source;
        entry["app"] = shot.app;
        entry["windowTitle"] = shot.window_title;
        // A null means no text was recorded, which stays distinct from a recorded empty string.
        entry["text"] = shot.text ? json::OrderedTree(*shot.text) : json::OrderedTree(nullptr);
        entry["codes"] = string_array(shot.codes);
        shots.push_back(std::move(entry));
    }
    json::OrderedTree env = json::OrderedTree::object();
    env["appVersion"] = environment.app_version;
    env["os"] = environment.os;
    env["displays"] = string_array(environment.displays);

    json::OrderedTree root = json::OrderedTree::object();
    root["format"] = "mirvane-bug-report/1";
    root["title"] = std::string(title);
    root["environment"] = std::move(env);
    root["createdAt"] = environment.created_at;
    root["screenshots"] = std::move(shots);
    return json::write_pretty(root);
}

// The screenshots are taken by value because their names are set and their image buffers emptied
// on the way.
Result<std::vector<std::uint8_t>, ZipError> export_bug_report(
    std::vector<BugReportScreenshot> screenshots, const BugReportEnvironment& environment,
    const BugReportLabels& labels, ZipTimestamp time) {
    name_screenshot_files(screenshots);
    const std::string title = bug_report_title(screenshots, labels);
    const std::string report = bug_report_markdown(screenshots, environment, labels, title);
    const std::string ocr = bug_report_ocr_text(screenshots);
    const std::string metadata = bug_report_metadata(screenshots, environment, title);

    // These entries hold views and pointers, so the three strings and the screenshots vector must
    // stay in place and unchanged until pack_archive returns.
    std::vector<ArchiveFile> files{text_file("report.md", report)};
    for (BugReportScreenshot& shot : screenshots) files.push_back(owned_file(shot.file, shot.png));
    if (!ocr.empty()) files.push_back(text_file("ocr.txt", ocr));
    files.push_back(text_file("metadata.json", metadata));
    return pack_archive(time, files);
}

}  // namespace mv_core::exports
