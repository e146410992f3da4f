#pragma once

// PDF 1.7 documents of raster images: one page per image, 0.75 point per
// pixel (96 pixels per inch), the image filling the page, a title in the
// information dictionary and nothing else. Built in memory; the caller
// writes the bytes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/pdf/page_source.h"

namespace mv_core::pdf {

// The document of `pages` in order, titled `title` (UTF-8). The pages are
// decoded and compressed on up to `workers` threads (by default one per
// processor, at most eight; fewer for large pages, so that the decoded
// pixels in flight stay within kPixelBudgetBytes), each page's pixels
// dropped once compressed and only a page ahead of the workers, so memory
// stays bounded whatever the page count; the bytes are the same for any
// number of workers. Other("a PDF needs at least one page") when the source has none;
// a failing page ends the document with the error of the first one.
Result<std::vector<std::uint8_t>> write_pdf(const PageSource& pages, std::string_view title);
Result<std::vector<std::uint8_t>> write_pdf(const PageSource& pages, std::string_view title,
                                            unsigned workers);

// Appends object `number` (from 1) as "{number} 0 obj\n", the body pieces
// and "\nendobj\n", recording where it starts in `offsets` (entry number − 1,
// with zero entries added up to it).
void write_object(std::vector<std::uint8_t>& document, std::vector<std::uint64_t>& offsets,
                  std::uint64_t number, std::initializer_list<std::string_view> body);

// The title as the inside of a hexadecimal string: "FEFF" and each UTF-16
// code unit as four upper-case digits.
std::string title_hex(std::string_view title);

// pixels × 0.75 with exactly two decimals ("1440.00", "0.75"), the same in
// every locale.
std::string points_text(std::uint32_t pixels);

}  // namespace mv_core::pdf
