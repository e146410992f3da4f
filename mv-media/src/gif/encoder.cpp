#include "mv-media/src/gif/encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mv_media::gif {
namespace {

constexpr std::uint8_t kTransparent = 255;
constexpr std::uint8_t kMinimumCodeSize = 8;

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_bytes(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b
               ? std::numeric_limits<std::uint32_t>::max()
               : a + b;
}

bool same_colour(const std::uint8_t* a, const std::uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The palette laid out for nearest(): each channel in an array of its
// own, padded to a multiple of four with a colour far from every pixel.
// Distances in floats are exact: they are sums of squares of at most 255,
// weighted, below 2^24.
struct PaletteLanes {
    alignas(16) float red[256];
    alignas(16) float green[256];
    alignas(16) float blue[256];
    std::uint32_t size = 0;  // a multiple of 4
};

PaletteLanes lanes_of(const std::vector<PaletteEntry>& palette) {
    PaletteLanes lanes;
    lanes.size = static_cast<std::uint32_t>((palette.size() + 3) / 4 * 4);
    for (std::uint32_t i = 0; i < lanes.size; ++i) {
        const bool real = i < palette.size();
        lanes.red[i] = real ? palette[i].red : 1e4f;
        lanes.green[i] = real ? palette[i].green : 1e4f;
        lanes.blue[i] = real ? palette[i].blue : 1e4f;
    }
    return lanes;
}

// The first palette entry at the least weighted distance (3 red, 4 green,
// 2 blue) from the pixel.
std::uint8_t nearest(const PaletteLanes& palette, const std::uint8_t* bgr) {
#if defined(__SSE2__)
    const __m128 red = _mm_set1_ps(bgr[2]), green = _mm_set1_ps(bgr[1]), blue = _mm_set1_ps(bgr[0]);
    const __m128 three = _mm_set1_ps(3), four = _mm_set1_ps(4), two = _mm_set1_ps(2);
    // Per lane the least distance and the first entry at it: lane k sees
    // entries k, k + 4, ...
    __m128 best = _mm_set1_ps(3e38f);
    __m128i best_index = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i step = _mm_set1_epi32(4);
    for (std::uint32_t i = 0; i < palette.size; i += 4) {
        const __m128 dr = _mm_sub_ps(_mm_load_ps(palette.red + i), red);
        const __m128 dg = _mm_sub_ps(_mm_load_ps(palette.green + i), green);
        const __m128 db = _mm_sub_ps(_mm_load_ps(palette.blue + i), blue);
        const __m128 distance = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(three, _mm_mul_ps(dr, dr)), _mm_mul_ps(four, _mm_mul_ps(dg, dg))),
            _mm_mul_ps(two, _mm_mul_ps(db, db)));
        const __m128i closer = _mm_castps_si128(_mm_cmplt_ps(distance, best));
        best = _mm_min_ps(distance, best);
        best_index =
            _mm_or_si128(_mm_and_si128(closer, index), _mm_andnot_si128(closer, best_index));
        index = _mm_add_epi32(index, step);
    }
    alignas(16) float distances[4];
    alignas(16) std::uint32_t indices[4];
    _mm_store_ps(distances, best);
    _mm_store_si128(reinterpret_cast<__m128i*>(indices), best_index);
    std::uint32_t chosen = 0;
    for (int k = 1; k < 4; ++k) {
        if (distances[k] < distances[chosen] ||
            (distances[k] == distances[chosen] && indices[k] < indices[chosen])) {
            chosen = static_cast<std::uint32_t>(k);
        }
    }
    return static_cast<std::uint8_t>(indices[chosen]);
#else
    std::uint32_t best = 0;
    float best_distance = 3e38f;
    for (std::uint32_t i = 0; i < palette.size; ++i) {
        const float dr = palette.red[i] - bgr[2];
        const float dg = palette.green[i] - bgr[1];
        const float db = palette.blue[i] - bgr[0];
        const float distance = 3 * (dr * dr) + 4 * (dg * dg) + 2 * (db * db);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
#endif
}

// Adds the cells of a row's pixels to two histograms, even pixels to one
// and odd ones to the other: neighbours often share a cell, and adding to
// one counter pixel after pixel would wait on the store each time.
void count_cells(const std::uint8_t* row, std::uint32_t width, std::uint32_t* even,
                 std::uint32_t* odd) {
    std::uint32_t x = 0;
    for (; x + 2 <= width; x += 2, row += 8) {
        ++even[cell_key(row)];
        ++odd[cell_key(row + 4)];
    }
    if (x < width) ++even[cell_key(row)];
}

}  // namespace

