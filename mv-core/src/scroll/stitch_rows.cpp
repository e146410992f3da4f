/*
 * Turns each row or column of an image into a 64-bit hash and a flag for whether its pixels vary,
 * and counts equal entries between two runs of such hashes. hash_rows and hash_columns size the
 * result, let the AVX2 kernel take whole groups of sixteen lines when it is chosen, and hand the
 * portable kernel the index where that one stopped. Both kernels compute the same hash bit for
 * bit, so one image may be split between them and results from either can be compared. No state is
 * shared between calls apart from the processor check, which is made once.
 */
#include "mv-core/src/scroll/stitch_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MV_STITCH_X86 1
#endif

namespace mv_core::scroll {

namespace {

using image::ImageView;
using image::kBytesPerPixel;

// The hash is FNV-1a in shape, xor first and then multiply, but it takes a whole colour per step
// instead of a byte. Its values therefore differ from those of a bytewise FNV-1a over the same
// memory.
constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;  // 2^40 + 0x1b3
// Clears the top byte, which on a little-endian machine is the pixel's fourth. Bytes 10 20 30 FF
// (hex) read as 0xFF302010 and become 0x00302010. On a big-endian machine the same mask would drop
// the first byte instead, hence the assertion below.
constexpr std::uint32_t kColourMask = 0x00FFFFFF;

static_assert(std::endian::native == std::endian::little, "pixels are read as whole words");

// Blue, green and red as one number; the fourth byte takes no part.
inline std::uint32_t colour(const std::uint8_t* pixel) {
    std::uint32_t value;
    // A copy instead of a pointer cast, so the pixel needs no particular alignment and no aliasing
    // rule is broken.
    std::memcpy(&value, pixel, sizeof value);
    return value & kColourMask;
}

// Pixels of a line that go into its hash: all but the margin, at least one
// (none of an empty line, which has none to read).
std::uint32_t hashed_length(std::uint32_t length) {
    if (length == 0) return 0;
    // A line of 1920 pixels hashes 1896 of them; one of 24 or fewer hashes just its first. For
    // columns the length is the view's height, so there the margin is the bottom 24 rows.
    return length > kMarginColumns ? length - kMarginColumns : 1;
}

// The kernels write by index and never append, so both vectors need their full length beforehand.
RowHashes sized(std::uint32_t lines) {
    RowHashes rows;
    rows.hashes.resize(lines);
    rows.detail.resize(lines);
    return rows;
}

// `Lanes` lines hashed side by side, so that the multiplications of one
// line overlap those of the others. Line l starts at starts[l]; its pixels
// are `step` bytes apart.
template <int Lanes>
void hash_lines(const std::uint8_t* const* starts, std::uint64_t step, std::uint32_t count,
                std::uint64_t* hashes, std::uint8_t* detail) {
    std::uint64_t hash[Lanes];
    std::uint32_t first[Lanes];
    std::uint32_t differs[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        hash[l] = kFnvOffsetBasis;
        // An empty line has no first pixel to read. Its hash stays at the offset basis and its
        // detail at 0.
        first[l] = count > 0 ? colour(starts[l]) : 0;
        differs[l] = 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // The product is 64 bits wide because step is, so far pixels of a tall column do not wrap
        // around.
        const std::uint64_t at = i * step;
        for (int l = 0; l < Lanes; ++l) {
            const std::uint32_t value = colour(starts[l] + at);
            hash[l] = (hash[l] ^ value) * kFnvPrime;
            // Gathers the bits in which a pixel differs from the line's first one. Once a bit is
            // set it stays, so a zero at the end means a uniform line.
            differs[l] |= value ^ first[l];
        }
    }
    for (int l = 0; l < Lanes; ++l) {
        hashes[l] = hash[l];
        detail[l] = differs[l] != 0 ? 1 : 0;
    }
}

constexpr int kPortableLanes = 4;

// Hashes rows from `from` to the bottom, in fours and then singly. With 1083 rows and `from` at
// 1072, eight rows go in two groups and the last three one by one; with `from` equal to the height
// nothing is done.
void rows_portable(const ImageView& view, std::uint32_t from, RowHashes& rows) {
    const std::uint32_t hashed = hashed_length(view.width());
    const std::uint8_t* base = view.pixels().data();
    std::uint32_t y = from;
    for (; y + kPortableLanes <= view.height(); y += kPortableLanes) {
        const std::uint8_t* starts[kPortableLanes];
        for (int l = 0; l < kPortableLanes; ++l) starts[l] = base + (y + l) * view.stride();
        hash_lines<kPortableLanes>(starts, kBytesPerPixel, hashed, &rows.hashes[y],
                                   &rows.detail[y]);
    }
    for (; y < view.height(); ++y) {
        const std::uint8_t* start = base + y * view.stride();
        hash_lines<1>(&start, kBytesPerPixel, hashed, &rows.hashes[y], &rows.detail[y]);
    }
}

// The same walk turned sideways: neighbouring columns start one pixel apart, and a step down a
// column is one stride. The result equals what hash_rows gives for the transposed image, without
// building that image.
void columns_portable(const ImageView& view, std::uint32_t from, RowHashes& columns) {
    const std::uint32_t hashed = hashed_length(view.height());
    const std::uint8_t* base = view.pixels().data();
    std::uint32_t x = from;
    for (; x + kPortableLanes <= view.width(); x += kPortableLanes) {
        const std::uint8_t* starts[kPortableLanes];
        for (int l = 0; l < kPortableLanes; ++l) starts[l] = base + (x + l) * kBytesPerPixel;
        hash_lines<kPortableLanes>(starts, view.stride(), hashed, &columns.hashes[x],
                                   &columns.detail[x]);
    }
    for (; x < view.width(); ++x) {
        const std::uint8_t* start = base + x * kBytesPerPixel;
        hash_lines<1>(&start, view.stride(), hashed, &columns.hashes[x], &columns.detail[x]);
    }
}

std::size_t matches_portable(const std::uint64_t* a, const std::uint64_t* masks,
                             const std::uint64_t* b, std::size_t count) {
    std::size_t matched = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The comparison yields 0 or 1, so only the mask's lowest bit counts here. The AVX2
        // version subtracts the whole mask, so the two agree just for masks that are 0 or all
        // ones.
        matched += static_cast<std::size_t>(a[i] == b[i]) & masks[i];
    }
    return matched;
}

#ifdef MV_STITCH_X86

// The kernels below keep few vectors alive, so that nothing is spilled to
// the stack: 64-bit Windows aligns the stack to 16 bytes only.
#define MV_AVX2 __attribute__((target("avx2")))

// h × (2^40 + 0x1b3) modulo 2^64 in each lane, from 32-bit multiplications.
MV_AVX2 inline __m256i times_prime(__m256i h) {
    const __m256i low = _mm256_set1_epi64x(0x1b3);
    const __m256i low_part = _mm256_mul_epu32(h, low);
    __m256i high_part = _mm256_mul_epu32(_mm256_srli_epi64(h, 32), low);
    high_part = _mm256_add_epi64(high_part, _mm256_slli_epi64(h, 8));
    return _mm256_add_epi64(low_part, _mm256_slli_epi64(high_part, 32));
}

// Widens four 32-bit colours with zeros, as the scalar code does when it xors a 32-bit value into
// a 64-bit hash.
MV_AVX2 inline __m256i step(__m256i hash, __m128i colours) {
    return times_prime(_mm256_xor_si256(hash, _mm256_cvtepu32_epi64(colours)));
}

// Whether a row has a hashed pixel other than its first; most rows tell
// within their first few pixels.
MV_AVX2 bool row_has_detail(const std::uint8_t* row, std::uint32_t hashed) {
    const std::uint32_t first = colour(row);
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(kColourMask));
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(first));
    std::uint32_t x = 0;
    for (; x + 8 <= hashed; x += 8) {
        const __m256i pixels = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t{x} * 4)), mask);
        // The byte mask is −1 when all 32 bytes compare equal, which means eight pixels of the
        // first one's colour.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(pixels, wanted)) != -1) return true;
    }
    for (; x < hashed; ++x) {
        if (colour(row + std::size_t{x} * 4) != first) return true;
    }
    return false;
}

