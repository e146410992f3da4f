/*
 * Compresses palette indices into a GIF code stream, then returns it as a copy or cuts it into
 * length-prefixed blocks. Both ways go through encode(), which leaves its result in a buffer that
 * the next call overwrites. It extends the current prefix for as long as the dictionary knows the
 * longer string, then writes the prefix's code and adds the new string. Code widths must change at
 * exactly the step where a decoder changes them, or the rest of the stream is misread.
 */
#include "mv-media/src/gif/lzw.h"

#include <algorithm>
#include <cstring>

namespace mv_media::gif {
namespace {

constexpr std::uint32_t kMaxCodes = 4096;
constexpr std::uint32_t kMaxWidth = 12;
// Four times as many slots as codes, so probing stays short and always meets an empty slot.
constexpr std::uint32_t kSlotBits = 14;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kCodeMask = 0xFFF;
constexpr std::size_t kSubBlockBytes = 255;
// The index of unchanged pixels, the most common one by far where a
// recording changes little.
constexpr std::uint8_t kFrequent = 255;

// prefix × 256 + index, 20 bits.
std::uint32_t slot_of(std::uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }

// Packs codes least significant bit first into a buffer of room enough,
// four bytes at a time.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    void put(std::uint32_t code, std::uint32_t width) {
        // At most 31 bits wait here between calls, so a 12-bit code makes 43, which needs the
        // 64-bit type. With 27 waiting, a 9-bit code makes 36: four bytes go out and 4 bits stay.
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        if (count_ >= 32) {
            const std::uint8_t word[4] = {std::uint8_t(bits_), std::uint8_t(bits_ >> 8),
                                          std::uint8_t(bits_ >> 16), std::uint8_t(bits_ >> 24)};
            std::memcpy(out_, word, 4);
            out_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }

