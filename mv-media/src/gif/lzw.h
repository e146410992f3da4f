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

// The same, reusing one dictionary between calls: the encoder keeps one for
// the whole recording.
class LzwCompressor {
public:
    LzwCompressor();
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);

private:
    void clear_table();

    // An open-addressing hash of (prefix code, index) to code, each slot
    // the key above the code's 12 bits, 0 when empty (no entry has code 0).
    // At most 4096 entries in 16,384 slots: 64 KiB, which stays in the
    // nearest caches where a table of every pair (2 MiB) did not.
    std::vector<std::uint32_t> slots_;
};
}  // namespace mv_media::gif
