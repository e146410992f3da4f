#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mv_core::image::png {

inline constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Appends PNG chunks (length, type, data, CRC) to a byte buffer.
class ChunkWriter {
public:
    explicit ChunkWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void signature();
    // IHDR for 8-bit red-green-blue without interlacing.
    void header(std::uint32_t width, std::uint32_t height);
    // sRGB with the perceptual rendering intent.
    void srgb();
    // The zlib stream, given in consecutive pieces, in IDAT chunks none
    // longer than the format allows.
    void image_data(std::span<const std::span<const std::uint8_t>> pieces);
    void end();

    void chunk(const char (&type)[5], std::span<const std::uint8_t> data);

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace mv_core::image::png