GifEncoder::GifEncoder(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    put_bytes(output_, {'G', 'I', 'F', '8', '9', 'a'});
    put_u16(output_, std::min<std::uint32_t>(width, 65535));
    put_u16(output_, std::min<std::uint32_t>(height, 65535));
    put_bytes(output_, {0x00, 0x00, 0x00});
    // The application extension that makes the animation loop forever.
    put_bytes(output_, {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                        0x03, 0x01, 0x00, 0x00, 0x00});
}

std::optional<FrameRect> GifEncoder::changed_rect(std::span<const std::uint8_t> pixels) const {
    if (!previous_) return FrameRect{0, 0, width_, height_};
    const std::size_t stride = std::size_t{width_} * 4;
    std::uint32_t min_x = width_, max_x = 0, min_y = height_, max_y = 0;
    bool found = false;
    for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels.data() + y * stride;
        const std::uint8_t* old = previous_->data() + y * stride;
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
    return FrameRect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

std::vector<std::uint8_t> GifEncoder::map_pixels(std::span<const std::uint8_t> pixels,
                                                 const FrameRect& rect,
                                                 const std::vector<PaletteEntry>& palette) const {
    const std::size_t stride = std::size_t{width_} * 4;
    const PaletteLanes lanes = lanes_of(palette);
    std::array<std::uint8_t, kCellCount> lookup;
    lookup.fill(kTransparent);
    std::vector<std::uint8_t> indices(std::size_t{rect.width} * rect.height);
    std::uint8_t* out = indices.data();
    for (std::uint32_t y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* pixel = pixels.data() + y * stride + std::size_t{rect.left} * 4;
        const std::uint8_t* old =
            previous_ ? previous_->data() + y * stride + std::size_t{rect.left} * 4 : nullptr;
        for (std::uint32_t x = 0; x < rect.width; ++x, pixel += 4, ++out) {
            // A pixel is read as one little-endian word: blue in its low byte.
            std::uint32_t colour;
            std::memcpy(&colour, pixel, 4);
            if (old) {
                std::uint32_t before;
                std::memcpy(&before, old + std::size_t{x} * 4, 4);
                if (((colour ^ before) & 0xFFFFFF) == 0) {
                    *out = kTransparent;
                    continue;
                }
            }
            // cell_key() of the word.
            const std::uint32_t key =
                (colour >> 3 & 0x1F) | (colour >> 6 & 0x3E0) | (colour >> 9 & 0x7C00);
            std::uint8_t& known = lookup[key];
            if (known == kTransparent) known = nearest(lanes, pixel);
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
        if (pending_) pending_->delay = saturating_add(pending_->delay, delay);
        return true;
    }

    std::vector<std::uint32_t> histogram(2 * kCellCount, 0);
    const std::size_t stride = std::size_t{width_} * 4;
    for (std::uint32_t y = rect->top; y < rect->top + rect->height; ++y) {
        count_cells(pixels.data() + y * stride + std::size_t{rect->left} * 4, rect->width,
                    histogram.data(), histogram.data() + kCellCount);
    }
    for (std::uint32_t key = 0; key < kCellCount; ++key)
        histogram[key] += histogram[kCellCount + key];
    std::vector<PaletteEntry> palette =
        median_cut(std::span<const std::uint32_t, kCellCount>(histogram.data(), kCellCount));
    std::vector<std::uint8_t> indices = map_pixels(pixels, *rect, palette);

    write_frame();
    pending_ =
        PendingFrame{std::move(indices), std::move(palette), *rect, previous_.has_value(), delay};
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
    for (std::size_t i = 0; i < 256; ++i) {
        const PaletteEntry entry = i < frame.palette.size() ? frame.palette[i] : PaletteEntry{};
        put_bytes(output_, {entry.red, entry.green, entry.blue});
    }

    output_.push_back(kMinimumCodeSize);
    lzw_.append_sub_blocks(frame.indices, kMinimumCodeSize, output_);
    output_.push_back(0x00);
    ++frames_written_;
    pending_.reset();
}

std::vector<std::uint8_t> GifEncoder::finish() && {
    write_frame();
    output_.push_back(0x3B);
    return std::move(output_);
}

}  // namespace mv_media::gif
