// Times the PNG encoder and decoder and the overlay dimming on 4K images:
//   mv-image-bench [runs] [screenshot.png...]
// PNG files given (real screenshots; bench/render_screenshots.mjs makes
// some of the pages at 3840x2160) are encoded too.
// Each figure is the best of `runs` (default 5) runs: wall time, and the
// processor time of the whole process (all its threads; on POSIX, where
// std::clock counts it), which a busy machine distorts less.
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/previous_png_decode.h"
#include "bench/previous_png_encode.h"
#include "bench/synthetic_images.h"
#include "mv-core/src/image/dim.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"

#ifdef MV_BENCH_LIBPNG
#include <png.h>
#endif

namespace {

using mv_core::image::Image;
using Bytes = std::vector<std::uint8_t>;

int runs = 5;

double last_cpu_ms = 0;  // processor time of the last best_ms

double best_ms(const std::function<void()>& work) {
    double best = 1e300;
    last_cpu_ms = 1e300;
    for (int i = 0; i < runs; ++i) {
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        last_cpu_ms =
            std::min(last_cpu_ms, 1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC);
    }
    return best;
}

double wall_ms(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The best wall times of two pieces of work run in turns, `runs` times each.
std::pair<double, double> best_ms_of_both(const std::function<void()>& first,
                                          const std::function<void()>& second) {
    double best_first = 1e300, best_second = 1e300;
    for (int i = 0; i < runs; ++i) {
        best_first = std::min(best_first, wall_ms(first));
        best_second = std::min(best_second, wall_ms(second));
    }
    return {best_first, best_second};
}

Bytes ours(const Image& image, unsigned threads) {
    auto png = mv_core::image::png::encode_png(image.view(), threads);
    if (!png) {
        std::fprintf(stderr, "encode failed: %s\n", png.error().display().c_str());
        std::exit(1);
    }
    return std::move(*png);
}

#ifdef MV_BENCH_LIBPNG
void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// libpng at its fastest deflate level with every filter tried per row,
// reading the BGRx rows directly (bgr and filler transforms).
Bytes libpng_encode(const Image& image) {
    Bytes out;
    out.reserve(image.pixels().size() / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, append, nullptr);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        png_write_row(png, image.view().row(y).data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes libpng_decode(const Bytes& file) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) std::abort();
    img.format = PNG_FORMAT_BGRA;
    Bytes pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) std::abort();
    return pixels;
}
#endif

// Exits unless libspng reads `file` back to the colours of `image`.
void check_round_trip(const char* name, const Image& image, const Bytes& file);

// Our encoder and the one before it on `threads` threads, taken turn about
// so that a busy spell of the machine meets both.
struct EncodeTimes {
    unsigned threads = 1;
    double ms = 0, before_ms = 0;
    Bytes file, before_file;
};

EncodeTimes time_encoders(const Image& image, unsigned threads) {
    EncodeTimes times;
    times.threads = threads;
    std::tie(times.ms, times.before_ms) = best_ms_of_both(
        [&] { times.file = ours(image, threads); },
        [&] { times.before_file = mv_bench::previous_png_encode(image.view(), threads); });
    return times;
}

// One thread, the eight the goal names, and every processor.
void encode_figures(const char* name, const Image& image, unsigned cores) {
    std::vector<EncodeTimes> rows;
    for (const unsigned threads : {1u, std::min(8u, cores), cores}) {
        if (rows.empty() || rows.back().threads != threads) {
            rows.push_back(time_encoders(image, threads));
        }
    }
    for (const EncodeTimes& row : rows) {
        check_round_trip(name, image, row.file);
        check_round_trip(name, image, row.before_file);
        std::printf(
            "%-11s ours, %2u threads   %8.1f ms %10zu bytes; before %8.1f ms %10zu bytes "
            "(%.2fx)\n",
            name, row.threads, row.ms, row.file.size(), row.before_ms, row.before_file.size(),
            row.before_ms / row.ms);
    }
#ifdef MV_BENCH_LIBPNG
    Bytes reference;
    const double tl = best_ms([&] { reference = libpng_encode(image); });
    std::printf("%-11s libpng, level 1    %8.1f ms %10zu bytes\n", name, tl, reference.size());
    const double size = double(reference.size());
    std::printf("%-11s libpng / ours:", name);
    for (const EncodeTimes& row : rows) {
        std::printf(" %u threads %.2fx (before %.2fx);", row.threads, tl / row.ms,
                    tl / row.before_ms);
    }
    std::printf(" size / libpng's: %.3f (before %.3f)\n", rows[0].file.size() / size,
                rows[0].before_file.size() / size);
#endif
}

// The pixels of a PNG file, or an exit.
Image read_png(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto image = mv_core::image::png::decode_png(file, mv_core::image::png::kDecodeLimitPixels);
    if (!in.is_open() || !image) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::move(*image);
}

// The decoder as it was: libspng's rows of red, green, blue and alpha into
// a frame, red and blue swapped after.
Bytes libspng_decode(const Bytes& file) {
    spng_ctx* ctx = spng_ctx_new(0);
    std::size_t size = 0;
    Bytes frame;
    if (spng_set_png_buffer(ctx, file.data(), file.size()) != 0 ||
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0) {
        std::abort();
    }
    frame.resize(size);
    if (spng_decode_image(ctx, frame.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        std::abort();
    }
    spng_ctx_free(ctx);
    for (std::size_t i = 0; i < size; i += 4) std::swap(frame[i], frame[i + 2]);
    return frame;
}

void check_round_trip(const char* name, const Image& image, const Bytes& file) {
    const Bytes back = libspng_decode(file);
    const auto pixels = image.pixels();
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (std::memcmp(&pixels[i], &back[i], 3) != 0 || back[i + 3] != 255) {
            std::fprintf(stderr, "%s: libspng reads other colours back\n", name);
            std::exit(1);
        }
    }
}

// One file decoded by ours, by our decoder as it was before (for the RGB
// files it takes), by the libspng way it replaced and by libpng into the
// same blue-green-red-alpha layout, in the same run.
void decode_file(const char* name, const char* writer, const Bytes& file) {
    const auto decode_ours = [&] {
        auto decoded =
            mv_core::image::png::decode_png(file, mv_core::image::png::kDecodeLimitPixels);
        if (!decoded) std::abort();
    };
    const auto previous = mv_bench::previous_png_decode(file);
    const bool before = previous.has_value();
    const auto decoded =
        mv_core::image::png::decode_png(file, mv_core::image::png::kDecodeLimitPixels);
    if (!decoded || !std::ranges::equal(decoded->pixels(), libspng_decode(file)) ||
        (before && !std::ranges::equal(decoded->pixels(), *previous))) {
        std::fprintf(stderr, "%s: the decoders disagree\n", name);
        std::exit(1);
    }
    double ours_ms = 0, before_ms = 0;
    if (before) {
        // Taken turn about, so that a busy spell of the machine meets both.
        std::tie(ours_ms, before_ms) = best_ms_of_both(decode_ours, [&] {
            if (!mv_bench::previous_png_decode(file)) std::abort();
        });
    } else {
        ours_ms = best_ms(decode_ours);
    }
    const double spng_ms = best_ms([&] { libspng_decode(file); });
    std::printf("%-11s decode, %-7s file %10zu bytes: ours %6.1f ms, libspng %6.1f ms (%.2fx)",
                name, writer, file.size(), ours_ms, spng_ms, spng_ms / ours_ms);
    if (before) std::printf(", before %6.1f ms (%.2fx)", before_ms, before_ms / ours_ms);
#ifdef MV_BENCH_LIBPNG
    if (!std::ranges::equal(decoded->pixels(), libpng_decode(file))) {
        std::fprintf(stderr, "%s: libpng reads other pixels\n", name);
        std::exit(1);
    }
    const double libpng_ms = best_ms([&] { libpng_decode(file); });
    std::printf(", libpng %6.1f ms (%.2fx", libpng_ms, libpng_ms / ours_ms);
    if (before) std::printf("; before %.2fx", libpng_ms / before_ms);
    std::printf(")");
#endif
    std::printf("\n");
}

void decode_figures(const char* name, const Image& image) {
    decode_file(name, "ours", ours(image, 1));
#ifdef MV_BENCH_LIBPNG
    decode_file(name, "libpng", libpng_encode(image));
#endif
}

// The machine's load averages over 1, 5 and 15 minutes, which the figures
// depend on; nothing where the system does not keep them.
void print_load(const char* when) {
#ifndef _WIN32
    double load[3];
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %s: %.2f, %.2f, %.2f\n", when, load[0], load[1], load[2]);
    }
#else
    (void)when;
#endif
}

