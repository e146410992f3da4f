#include "mv-media/src/gif/lzw.h"

#include <algorithm>

namespace mv_media::gif {
namespace {

constexpr std::uint32_t kMaxCodes = 4096;
constexpr std::uint32_t kMaxWidth = 12;
constexpr std::uint32_t kSlotBits = 14;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kCodeMask = 0xFFF;

// prefix × 256 + index, 20 bits.
std::uint32_t slot_of(std::uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }

// Packs codes least significant bit first, emitting each byte once full.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(std::uint32_t code, std::uint32_t width) {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    void flush() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_));
        bits_ = 0;
        count_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace

LzwCompressor::LzwCompressor() : slots_(std::size_t{1} << kSlotBits, 0) {}

void LzwCompressor::clear_table() { std::fill(slots_.begin(), slots_.end(), 0); }

std::vector<std::uint8_t> LzwCompressor::compress(std::span<const std::uint8_t> indices,
                                                  std::uint8_t minimum_code_size) {
    const std::uint32_t clear_code = 1u << minimum_code_size;
    const std::uint32_t end_code = clear_code + 1;
    const std::uint32_t first_free = clear_code + 2;
    const std::uint32_t first_width = minimum_code_size + 1u;

    std::vector<std::uint8_t> out;
    out.reserve(indices.size() / 2 + 16);
    BitWriter writer(out);
    clear_table();
    std::uint32_t width = first_width;
    std::uint32_t next_free = first_free;
    writer.put(clear_code, width);
    if (indices.empty()) {
        writer.put(end_code, width);
        writer.flush();
        return out;
    }

    std::uint32_t prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint8_t index = indices[i];
        const std::uint32_t key = prefix << 8 | index;
        std::uint32_t slot = slot_of(key);
        std::uint32_t entry;
        while ((entry = slots_[slot]) != 0 && entry >> 12 != key) slot = (slot + 1) & kSlotMask;
        if (entry != 0) {
            prefix = entry & kCodeMask;
            continue;
        }
        writer.put(prefix, width);
        if (next_free < kMaxCodes) {
            slots_[slot] = key << 12 | next_free;
            if (next_free == (1u << width) && width < kMaxWidth) ++width;
            ++next_free;
        } else {
            writer.put(clear_code, width);
            clear_table();
            next_free = first_free;
            width = first_width;
        }
        prefix = index;
    }
    writer.put(prefix, width);
    const bool grows = next_free == (1u << width) && width < kMaxWidth;
    writer.put(end_code, grows ? width + 1 : width);
    writer.flush();
    return out;
}

std::vector<std::uint8_t> lzw_compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size) {
    return LzwCompressor().compress(indices, minimum_code_size);
}

}  // namespace mv_media::gif
