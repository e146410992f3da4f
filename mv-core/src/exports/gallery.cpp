/*
 * Turns a list of captures into one document, HTML or Markdown, and packs it with the PNG files
 * into an archive. export_gallery picks the format, has gallery_html or gallery_markdown build the
 * whole document text first, then lists the images behind it for pack_archive. The documents and
 * the archive both take image names from gallery_image_name with the same number, position plus
 * one, and this is what makes the links resolve after unpacking. gallery_caption returns plain
 * text, and each document escapes it for its own syntax.
 */
#include "mv-core/src/exports/gallery.h"

#include "mv-core/src/exports/archive.h"
#include "mv-core/src/exports/escape.h"
#include "mv-core/src/locale/locale.h"

namespace mv_core::exports {
namespace {

// With the template "{n} captures" and a count of 12 this gives "12 captures".
std::string count_text(const GalleryTexts& texts, std::size_t count) {
    return locale::replace_all(texts.count_text, "{n}", std::to_string(count));
}

// The head of the page: no scripts and nothing from outside, only the
// page's own images; light or dark colours as the browser prefers.
constexpr std::string_view kHtmlStyle =
    "<style>\n"
    ":root{color-scheme:light dark;--bg:#fafafa;--fg:#18181b;--mut:#71717a;--card:#fff;--bd:#"
    "e4e4e7}\n"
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
    "details{margin-top:10px} "
    "pre{white-space:pre-wrap;background:var(--bg);padding:10px;border-radius:8px;font-size:"
    "13px}\n"
    "</style></head>\n";

}  // namespace

// Padding to three digits keeps a file list sorted by name in gallery order up to image 999.
std::string gallery_image_name(std::size_t number) {
    return "images/" + zero_padded(number, 3) + ".png";
}

// The result is unescaped, so whoever puts it in a document must escape it. One "#" stands before
// the whole tag text: tags of " work, urgent " end the caption with "#work, urgent".
std::string gallery_caption(const GalleryItem& item) {
    std::string caption = item.local_time;
    caption += " \u00B7 " + std::to_string(item.width) + " \u00D7 " + std::to_string(item.height);
    if (!item.app.empty()) caption += " \u00B7 " + item.app;
    if (!is_blank(item.tags)) {
        caption += " \u00B7 #";
        caption += trimmed(item.tags);
    }
    return caption;
}

std::string gallery_html(std::string_view title, std::span<const GalleryItem> items,
                         std::string_view date, std::string_view lang, const GalleryTexts& texts) {
    // Escaped before html_page_start gets it, and used again for the h1.
    const std::string escaped_title = escape_html(title);
    std::string page = html_page_start(escaped_title, lang);
    // The style block also closes the head, so it has to come directly before the body.
    page += kHtmlStyle;
    page += "<body><main><header><h1>" + escaped_title + "</h1><p>" +
            escape_html(texts.exported_label) + " " + escape_html(date) + " \u00B7 " +
            escape_html(count_text(texts, items.size())) + "</p></header>\n";

    for (std::size_t i = 0; i < items.size(); ++i) {
        const GalleryItem& item = items[i];
        const std::string n = std::to_string(i + 1);
        const std::string image = gallery_image_name(i + 1);
        page += "<figure id=\"s" + n + "\"><h2>" + n;
        if (!is_blank(item.title)) page += " \u2014 " + escape_html(trimmed(item.title));
        // width and height give the browser the image's proportions before the lazy load, so the
        // page does not jump while scrolling.
        page += "</h2><a href=\"" + image + "\"><img src=\"" + image + "\" width=\"" +
                std::to_string(item.width) + "\" height=\"" + std::to_string(item.height) +
                "\" alt=\"" + n + "\" loading=\"lazy\"></a><figcaption>" +
                escape_html(gallery_caption(item)) + "</figcaption>";
        // Absent and blank text are treated alike; otherwise a capture without text would show an
        // empty fold-out.
        if (item.ocr_text && !is_blank(*item.ocr_text)) {
            page += "<details><summary>" + escape_html(texts.text_label) + "</summary><pre>" +
                    escape_html(*item.ocr_text) + "</pre></details>";
        }
        page += "</figure>\n";
    }
    page += "</main></body></html>\n";
    return page;
}

std::string gallery_markdown(std::string_view title, std::span<const GalleryItem> items,
                             std::string_view date, const GalleryTexts& texts) {
    std::string page = "# " + escape_markdown(title) + "\n\n" + texts.exported_label + " ";
    // Appended in a statement of its own because C++20 has no operator+ for a std::string and a
    // std::string_view.
    page += date;
    page += " \u00B7 " + count_text(texts, items.size()) + "\n\n";

    for (std::size_t i = 0; i < items.size(); ++i) {
        const GalleryItem& item = items[i];
        const std::string n = std::to_string(i + 1);
        // Capture 3 titled "Report" gets the heading "3. Report", one with a blank title just "3".
        std::string heading = n;
        if (!is_blank(item.title)) heading += ". " + escape_markdown(trimmed(item.title));
        page += "## " + heading + "\n\n![" + n + "](" + gallery_image_name(i + 1) + ")\n\n_" +
                escape_markdown(gallery_caption(item)) + "_\n\n";
        if (item.ocr_text && !is_blank(*item.ocr_text)) {
            // The blank lines around the fence end the HTML block, so that the Markdown inside
            // details is still rendered. The text passes through fence_safe because a line of
            // backticks in it would otherwise end the fence.
            page += "<details><summary>" + texts.text_label + "</summary>\n\n```text\n" +
                    fence_safe(*item.ocr_text) + "\n```\n\n</details>\n\n";
        }
    }
    return page;
}

Result<std::vector<std::uint8_t>, ZipError> export_gallery(
    std::string_view title, std::vector<GalleryItem> items, GalleryFormat format,
    std::string_view date, std::string_view lang, const GalleryTexts& texts, ZipTimestamp time) {
    const bool html = format == GalleryFormat::Html;
    const std::string document_name = html ? "index.html" : "index.md";
    // lang goes only into the HTML page; the Markdown document has no place for it.
    const std::string document = html ? gallery_html(title, items, date, lang, texts)
                                      : gallery_markdown(title, items, date, texts);

    std::vector<ArchiveFile> files{text_file(document_name, document)};
    for (std::size_t i = 0; i < items.size(); ++i) {
        files.push_back(owned_file(gallery_image_name(i + 1), items[i].png));
    }
    return pack_archive(time, files);
}

}  // namespace mv_core::exports
