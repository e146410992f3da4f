/*
 * Builds an animated GIF in memory, holding each frame back until a visibly different one arrives,
 * so that repeats can lengthen its delay. A new frame is compared with the last picture, cut to
 * the rectangle that changed, given its own palette and turned into palette indices. Only then is
 * the held frame written out and the new one put in its place. Writing compresses the indices with
 * LZW and splits the result into short blocks. Finishing writes the last held frame and closes the
 * stream.
 */
#include "bench/previous_gif_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace mv_bench::previous_gif {

using mv_media::gif::cell_key;
using mv_media::gif::kCellCount;
using mv_media::gif::median_cut;

namespace {

constexpr std::uint32_t kMaxCodes = 4096;
constexpr std::uint32_t kMaxWidth = 12;
// 16384 slots for fewer than 4096 codes keep the table under a quarter full, so a probe soon meets
// its key or an empty slot.
constexpr std::uint32_t kSlotBits = 14;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
// A slot holds the 20-bit key above a 12-bit code. Zero can mean empty because stored codes start
// above the end code and so are never zero.
constexpr std::uint32_t kCodeMask = 0xFFF;

// prefix × 256 + index, 20 bits.
std::uint32_t slot_of(std::uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }

// Packs codes least significant bit first, emitting each byte once full.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Fewer than 8 bits wait between calls, so the 64-bit store has ample room. Code 256 at width
    // 9 into an empty writer emits the byte 0x00 and leaves a single 1 bit waiting.
    void put(std::uint32_t code, std::uint32_t width) {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    // The last byte is padded with zero bits at the top; when the codes ended on a byte boundary
    // nothing is added.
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

// With a minimum code size of 8 the clear code is 256, the end code 257, the first free code 258
// and the first width 9 bits. Each index must be below the clear code. The table is emptied at the
// start, so calls don't affect one another.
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

    // `prefix` is the code of the longest string matched so far and not yet written; a single
    // index is its own code.
    std::uint32_t prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint8_t index = indices[i];
        const std::uint32_t key = prefix << 8 | index;
        std::uint32_t slot = slot_of(key);
        std::uint32_t entry;
        while ((entry = slots_[slot]) != 0 && entry >> 12 != key) slot = (slot + 1) & kSlotMask;
        // The string is already known, so it is extended without writing. Otherwise the probe has
        // stopped at an empty slot, which is where the new string is stored below.
        if (entry != 0) {
            prefix = entry & kCodeMask;
            continue;
        }
        writer.put(prefix, width);
        if (next_free < kMaxCodes) {
            slots_[slot] = key << 12 | next_free;
            // The width grows when the code just assigned no longer fits: assigning 512 at width 9
            // makes the next code 10 bits wide. Testing one code earlier would go out of step with
            // a decoder, whose table runs one entry behind.
            if (next_free == (1u << width) && width < kMaxWidth) ++width;
            ++next_free;
        } else {
            // The table is full, so the clear code goes out at the current width, and only then
            // does the width drop back. The index that ended the match is not lost: it starts the
            // next prefix.
            writer.put(clear_code, width);
            clear_table();
            next_free = first_free;
            width = first_width;
        }
        prefix = index;
    }
    writer.put(prefix, width);
    // A decoder adds an entry after the last data code too, although none is stored here. If that
    // fills the current width, as with next_free at 512 and 9 bits, it reads the end code one bit
    // wider.
    const bool grows = next_free == (1u << width) && width < kMaxWidth;
    writer.put(end_code, grows ? width + 1 : width);
    writer.flush();
    return out;
}

namespace {

// Doubles as the "not looked up yet" mark in map_pixels. A changed pixel given this index would
// not be drawn in a later frame, so usable palette entries have to stay below it.
constexpr std::uint8_t kTransparent = 255;
constexpr std::uint8_t kMinimumCodeSize = 8;

// Low byte first, as GIF stores its numbers: 320 becomes 0x40, 0x01. Bits above the sixteenth are
// dropped.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_bytes(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The test comes before the addition because a wrapped sum would turn a very long delay into a
// short one.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b
               ? std::numeric_limits<std::uint32_t>::max()
               : a + b;
}

