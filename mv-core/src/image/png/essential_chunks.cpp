/*
 * Copies a PNG with just the chunks needed to decode its pixels, and works out from sizes alone
 * whether its image data could fill the image. One pass over the chunks builds the copy, notes
 * where each IDAT's data lies in it and remembers the first critical chunk it had to drop. CRCs
 * are copied along unchecked. The size functions are independent of that pass and use only the
 * numbers passed in.
 */
#include "mv-core/src/image/png/essential_chunks.h"

#include <cstring>

#include "mv-core/src/image/png/chunks.h"

namespace mv_core::image::png {
namespace {

// A deflate match gives at most 258 bytes and takes at least two bits, so one input byte yields at
// most 4 × 258 bytes.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kSlackBytes = 1024;  // zlib header, block headers, rounding
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t read_u32(const std::uint8_t* p) {
    // Widened before shifting: a top byte of 0x80 or more would overflow a signed int.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool essential(const std::uint8_t* type) {
    for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}) {
        if (std::memcmp(type, kept, 4) == 0) return true;
    }
    return false;
}

bool ancillary(const std::uint8_t* type) { return !is_critical(type); }

std::uint64_t packed_row_bytes(std::uint64_t pixels, std::uint64_t channels,
                               std::uint8_t bit_depth) {
    // Rounds up to whole bytes: 10 one-bit grey pixels take (10 + 7) / 8 = 2. The filter byte is
    // not included.
    return (pixels * channels * bit_depth + 7) / 8;
}

}  // namespace

// The spans point into `bytes`, so they last only while that buffer stays unchanged.
std::vector<std::span<const std::uint8_t>> EssentialChunks::image_data() const {
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(image_data_places.size());
    for (const Place& place : image_data_places) {
        pieces.emplace_back(bytes.data() + place.offset, place.length);
    }
    return pieces;
}

EssentialChunks essential_chunks(std::span<const std::uint8_t> png) {
    EssentialChunks out;
    out.bytes.reserve(png.size());
    std::size_t at = 0;
    if (png.size() < sizeof kSignature ||
        std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
        // Without the signature there are no chunks to walk: the input is passed on whole, with no
        // image data recorded.
        out.bytes.assign(png.begin(), png.end());
        return out;
    }
    out.bytes.insert(out.bytes.end(), png.begin(), png.begin() + sizeof kSignature);
    at = sizeof kSignature;
    // 12 bytes are the length, type and CRC around the data. `at` never passes the end, so the
    // subtraction cannot wrap.
    while (png.size() - at >= 12) {
        const std::uint32_t length = read_u32(png.data() + at);
        const std::uint8_t* type = png.data() + at + 4;
        if (length > kMaxChunkLength || length > png.size() - at - 12) {
            // Nothing after a cut chunk can be found; a cut ancillary chunk
            // would only make the decoder size a buffer by its length.
            if (ancillary(type)) return out;
            // A cut critical chunk is copied as it stands after the loop, but does not count as
            // image data.
            break;
        }
        const std::size_t whole = std::size_t{length} + 12;
        if (!essential(type) && is_critical(type) && out.unknown_critical.empty()) {
            out.unknown_critical.assign(reinterpret_cast<const char*>(type), 4);
        }
        if (essential(type)) {
            if (std::memcmp(type, "IDAT", 4) == 0) {
                out.image_data_bytes += length;
                // Taken before the chunk is appended, so size() is where it will start; 8 skips
                // length and type. An IDAT right after signature and IHDR starts at 33, its data
                // at 41.
                out.image_data_places.push_back({out.bytes.size() + 8, length});
            }
            out.bytes.insert(out.bytes.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                             png.begin() + static_cast<std::ptrdiff_t>(at + whole));
        }
        at += whole;
        // Whatever follows IEND is dropped.
        if (std::memcmp(type, "IEND", 4) == 0) return out;
    }
    out.bytes.insert(out.bytes.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

// Bit 0x20 makes an ASCII letter lower case: 'I' (0x49) is critical, 's' (0x73) is not.
bool is_critical(const std::uint8_t* type) { return (type[0] & 0x20) == 0; }

Error unknown_critical_chunk(const std::string& type) {
    std::string name;
    for (const char c : type) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += c;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            // Made unsigned first, since a negative char would index outside kHex. A line feed
            // becomes \x0A.
            const auto byte = static_cast<unsigned char>(c);
            name += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return Error::decode("unknown critical chunk " + name);
}

// An upper bound only: false rules the image out, true does not prove the data is enough. 100
// bytes can fill at most 104,224.
bool image_data_can_fill(std::uint64_t image_data_bytes, std::uint64_t scanline_bytes) {
    return image_data_bytes * kDeflateMaxRatio + kSlackBytes >= scanline_bytes;
}

std::uint64_t scanline_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                             std::uint8_t colour_type, Interlace interlace) {
    std::uint64_t channels = 1;
    switch (colour_type) {
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            channels = 1;
            break;  // grey and palette
    }
    if (interlace == Interlace::None) {
        return std::uint64_t{height} * (1 + packed_row_bytes(width, channels, bit_depth));
    }
    // Each pass: first column and row, then the steps between them.
    constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& [x0, y0, dx, dy] : kPasses) {
        // Rounds up, and tests the start first so the unsigned subtraction cannot wrap: width 5
        // gives the second pass (5 - 4 + 7) / 8 = 1 column, width 4 none.
        const std::uint64_t columns = width > x0 ? (std::uint64_t{width} - x0 + dx - 1) / dx : 0;
        const std::uint64_t rows = height > y0 ? (std::uint64_t{height} - y0 + dy - 1) / dy : 0;
        // An empty pass has no rows at all; without this, zero columns would still count a filter
        // byte per row.
        if (columns == 0 || rows == 0) continue;
        total += rows * (1 + packed_row_bytes(columns, channels, bit_depth));
    }
    return total;
}

}  // namespace mv_core::image::png