// One group of four rows over four pixels: loaded row by row, turned so
// that each vector holds one pixel of every row, then hashed in order.
MV_AVX2 inline __m256i hash_quad(__m256i hash, const std::uint8_t* row, std::uint64_t stride,
                                 __m128i mask) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * stride));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * stride));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // a0 b0 a1 b1
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);  // c0 d0 c1 d1
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);  // a2 b2 a3 b3
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);  // c2 d2 c3 d3
    // t0 and t1 combine to a0 b0 c0 d0, the first pixel of each of the four rows. The four steps
    // must run in pixel order, since each result feeds the next and another order gives another
    // hash.
    hash = step(hash, _mm_and_si128(_mm_unpacklo_epi64(t0, t1), mask));
    hash = step(hash, _mm_and_si128(_mm_unpackhi_epi64(t0, t1), mask));
    hash = step(hash, _mm_and_si128(_mm_unpacklo_epi64(t2, t3), mask));
    return step(hash, _mm_and_si128(_mm_unpackhi_epi64(t2, t3), mask));
}

// Rows in groups of sixteen, four vectors of four rows each, so that the
// multiplications of one group overlap those of the others.
MV_AVX2 void rows_avx2(const ImageView& view, RowHashes& rows, std::uint32_t& done) {
    constexpr std::uint32_t kRows = 16;
    const std::uint32_t hashed = hashed_length(view.width());
    const std::uint8_t* base = view.pixels().data();
    const std::uint64_t stride = view.stride();
    const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourMask));
    // Loads cover four pixels, so stopping at a multiple of four keeps them within the hashed
    // part. A width of 1366 hashes 1342 pixels: 1340 by vectors and two by the scalar loop below.
    const std::uint32_t whole = hashed / 4 * 4;
    std::uint32_t y = 0;
    for (; y + kRows <= view.height(); y += kRows) {
        const std::uint8_t* top = base + y * stride;
        const __m256i basis = _mm256_set1_epi64x(static_cast<long long>(kFnvOffsetBasis));
        __m256i h0 = basis, h1 = basis, h2 = basis, h3 = basis;
        for (std::uint32_t x = 0; x < whole; x += 4) {
            const std::uint8_t* at = top + std::size_t{x} * kBytesPerPixel;
            h0 = hash_quad(h0, at, stride, mask);
            h1 = hash_quad(h1, at + 4 * stride, stride, mask);
            h2 = hash_quad(h2, at + 8 * stride, stride, mask);
            h3 = hash_quad(h3, at + 12 * stride, stride, mask);
        }
        std::uint64_t* hashes = &rows.hashes[y];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes), h0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes + 4), h1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes + 8), h2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes + 12), h3);
        for (std::uint32_t r = 0; r < kRows; ++r) {
            const std::uint8_t* row = top + r * stride;
            // Carries on from the stored vector hashes with the last pixels, at most three, so the
            // row's chain of steps is unbroken.
            for (std::uint32_t x = whole; x < hashed; ++x) {
                hashes[r] = (hashes[r] ^ colour(row + std::size_t{x} * 4)) * kFnvPrime;
            }
            rows.detail[y + r] = row_has_detail(row, hashed) ? 1 : 0;
        }
    }
    done = y;
}

