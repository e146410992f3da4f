/*
 * Builds a whole PDF in one byte vector, noting each object's offset for the cross-reference table
 * at the end. Catalog, page tree and title take objects 1 to 3, and each page takes the next
 * three, so references can be written before their targets exist. The first page is encoded alone
 * to choose the worker count; the rest go through encode_pages, whose ordered, one-at-a-time
 * writes let the document grow without a lock of its own.
 */
#include "mv-core/src/pdf/pdf_writer.h"

#include <algorithm>
#include <charconv>

#include "mv-core/src/pdf/image_stream.h"
#include "mv-core/src/pdf/page_pipeline.h"
#include "mv-core/src/text/utf8.h"

namespace mv_core::pdf {
namespace {

// "%PDF-1.7", then a comment of four bytes above 127 marking the file as binary.
constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

void append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

std::string decimal(std::uint64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Values of more than ten digits are returned unshortened.
std::string zero_padded10(std::uint64_t value) {
    std::string text = decimal(value);
    if (text.size() < 10) text.insert(0, 10 - text.size(), '0');
    return text;
}

// A view, not a copy: valid only while `bytes` is alive and unchanged.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Integer arithmetic keeps the result exact and independent of the locale: 1921 pixels give 144075
// hundredths, hence "1440.75".
std::string points_text(std::uint32_t pixels) {
    // pixels × 0.75 is a multiple of 0.25: its hundredths are pixels × 75.
    const std::uint64_t hundredths = std::uint64_t{pixels} * 75;
    const std::uint64_t cents = hundredths % 100;
    return decimal(hundredths / 100) + "." + static_cast<char>('0' + cents / 10) +
           static_cast<char>('0' + cents % 10);
}

std::string title_hex(std::string_view title) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // The byte order mark that tells PDF readers the string is big-endian UTF-16.
    std::string hex = "FEFF";
    const auto unit = [&](std::uint32_t value) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(value >> shift) & 0xF];
    };
    while (!title.empty()) {
        const text::Utf8Char c = text::front_char(title);
        title.remove_prefix(c.length);
        // Code points above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, which becomes
        // D83D and DE00.
        if (c.code >= 0x10000) {
            const std::uint32_t v = c.code - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(c.code);
        }
    }
    return hex;
}

// Object numbers start at 1, so `number` must not be 0. The offset has to be taken before anything
// is appended, as it must point at the object's first digit.
void write_object(std::vector<std::uint8_t>& document, std::vector<std::uint64_t>& offsets,
                  std::uint64_t number, std::initializer_list<std::string_view> body) {
    if (offsets.size() < number) offsets.resize(number, 0);
    offsets[number - 1] = document.size();
    append(document, decimal(number) + " 0 obj\n");
    for (const std::string_view piece : body) append(document, piece);
    append(document, "\nendobj\n");
}

namespace {

// Page `i`'s three objects: the page, its drawing and its image.
void write_page(std::vector<std::uint8_t>& document, std::vector<std::uint64_t>& offsets,
                std::size_t i, const ImageStream& image) {
    const std::string width = points_text(image.width);
    const std::string height = points_text(image.height);
    const std::string name = "/Im" + decimal(i);
    // Page 0 owns objects 4, 5 and 6, page 1 owns 7, 8 and 9; the /Kids list in write_pdf uses the
    // same formula.
    write_object(document, offsets, 3 * i + 4,
                 {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                  "] /Contents " + decimal(3 * i + 5) + " 0 R /Resources << /XObject << " + name +
                  " " + decimal(3 * i + 6) + " 0 R >> >> >>"});
    // PDF draws an image into a unit square; this matrix stretches it to the full page, and q and
    // Q keep the change local.
    const std::string drawing = "q " + width + " 0 0 " + height + " 0 0 cm " + name + " Do Q";
    write_object(
        document, offsets, 3 * i + 5,
        {"<< /Length " + decimal(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream"});
    // /Length counts the compressed bytes alone, without the line break before endstream. They are
    // passed as a separate view, which avoids copying them into a temporary string.
    write_object(document, offsets, 3 * i + 6,
                 {"<< /Type /XObject /Subtype /Image /Width " + decimal(image.width) + " /Height " +
                      decimal(image.height) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                      "/Length " +
                      decimal(image.compressed.size()) + " >>\nstream\n",
                  as_text(image.compressed), "\nendstream"});
}

}  // namespace

Result<std::vector<std::uint8_t>> write_pdf(const PageSource& pages, std::string_view title) {
    return write_pdf(pages, title, default_page_workers());
}

Result<std::vector<std::uint8_t>> write_pdf(const PageSource& pages, std::string_view title,
                                            unsigned workers) {
    const std::size_t count = pages.page_count();
    if (count == 0) return Error::other("a PDF needs at least one page");

    std::vector<std::uint8_t> document;
    std::vector<std::uint64_t> offsets;
    append(document, kHeader);

    write_object(document, offsets, 1, {"<< /Type /Catalog /Pages 2 0 R >>"});
    std::string kids;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) kids += ' ';
        kids += decimal(3 * i + 4) + " 0 R";
    }
    write_object(document, offsets, 2,
                 {"<< /Type /Pages /Count " + decimal(count) + " /Kids [" + kids + "] >>"});
    write_object(document, offsets, 3,
                 {"<< /Title <" + title_hex(title) + "> /Producer (Mirvane) >>"});

    // The pixels live until compress_image returns and are then dropped, so only compressed data
    // waits for its turn to be written. This runs on several threads at once, so it must not touch
    // `document` or `offsets`.
    const auto encode = [&](std::size_t i) -> Result<ImageStream> {
        auto pixels = pages.page(i);
        if (!pixels) return std::move(pixels).error();
        return compress_image(pixels->view());
    };
    // The first page alone: its size stands for the others' when the
    // workers are counted, so that the pixels in flight stay within budget.
    unsigned parallel = 1;
    {
        auto first = encode(0);
        if (!first) return std::move(first).error();
        // Four bytes per decoded pixel: a 3840 × 2160 page takes 33,177,600 bytes, over the
        // budget, and leaves one worker.
        const std::uint64_t bytes = std::uint64_t{first->width} * first->height * 4;
        parallel = std::min(workers, workers_within_budget(bytes));
        write_page(document, offsets, 0, *first);
    }
    // encode_pages counts from 0, so its page 0 is the document's page 1, hence the + 1 in both
    // callbacks. With a single page there is nothing to do and it returns at once.
    auto written = encode_pages(
        count - 1, parallel, [&](std::size_t i) { return encode(i + 1); },
        [&](std::size_t i, ImageStream image) { write_page(document, offsets, i + 1, image); });
    if (!written) return std::move(written).error();

    const std::uint64_t xref = document.size();
    // One more than the objects, for the reserved entry 0 that heads the free list: two pages make
    // 9 objects and 10 entries.
    const std::string entries = decimal(offsets.size() + 1);
    append(document, "xref\n0 " + entries + "\n0000000000 65535 f \n");
    // Each entry must be exactly 20 bytes, which is why the offset is padded and a space precedes
    // the line break.
    for (const std::uint64_t offset : offsets)
        append(document, zero_padded10(offset) + " 00000 n \n");
    append(document, "trailer\n<< /Size " + entries + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                         decimal(xref) + "\n%%EOF\n");
    return document;
}

}  // namespace mv_core::pdf