void dim_figures(const Image& image) {
    const auto source = image.pixels();
    Bytes dest(source.size());
    const double copy_ms = best_ms([&] { std::memcpy(dest.data(), source.data(), source.size()); });
    const double dim_ms = best_ms([&] { mv_core::image::dim_for_overlay(source, dest); });
    const double dim1_ms = best_ms([&] { mv_core::image::dim_on_processors(source, dest, 1); });
    std::printf(
        "dimming %zu bytes: memcpy %.2f ms, dim %.2f ms (%.2fx memcpy), "
        "one thread %.2f ms (%.2fx)\n",
        source.size(), copy_ms, dim_ms, dim_ms / copy_ms, dim1_ms, dim1_ms / copy_ms);
}

}  // namespace

int main(int argc, char** argv) {
    int first_file = 1;
    if (argc > 1 && std::atoi(argv[1]) > 0) runs = std::atoi(argv[first_file++]);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const Image screen = mv_bench::screenshot_like(3840, 2160);
    const Image photo = mv_bench::photo_like(3840, 2160);
    std::printf("3840x2160, best of %d runs, %u logical processors\n", runs, cores);
    print_load("at the start");
    encode_figures("screenshot", screen, cores);
    encode_figures("photo", photo, cores);
    for (int i = first_file; i < argc; ++i) {
        const Image real = read_png(argv[i]);
        const std::string name =
            std::string(std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i]);
        std::printf("%s: %ux%u\n", argv[i], real.width(), real.height());
        encode_figures(name.substr(0, 11).c_str(), real, cores);
    }
    decode_figures("screenshot", screen);
    decode_figures("photo", photo);
    dim_figures(screen);
    print_load("at the end");
}