// Columns in panels whose running hashes stay in the first-level cache,
// the rows read in order; sixteen columns of a row give two vectors of
// eight pixels, and those four of four hashes.
MV_AVX2 void columns_avx2(const ImageView& view, RowHashes& columns, std::uint32_t& done) {
    constexpr std::uint32_t kPanel = 256;
    const std::uint32_t hashed = hashed_length(view.height());
    const std::uint8_t* base = view.pixels().data();
    const std::uint64_t stride = view.stride();
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(kColourMask));
    const std::uint32_t whole = view.width() / 16 * 16;
    // Unaligned loads and stores only: the stack of 64-bit Windows is
    // aligned to 16 bytes.
    std::uint64_t hash[kPanel];
    std::uint32_t first[kPanel];
    std::uint32_t differs[kPanel];
    for (std::uint32_t x0 = 0; x0 < whole; x0 += kPanel) {
        // A multiple of sixteen as well, because both the panel width and `whole` are. The inner
        // loop can therefore step by sixteen without running past the arrays or the row.
        const std::uint32_t count = std::min(kPanel, whole - x0);
        const std::uint8_t* left = base + std::size_t{x0} * kBytesPerPixel;
        for (std::uint32_t i = 0; i < count; ++i) {
            hash[i] = kFnvOffsetBasis;
            first[i] = colour(left + std::size_t{i} * kBytesPerPixel);
            differs[i] = 0;
        }
        for (std::uint32_t y = 0; y < hashed; ++y) {
            const std::uint8_t* row = left + y * stride;
            for (std::uint32_t i = 0; i < count; i += 16) {
                const std::uint8_t* at = row + std::size_t{i} * kBytesPerPixel;
                const __m256i v0 = _mm256_and_si256(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), mask);
                const __m256i v1 = _mm256_and_si256(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), mask);
                auto* d = reinterpret_cast<__m256i*>(differs + i);
                const auto* f = reinterpret_cast<const __m256i*>(first + i);
                _mm256_storeu_si256(d,
                                    _mm256_or_si256(_mm256_loadu_si256(d),
                                                    _mm256_xor_si256(v0, _mm256_loadu_si256(f))));
                _mm256_storeu_si256(
                    d + 1, _mm256_or_si256(_mm256_loadu_si256(d + 1),
                                           _mm256_xor_si256(v1, _mm256_loadu_si256(f + 1))));
                auto* h = reinterpret_cast<__m256i*>(hash + i);
                // The eight colours of v0 belong to the hashes i to i + 7 and those of v1 to i + 8
                // to i + 15. Each half of a vector feeds the four hashes at the same position.
                _mm256_storeu_si256(h, step(_mm256_loadu_si256(h), _mm256_castsi256_si128(v0)));
                _mm256_storeu_si256(
                    h + 1, step(_mm256_loadu_si256(h + 1), _mm256_extracti128_si256(v0, 1)));
                _mm256_storeu_si256(h + 2,
                                    step(_mm256_loadu_si256(h + 2), _mm256_castsi256_si128(v1)));
                _mm256_storeu_si256(
                    h + 3, step(_mm256_loadu_si256(h + 3), _mm256_extracti128_si256(v1, 1)));
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            columns.hashes[x0 + i] = hash[i];
            columns.detail[x0 + i] = differs[i] != 0 ? 1 : 0;
        }
    }
    done = whole;
}