    // The end of the written bytes, the last one filled up with zero bits.
    std::uint8_t* finish() {
        // Writes the remaining bits byte by byte: 13 bits take two bytes, the second holding 5
        // bits.
        for (; count_ > 0; count_ -= std::min<std::uint32_t>(count_, 8)) {
            *out_++ = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
        }
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
};

// The most bytes a stream of `count` indices takes: a code of at most 12
// bits for each, a clear code for every table filled, the first clear and
// the end code, and the word BitWriter stores whole.
std::size_t stream_bound(std::size_t count) { return (count + count / 256 + 4) * 12 / 8 + 8; }

}  // namespace

LzwCompressor::LzwCompressor()
    : slots_(std::size_t{1} << kSlotBits, 0), used_(kMaxCodes), frequent_(kMaxCodes, 0) {}

// The key must be read before its slot is zeroed, because it tells which frequent_ entry to reset.
// A child left there would make encode() use a code the decoder has already dropped.
void LzwCompressor::clear_table() noexcept {
    for (std::size_t i = 0; i < used_count_; ++i) {
        std::uint32_t& slot = slots_[used_[i]];
        const std::uint32_t key = slot >> 12;
        if ((key & 0xFF) == kFrequent) frequent_[key >> 8] = 0;
        slot = 0;
    }
    used_count_ = 0;
}

std::size_t LzwCompressor::encode(std::span<const std::uint8_t> indices,
                                  std::uint8_t minimum_code_size) {
    const std::size_t bound = stream_bound(indices.size());
    // The buffer only grows. BitWriter checks no limit, so this bound is what keeps its writes
    // inside.
    if (bound > stream_capacity_) {
        stream_ = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
        stream_capacity_ = bound;
    }
    // Indices are written as codes themselves and so must lie below clear_code. For a minimum size
    // of 8, clear is 256, end is 257, new strings start at 258 and codes at 9 bits.
    const std::uint32_t clear_code = 1u << minimum_code_size;
    const std::uint32_t end_code = clear_code + 1;
    const std::uint32_t first_free = clear_code + 2;
    const std::uint32_t first_width = minimum_code_size + 1u;

    BitWriter writer(stream_.get());
    // The previous call leaves its strings in the table.
    clear_table();
    std::uint32_t width = first_width;
    std::uint32_t next_free = first_free;
    writer.put(clear_code, width);
    if (indices.empty()) {
        writer.put(end_code, width);
        return static_cast<std::size_t>(writer.finish() - stream_.get());
    }

    std::uint32_t* const slots = slots_.data();
    std::uint16_t* const frequent = frequent_.data();
    std::uint32_t prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint8_t index = indices[i];
        // A shortcut past the hash for long runs of this index. Without a child the normal search
        // follows, which then adds one.
        if (index == kFrequent) {
            if (const std::uint16_t child = frequent[prefix]) {
                prefix = child;
                continue;
            }
        }
        const std::uint32_t key = prefix << 8 | index;
        // The search starts at the key's home slot and steps forward, wrapping at the end, until
        // it meets the key or an empty slot. That empty slot is where the new string goes.
        std::uint32_t slot = slot_of(key);
        std::uint32_t entry;
        while ((entry = slots[slot]) != 0 && entry >> 12 != key) slot = (slot + 1) & kSlotMask;
        if (entry != 0) {
            prefix = entry & kCodeMask;
            continue;
        }
        writer.put(prefix, width);
        if (next_free < kMaxCodes) {
            slots[slot] = key << 12 | next_free;
            if (index == kFrequent) frequent[prefix] = static_cast<std::uint16_t>(next_free);
            used_[used_count_++] = static_cast<std::uint16_t>(slot);
            // Tested before next_free moves on, since the decoder adds each string one code later.
            // After string 512 is added, the next code takes 10 bits.
            if (next_free == (1u << width) && width < kMaxWidth) ++width;
            ++next_free;
        } else {
            // The clear code still goes out at the old width, as the decoder resets only after
            // reading it. The pair just seen is not added; its index starts the next string.
            writer.put(clear_code, width);
            clear_table();
            next_free = first_free;
            width = first_width;
        }
        prefix = index;
    }
    writer.put(prefix, width);
    // The last prefix adds no string here, but the decoder still adds one on reading it and may
    // widen. With next_free at 512 and 9-bit codes, the end code takes 10 bits.
    const bool grows = next_free == (1u << width) && width < kMaxWidth;
    writer.put(end_code, grows ? width + 1 : width);
    return static_cast<std::size_t>(writer.finish() - stream_.get());
}

std::vector<std::uint8_t> LzwCompressor::compress(std::span<const std::uint8_t> indices,
                                                  std::uint8_t minimum_code_size) {
    const std::size_t size = encode(indices, minimum_code_size);
    return std::vector<std::uint8_t>(stream_.get(), stream_.get() + size);
}

void LzwCompressor::append_sub_blocks(std::span<const std::uint8_t> indices,
                                      std::uint8_t minimum_code_size,
                                      std::vector<std::uint8_t>& out) {
    const std::size_t size = encode(indices, minimum_code_size);
    // Rounded up: 600 bytes need 3 blocks of 255, 255 and 90, so `out` grows by 603.
    const std::size_t blocks = (size + kSubBlockBytes - 1) / kSubBlockBytes;
    std::size_t at = out.size();
    out.resize(at + size + blocks);
    std::uint8_t* to = out.data() + at;
    for (std::size_t from = 0; from < size; from += kSubBlockBytes) {
        const std::size_t length = std::min(kSubBlockBytes, size - from);
        *to++ = static_cast<std::uint8_t>(length);
        std::memcpy(to, stream_.get() + from, length);
        to += length;
    }
}

std::vector<std::uint8_t> lzw_compress(std::span<const std::uint8_t> indices,
                                       std::uint8_t minimum_code_size) {
    return LzwCompressor().compress(indices, minimum_code_size);
}

}  // namespace mv_media::gif
