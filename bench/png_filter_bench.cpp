// Times the PNG row filter (BGRx to RGB, the five filter types scored, the
// chosen one written) on 4K images, on each instruction set path:
//   mv-png-filter-bench [runs]
// Each figure is the best of `runs` (default 7) passes over the image on one
// thread; MB/s counts the BGRx input. Ratios are to the scalar path measured
// in the same run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/synthetic_images.h"
#include "mv-core/src/image/png/filter.h"

namespace {

using mv_core::image::Image;
using mv_core::image::png::FilterPath;
using mv_core::image::png::RowFilter;

// Both test images use this size, so one image is 3840 × 2160 × 4 = 33,177,600 bytes of BGRx.
constexpr std::uint32_t kWidth = 3840;
constexpr std::uint32_t kHeight = 2160;

const char* name(FilterPath path) {
    switch (path) {
        case FilterPath::Scalar:
            return "scalar";
        case FilterPath::Sse2:
            return "SSE2";
        case FilterPath::Avx2:
            return "AVX2";
    }
    return "?";
}

// Filters the whole image from top to bottom with one RowFilter, writing the rows back to back.
// `out` must already hold height × filtered_size() bytes, since nothing here grows it.
void filter_image(const Image& image, FilterPath path, std::vector<std::uint8_t>& out) {
    const auto view = image.view();
    RowFilter filter(view.width(), path);
    for (std::uint32_t y = 0; y < view.height(); ++y) {
        // The last row has no row below it, so it passes null instead of asking the view for a row
        // past the end.
        const std::uint8_t* next = y + 1 < view.height() ? view.row(y + 1).data() : nullptr;
        filter.filter(view.row(y), out.data() + std::size_t{y} * filter.filtered_size(), next);
    }
}

// The smallest time is kept because interruptions by other work can only lengthen a pass. `runs`
// must be at least 1, or the starting value 1e300 would come back as the result; main guarantees
// that.
double best_ms(int runs, const Image& image, FilterPath path, std::vector<std::uint8_t>& out) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        filter_image(image, path, out);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so an argument such as "abc" ends up as one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const struct {
        const char* name;
        Image image;
    } images[] = {{"screenshot", mv_bench::screenshot_like(kWidth, kHeight)},
                  {"photo", mv_bench::photo_like(kWidth, kHeight)}};
    const double megabytes = double(kWidth) * kHeight * 4 / 1e6;
    std::printf("PNG row filter, %ux%u, best of %d, one thread, best path here: %s\n", kWidth,
                kHeight, runs, name(mv_core::image::png::best_filter_path()));
    for (const auto& entry : images) {
        const std::size_t size = RowFilter(kWidth).filtered_size() * kHeight;
        std::vector<std::uint8_t> reference(size, 0), out(size, 0);
        // The scalar result is made outside the timing and serves twice: for the count of filter
        // types and as the bytes that each path's output must equal.
        filter_image(entry.image, FilterPath::Scalar, reference);
        std::array<std::size_t, 5> types{};
        // size / kHeight is the length of one filtered row, and a row's first byte is its filter
        // type, 0 to 4, which picks the counter.
        for (std::size_t y = 0; y < kHeight; ++y) ++types[reference[y * (size / kHeight)]];
        std::printf("%s: rows by filter type None %zu, Sub %zu, Up %zu, Average %zu, Paeth %zu\n",
                    entry.name, types[0], types[1], types[2], types[3], types[4]);
        double scalar_ms = 0;
        // Scalar has to come first: the later paths divide its time by theirs.
        for (const FilterPath path : {FilterPath::Scalar, FilterPath::Sse2, FilterPath::Avx2}) {
            if (!mv_core::image::png::filter_path_supported(path)) {
                std::printf("  %-7s not supported by this processor\n", name(path));
                continue;
            }
            const double ms = best_ms(runs, entry.image, path, out);
            if (path == FilterPath::Scalar) scalar_ms = ms;
            // A pass of 20 ms prints 33.1776 / 20 × 1000 = 1659 MB/s. A ratio above 1 means faster
            // than scalar. The comparison sees what the last timed pass left in `out`.
            std::printf("  %-7s %8.2f ms %8.0f MB/s  %5.2fx scalar%s\n", name(path), ms,
                        megabytes / ms * 1000, scalar_ms / ms,
                        out == reference ? "" : "  OUTPUT DIFFERS FROM SCALAR");
        }
    }
    return 0;
}