MV_AVX2 inline __m256i vector_at(const std::uint64_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// An equal pair compares to all ones, which is −1; masked and subtracted, it adds 1 to its lane.
// Masks must be 0 or all ones: a mask of 1 would still count up here only by wrapping the wrong
// way.
MV_AVX2 std::size_t matches_avx2(const std::uint64_t* a, const std::uint64_t* masks,
                                 const std::uint64_t* b, std::size_t count) {
    __m256i sum0 = _mm256_setzero_si256();
    __m256i sum1 = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {  // −1 per match
        sum0 = _mm256_sub_epi64(
            sum0, _mm256_and_si256(vector_at(masks + i),
                                   _mm256_cmpeq_epi64(vector_at(a + i), vector_at(b + i))));
        sum1 = _mm256_sub_epi64(
            sum1, _mm256_and_si256(vector_at(masks + i + 4),
                                   _mm256_cmpeq_epi64(vector_at(a + i + 4), vector_at(b + i + 4))));
    }
    std::uint64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(sum0, sum1));
    // Adds the four lanes, then leaves the last entries, at most seven, to the portable loop. A
    // count of 1003 takes 125 rounds of eight and leaves three.
    return static_cast<std::size_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]) +
           matches_portable(a + i, masks + i, b + i, count - i);
}

#endif  // MV_STITCH_X86

}  // namespace

Kernel fastest_kernel() {
#ifdef MV_STITCH_X86
    // The check runs on the first call; initialisation of a local static is thread-safe, so
    // several threads may make that call at once.
    static const Kernel kernel = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? Kernel::Avx2 : Kernel::Portable;
    }();
    return kernel;
#else
    return Kernel::Portable;
#endif
}

// Does not check the processor itself: Kernel::Avx2 may be passed only where AVX2 is supported, as
// fastest_kernel finds out.
RowHashes hash_rows(const ImageView& view, Kernel kernel) {
    RowHashes rows = sized(view.height());
    std::uint32_t done = 0;
#ifdef MV_STITCH_X86
    if (kernel == Kernel::Avx2 && view.width() > 0) rows_avx2(view, rows, done);
#endif
    // `done` is still 0 when the vector kernel was skipped, so this call then hashes the whole
    // view.
    rows_portable(view, done, rows);
    return rows;
}

RowHashes hash_columns(const ImageView& view, Kernel kernel) {
    RowHashes columns = sized(view.width());
    std::uint32_t done = 0;
#ifdef MV_STITCH_X86
    if (kernel == Kernel::Avx2 && view.height() > 0) columns_avx2(view, columns, done);
#endif
    columns_portable(view, done, columns);
    return columns;
}

// Compares a[i] with b[i] for i below `count` and counts the equal pairs whose mask is set. The
// three arrays must each hold `count` entries; a count of 0 reads nothing and gives 0.
std::size_t count_matches(const std::uint64_t* a, const std::uint64_t* masks,
                          const std::uint64_t* b, std::size_t count, Kernel kernel) {
#ifdef MV_STITCH_X86
    if (kernel == Kernel::Avx2) return matches_avx2(a, masks, b, count);
#endif
    return matches_portable(a, masks, b, count);
}

}  // namespace mv_core::scroll
