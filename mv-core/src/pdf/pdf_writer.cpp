#include "mv-core/src/pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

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

std::string zero_padded10(std::uint64_t value) {
    std::string text = decimal(value);
    if (text.size() < 10) text.insert(0, 10 - text.size(), '0');
    return text;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Red, green and blue of every pixel (bytes 2, 1 and 0), rows top to
// bottom, unpadded; the fourth byte is dropped, nothing is blended.
std::vector<std::uint8_t> rgb_samples(const image::ImageView& view) {
    std::vector<std::uint8_t> samples;
    samples.reserve(std::size_t{view.width()} * view.height() * 3);
    for (std::uint32_t y = 0; y < view.height(); ++y) {
        const auto row = view.row(y);
        for (std::size_t x = 0; x < row.size(); x += image::kBytesPerPixel) {
            samples.push_back(row[x + 2]);
            samples.push_back(row[x + 1]);
            samples.push_back(row[x]);
        }
    }
    return samples;
}

// One zlib stream at the fastest level (header 78 01).
Result<std::vector<std::uint8_t>> compress_fast(const std::vector<std::uint8_t>& data) {
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return Error::other("pdf: compression failed to start");
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.next_out = out.data();
    // zlib counts in 32 bits: hand over input and room in pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    std::size_t in_left = data.size();
    std::size_t out_left = out.size();
    int status = Z_OK;
    while (true) {
        if (stream.avail_in == 0 && in_left > 0) {
            stream.avail_in = static_cast<uInt>(std::min(in_left, kPiece));
            in_left -= stream.avail_in;
        }
        if (stream.avail_out == 0 && out_left > 0) {
            stream.avail_out = static_cast<uInt>(std::min(out_left, kPiece));
            out_left -= stream.avail_out;
        }
        status = deflate(&stream, in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END || status == Z_STREAM_ERROR) break;
        if (stream.avail_out == 0 && out_left == 0) break;
    }
    const auto written = static_cast<std::size_t>(stream.next_out - out.data());
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return Error::other("pdf: compression failed");
    out.resize(written);
    return out;
}

}  // namespace

std::string points_text(std::uint32_t pixels) {
    // pixels × 0.75 is a multiple of 0.25: its hundredths are pixels × 75.
    const std::uint64_t hundredths = std::uint64_t{pixels} * 75;
    const std::uint64_t cents = hundredths % 100;
    return decimal(hundredths / 100) + "." + static_cast<char>('0' + cents / 10) +
           static_cast<char>('0' + cents % 10);
}

std::string title_hex(std::string_view title) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex = "FEFF";
    const auto unit = [&](std::uint32_t value) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(value >> shift) & 0xF];
    };
    while (!title.empty()) {
        const text::Utf8Char c = text::front_char(title);
        title.remove_prefix(c.length);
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

void write_object(std::vector<std::uint8_t>& document, std::vector<std::uint64_t>& offsets,
                  std::uint64_t number, std::initializer_list<std::string_view> body) {
    if (offsets.size() < number) offsets.resize(number, 0);
    offsets[number - 1] = document.size();
    append(document, decimal(number) + " 0 obj\n");
    for (const std::string_view piece : body) append(document, piece);
    append(document, "\nendobj\n");
}

Result<std::vector<std::uint8_t>> write_pdf(PageSource& pages, std::string_view title) {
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

    for (std::size_t i = 0; i < count; ++i) {
        auto view = pages.page(i);
        if (!view) return std::move(view).error();
        const std::string width = points_text(view->width());
        const std::string height = points_text(view->height());
        const std::string name = "/Im" + decimal(i);

        write_object(document, offsets, 3 * i + 4,
                     {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                      "] /Contents " + decimal(3 * i + 5) + " 0 R /Resources << /XObject << " +
                      name + " " + decimal(3 * i + 6) + " 0 R >> >> >>"});
        const std::string drawing = "q " + width + " 0 0 " + height + " 0 0 cm " + name + " Do Q";
        write_object(
            document, offsets, 3 * i + 5,
            {"<< /Length " + decimal(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream"});

        // The samples go as soon as they are compressed.
        auto compressed = compress_fast(rgb_samples(*view));
        if (!compressed) return std::move(compressed).error();
        write_object(document, offsets, 3 * i + 6,
                     {"<< /Type /XObject /Subtype /Image /Width " + decimal(view->width()) +
                          " /Height " + decimal(view->height()) +
                          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                          "/Length " +
                          decimal(compressed->size()) + " >>\nstream\n",
                      as_text(*compressed), "\nendstream"});
    }

    const std::uint64_t xref = document.size();
    const std::string entries = decimal(offsets.size() + 1);
    append(document, "xref\n0 " + entries + "\n0000000000 65535 f \n");
    for (const std::uint64_t offset : offsets)
        append(document, zero_padded10(offset) + " 00000 n \n");
    append(document, "trailer\n<< /Size " + entries + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                         decimal(xref) + "\n%%EOF\n");
    return document;
}

}  // namespace mv_core::pdf
