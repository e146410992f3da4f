#pragma once

// A gallery of stored captures in a ZIP archive: one document ("index.html"
// or "index.md") showing every capture with its heading, caption and
// recognised text, then the PNG files as images/001.png, images/002.png …

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/exports/zip_writer.h"

namespace mv_core::exports {

struct GalleryItem {
    std::vector<std::uint8_t> png;  // stored in the archive unchanged
    std::string local_time;
    std::string app;
    std::string title;  // the source window title
    std::string tags;
    std::optional<std::string> ocr_text;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Texts in the user-interface language.
struct GalleryTexts {
    std::string exported_label;  // "Exported"
    std::string count_text;      // "{n} captures"
    std::string text_label;      // "Recognised text"
};

enum class GalleryFormat : std::uint8_t { Markdown, Html };

// The archive of the gallery. Each item's png is released as soon as it is
// in the archive, so the caller's files and the archive are not both held
// whole. The first refused entry ends the export.
Result<std::vector<std::uint8_t>, ZipError> export_gallery(
    std::string_view title, std::vector<GalleryItem> items, GalleryFormat format,
    std::string_view date, std::string_view lang, const GalleryTexts& texts, ZipTimestamp time);

// The documents; `date` is the export's local time as the caller writes it,
// `lang` the user-interface language code for the html element.
std::string gallery_html(std::string_view title, std::span<const GalleryItem> items,
                         std::string_view date, std::string_view lang, const GalleryTexts& texts);
std::string gallery_markdown(std::string_view title, std::span<const GalleryItem> items,
                             std::string_view date, const GalleryTexts& texts);

// "local time · W × H · app · #tags", the last two only when present.
std::string gallery_caption(const GalleryItem& item);

// "images/007.png" for item 7 (counted from 1).
std::string gallery_image_name(std::size_t number);

}  // namespace mv_core::exports
