#include "mv-core/src/image/png/essential_chunks.h"

#include <cstring>

#include "mv-core/src/image/png/chunks.h"

namespace mv_core::image::png {
namespace {

constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kSlackBytes = 1024;  // zlib header, block headers, rounding
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool essential(const std::uint8_t* type) {
    for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}) {
        if (std::memcmp(type, kept, 4) == 0) return true;
    }
    return false;
}

}  // namespace

EssentialChunks essential_chunks(std::span<const std::uint8_t> png) {
    EssentialChunks out;
    out.bytes.reserve(png.size());
    std::size_t at = 0;
    if (png.size() < sizeof kSignature ||
        std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
        out.bytes.assign(png.begin(), png.end());
        return out;
    }
    out.bytes.insert(out.bytes.end(), png.begin(), png.begin() + sizeof kSignature);
    at = sizeof kSignature;
    while (png.size() - at >= 12) {
        const std::uint32_t length = read_u32(png.data() + at);
        if (length > kMaxChunkLength || length > png.size() - at - 12) break;
        const std::uint8_t* type = png.data() + at + 4;
        const std::size_t whole = std::size_t{length} + 12;
        if (essential(type)) {
            out.bytes.insert(out.bytes.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                             png.begin() + static_cast<std::ptrdiff_t>(at + whole));
            if (std::memcmp(type, "IDAT", 4) == 0) out.image_data_bytes += length;
        }
        at += whole;
        if (std::memcmp(type, "IEND", 4) == 0) return out;
    }
    out.bytes.insert(out.bytes.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

bool image_data_can_fill(std::uint64_t image_data_bytes, std::uint64_t scanline_bytes) {
    return image_data_bytes * kDeflateMaxRatio + kSlackBytes >= scanline_bytes;
}

std::uint64_t scanline_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                             std::uint8_t colour_type) {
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
    const std::uint64_t row_bits = std::uint64_t{width} * channels * bit_depth;
    return std::uint64_t{height} * (1 + (row_bits + 7) / 8);
}

}  // namespace mv_core::image::png
