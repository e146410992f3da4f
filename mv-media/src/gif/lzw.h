#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mv_media::gif {

// The variable-length-code LZW stream of GIF image data: codes packed least
// significant bit first, starting with a clear code, growing from
// minimum_code_size + 1 to 12 bits and cleared when the table is full. Not
// yet split into sub-blocks.
std::vector<std::uint8_t> lzw_compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);

// The same, reusing one dictionary and one buffer between calls: the
// encoder keeps one for the whole recording.
class LzwCompressor {
public:
    LzwCompressor();
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size);
    // The stream, cut into GIF sub-blocks (a length byte, then up to 255
    // bytes), appended to `out`; the zero-length terminator is not.
    void append_sub_blocks(std::span<const std::uint8_t> indices, std::uint8_t minimum_code_size,
                           std::vector<std::uint8_t>& out);

private:
    // Writes the stream to stream_; its length.
    std::size_t encode(std::span<const std::uint8_t> indices, std::uint8_t minimum_code_size);
    void clear_table() noexcept;

    // An open-addressing hash of (prefix code, index) to code, each slot
    // the key above the code's 12 bits, 0 when empty (no entry has code 0).
    // At most 4096 entries in 16,384 slots: 64 KiB, which stays in the
    // nearest caches where a table of every pair (2 MiB) did not. A clear
    // empties only the slots it filled, listed in used_.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint16_t> used_;
    std::size_t used_count_ = 0;
    // The child of each code for index 255 (GIF's transparent index here),
    // 0 for none: found with one load from a small table.
    std::vector<std::uint16_t> frequent_;
    std::unique_ptr<std::uint8_t[]> stream_;
    std::size_t stream_capacity_ = 0;
};
}  // namespace mv_media::gif
