#include "mv-core/src/image/png/deflate_band.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mv_core::image::png {
namespace {

// igzip's levels 0..3 trade speed for size. Measured on 4K screenshots
// and photos: level 0's fixed Huffman code makes screenshots a third
// larger than libpng's fastest level; 1 and 2 run at the same speed
// (about 4 GB/s of filtered rows), 2 writes photos 2% smaller; 3 takes
// three times as long.
constexpr std::uint32_t kLevel = 2;
constexpr std::uint32_t kLevelBufferSize = ISAL_DEF_LVL2_DEFAULT;

// igzip's assembly leaves the upper halves of the vector registers in use
// on some paths; SSE code after it would then pay a state-transition
// penalty on every instruction. Cleared when the processor has AVX.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void clear_upper_vector_state() noexcept { _mm256_zeroupper(); }
bool has_avx() noexcept {
    static const bool avx = [] {
        __builtin_cpu_init();  // needed when first called from a static initialiser
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}
void after_assembly() noexcept {
    if (has_avx()) clear_upper_vector_state();
}
#else
void after_assembly() noexcept {}
#endif

}  // namespace

struct BandDeflater::State {
    isal_zstream stream{};
    std::unique_ptr<std::uint8_t[]> level_buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(kLevelBufferSize);
};

BandDeflater::BandDeflater() : state_(std::make_unique<State>()) {}
BandDeflater::~BandDeflater() = default;

std::size_t BandDeflater::bound(std::size_t size) noexcept {
    // Stored blocks of at most 65,535 bytes with a 5-byte header, the
    // empty stored block of the flush, and bits left in the last byte.
    return size + 5 * (size / 65535 + 2) + 8;
}

BandDeflater::Compressed BandDeflater::compress(std::span<const std::uint8_t> data, BandEnd end,
                                                std::uint8_t* out) {
    if (data.size() > 0xFFFFFFFFu) return {0, "band too large"};
    isal_zstream& s = state_->stream;
    isal_deflate_stateless_init(&s);
    s.level = kLevel;
    s.level_buf = state_->level_buffer.get();
    s.level_buf_size = kLevelBufferSize;
    s.gzip_flag = IGZIP_DEFLATE;
    s.flush = end == BandEnd::Joinable ? FULL_FLUSH : NO_FLUSH;
    s.end_of_stream = end == BandEnd::Final;
    s.next_in = const_cast<std::uint8_t*>(data.data());  // igzip only reads it
    s.avail_in = static_cast<std::uint32_t>(data.size());
    s.next_out = out;
    s.avail_out = static_cast<std::uint32_t>(bound(data.size()));
    const int code = isal_deflate_stateless(&s);
    after_assembly();
    if (code != COMP_OK || s.avail_in != 0) {
        return {0, "igzip failed (" + std::to_string(code) + ")"};
    }
    return {s.total_out, std::nullopt};
}

std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> data) noexcept {
    // libdeflate's sums a row in the cache twice as fast as ISA-L's (45
    // against 21 GB/s, measured on rows of a 4K screen).
    return libdeflate_adler32(adler, data.data(), data.size());
}

std::uint32_t adler32_zeros(std::uint32_t adler, std::uint64_t count) noexcept {
    // Zeros leave the first sum as it is and add it to the second once each.
    constexpr std::uint64_t kModulus = 65521;
    const std::uint64_t first = adler & 0xFFFF;
    const std::uint64_t second = (adler >> 16) + (count % kModulus) * first;
    return static_cast<std::uint32_t>((second % kModulus) << 16 | first);
}

}  // namespace mv_core::image::png
