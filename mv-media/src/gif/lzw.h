#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mv_media::gif {

// The variable-length-code LZW stream of GIF image data: codes packed least
// significant bit first, starting with a clear code, growing from
// minimum_code_size + 1 to 12 bits and cleared when the table is full. Not
// yet split into sub-blocks.
std::vector<std::uint8_t> lzw_compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);

// The same, reusing one code table between calls: the encoder keeps one for
// the whole recording, so no frame pays for a fresh 2 MiB table.
class LzwCompressor {
public:
    LzwCompressor();
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);

private:
    void clear_table();

    // table_[prefix code × 256 + index]: the code of that string, or 0 (no
    // code below the first free one is ever an entry).
    std::vector<std::uint16_t> table_;
    std::vector<std::uint32_t> used_;  // slots set since the last clear
};

}  // namespace mv_media::gif
