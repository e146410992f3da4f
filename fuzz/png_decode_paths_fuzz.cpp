// The two PNG decoders keep one rule: every file the quick truecolour
// decoder takes gives the same image, or the same error, through the
// general one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/check.h"
#include "mv-core/src/image/png/general_decode.h"
#include "mv-core/src/image/png/truecolour_decode.h"

namespace png = mv_core::image::png;

namespace {
constexpr std::uint64_t kMaxPixels = 1u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto quick = png::decode_truecolour(bytes, kMaxPixels);
    if (!quick) return 0;
    auto general = png::decode_general(bytes, kMaxPixels);
    MV_FUZZ_CHECK(bool(*quick) == bool(general), "one decoder took what the other refused");
    if (general) {
        MV_FUZZ_CHECK((*quick)->width() == general->width() &&
                          (*quick)->height() == general->height() &&
                          std::ranges::equal((*quick)->pixels(), general->pixels()),
                      "the decoders gave different images");
    } else {
        MV_FUZZ_CHECK(quick->error() == general.error(), "the decoders gave different errors");
    }
    return 0;
}