bool same_colour(const std::uint8_t* a, const std::uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Searches the whole palette with squared differences weighted 3 for red, 4 for green and 2 for
// blue: being 10 off costs 400 in green but 200 in blue. Pixels are stored blue first. On a tie
// the lower index wins, and an empty palette gives 0.
std::uint8_t nearest(const std::vector<PaletteEntry>& palette, const std::uint8_t* bgr) {
    std::uint32_t best = 0;
    std::uint64_t best_distance = std::numeric_limits<std::uint64_t>::max();
    for (std::uint32_t i = 0; i < palette.size(); ++i) {
        const std::int64_t dr = std::int64_t{palette[i].red} - bgr[2];
        const std::int64_t dg = std::int64_t{palette[i].green} - bgr[1];
        const std::int64_t db = std::int64_t{palette[i].blue} - bgr[0];
        const auto distance = static_cast<std::uint64_t>(3 * dr * dr + 4 * dg * dg + 2 * db * db);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

GifEncoder::GifEncoder(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    put_bytes(output_, {'G', 'I', 'F', '8', '9', 'a'});
    put_u16(output_, std::min<std::uint32_t>(width, 65535));
    put_u16(output_, std::min<std::uint32_t>(height, 65535));
    // No global colour table, background index 0 and no aspect ratio; each frame brings its own
    // table instead.
    put_bytes(output_, {0x00, 0x00, 0x00});
    // The application extension that makes the animation loop forever.
    put_bytes(output_, {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                        0x03, 0x01, 0x00, 0x00, 0x00});
}

// Finds the smallest span of columns holding the visible changes, or nothing when the picture
// looks the same. Before the first frame it returns the whole canvas. It reads width × height × 4
// bytes unchecked, so add_frame tests the size first.
std::optional<FrameRect> GifEncoder::changed_rect(std::span<const std::uint8_t> pixels) const {
    if (!previous_) return FrameRect{0, 0, width_, height_};
    const std::size_t stride = std::size_t{width_} * 4;
    std::uint32_t min_x = width_, max_x = 0, min_y = height_, max_y = 0;
    bool found = false;
    for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels.data() + y * stride;
        const std::uint8_t* old = previous_->data() + y * stride;
        // Rows equal in all their bytes are dismissed with one comparison, before any search by
        // column.
        if (std::memcmp(row, old, stride) == 0) continue;
        // Only columns outside the ones found so far can move the edges: the
        // left part is searched from the left, the right part from the right.
        std::uint32_t x = 0;
        const std::uint32_t left_end = found ? min_x : width_;
        while (x < left_end && same_colour(row + x * 4, old + x * 4)) ++x;
        if (x < left_end) {
            min_x = x;
            max_x = std::max(max_x, x);
            found = true;
        }
        if (found) {
            // Visits the columns from the right edge down to max_x + 1: with width 10 and max_x 6
            // it tests 9, 8 and 7. The first difference is the new edge.
            for (std::uint32_t r = width_; r-- > max_x + 1;) {
                if (!same_colour(row + r * 4, old + r * 4)) {
                    max_x = r;
                    break;
                }
            }
        }
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    // Rows that differ only in their fourth bytes change nothing on screen.
    if (!found) return std::nullopt;
    // The edges are inclusive, hence the added 1: columns 3 to 7 are 5 wide.
    return FrameRect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

// Pixels that match the previous picture become transparent, and the others take the nearest
// palette colour. That search runs once per colour cell: the first changed pixel met in a cell
// decides the index for the rest, so the scan order affects the output. The lookup lasts one call
// because each frame has its own palette.
std::vector<std::uint8_t> GifEncoder::map_pixels(std::span<const std::uint8_t> pixels,
                                                 const FrameRect& rect,
                                                 const std::vector<PaletteEntry>& palette) const {
    const std::size_t stride = std::size_t{width_} * 4;
    std::array<std::uint8_t, kCellCount> lookup;
    lookup.fill(kTransparent);
    std::vector<std::uint8_t> indices(std::size_t{rect.width} * rect.height);
    std::uint8_t* out = indices.data();
    for (std::uint32_t y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* pixel = pixels.data() + y * stride + std::size_t{rect.left} * 4;
        const std::uint8_t* old =
            previous_ ? previous_->data() + y * stride + std::size_t{rect.left} * 4 : nullptr;
        for (std::uint32_t x = 0; x < rect.width; ++x, pixel += 4, ++out) {
            if (old && same_colour(pixel, old + std::size_t{x} * 4)) {
                *out = kTransparent;
                continue;
            }
            // A reference, so filling it in also stores the answer for later pixels of the same
            // cell.
            std::uint8_t& known = lookup[cell_key(pixel)];
            if (known == kTransparent) known = nearest(palette, pixel);
            *out = known;
        }
    }
    return indices;
}

bool GifEncoder::add_frame(std::span<const std::uint8_t> pixels, std::uint32_t delay) {
    if (pixels.size() != std::uint64_t{width_} * height_ * 4) {
        return false;
    }
    const std::optional<FrameRect> rect = changed_rect(pixels);
    if (!rect) {
        // Nothing visible changed, so the held frame just stays up longer: delays 3 and 3 become
        // 6.
        if (pending_) pending_->delay = saturating_add(pending_->delay, delay);
        return true;
    }

    // The histogram covers the whole rectangle, including unchanged pixels that will be written as
    // transparent.
    std::vector<std::uint32_t> histogram(kCellCount, 0);
    const std::size_t stride = std::size_t{width_} * 4;
    for (std::uint32_t y = rect->top; y < rect->top + rect->height; ++y) {
        const std::uint8_t* row = pixels.data() + y * stride;
        for (std::uint32_t x = rect->left; x < rect->left + rect->width; ++x) {
            ++histogram[cell_key(row + x * 4)];
        }
    }
    std::vector<PaletteEntry> palette =
        median_cut(std::span<const std::uint32_t, kCellCount>(histogram.data(), kCellCount));
    std::vector<std::uint8_t> indices = map_pixels(pixels, *rect, palette);

    // The held frame must be written before `pending_` is replaced, or it would be lost.
    write_frame();
    pending_ =
        PendingFrame{std::move(indices), std::move(palette), *rect, previous_.has_value(), delay};
    // Updated last: the mapping above still needed the old picture, and has_value() had to be
    // false for the first frame so that it is written without transparency.
    if (previous_) {
        std::memcpy(previous_->data(), pixels.data(), pixels.size());
    } else {
        previous_.emplace(pixels.begin(), pixels.end());
    }
    return true;
}

void GifEncoder::write_frame() {
    if (!pending_) return;
    const PendingFrame& frame = *pending_;
    // The field has 16 bits, so longer delays are cut to 65535; 0 and 1 are raised to 2.
    const std::uint32_t delay = std::clamp<std::uint32_t>(frame.delay, 2, 65535);
    // Graphic control: leave the frame in place; index 255 is transparent
    // for every frame drawn over an earlier one.
    put_bytes(output_,
              {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(0x04 | (frame.transparent ? 1 : 0))});
    put_u16(output_, delay);
    put_bytes(output_, {kTransparent, 0x00});

    output_.push_back(0x2C);
    put_u16(output_, frame.rect.left);
    put_u16(output_, frame.rect.top);
    put_u16(output_, frame.rect.width);
    put_u16(output_, frame.rect.height);
    output_.push_back(0x87);  // a local table of 256 colours
    // The descriptor promises 256 colours, so a shorter palette is filled up with default entries
    // to exactly 768 bytes.
    for (std::size_t i = 0; i < 256; ++i) {
        const PaletteEntry entry = i < frame.palette.size() ? frame.palette[i] : PaletteEntry{};
        put_bytes(output_, {entry.red, entry.green, entry.blue});
    }

    output_.push_back(kMinimumCodeSize);
    const std::vector<std::uint8_t> data = lzw_.compress(frame.indices, kMinimumCodeSize);
    // GIF data goes in blocks of at most 255 bytes, each led by its length: 600 bytes become 255,
    // 255 and 90. The zero byte after the loop ends the list.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        output_.push_back(static_cast<std::uint8_t>(length));
        output_.insert(output_.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    output_.push_back(0x00);
    ++frames_written_;
    pending_.reset();
}

// Callable only on an expiring encoder, since it moves the stream out. With no frames added the
// result is just the header parts and the trailer.
std::vector<std::uint8_t> GifEncoder::finish() && {
    write_frame();
    output_.push_back(0x3B);
    return std::move(output_);
}

}  // namespace mv_bench::previous_gif
