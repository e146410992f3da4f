// Times a ZIP gallery and a PDF of 200 full-HD screenshots and reports the
// peak memory of each:
//   mv-export-bench [images]
// The inputs are PNG files in memory, as the export commands hold them.
// Peak memory is the resident high-water mark of the process (Linux only),
// reset before each export; "extra" is that peak less the resident size
// just before the export started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/synthetic_images.h"
#include "mv-core/src/exports/gallery.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/pdf/page_pipeline.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The resident-set figure `key` of /proc/self/status in bytes; 0 elsewhere.
std::uint64_t status_bytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::string(key).size(), nullptr, 10) * 1024;
    }
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
    double ms = 0;
    double cpu_ms = 0;  // processor time of the process
    std::uint64_t before = 0;
    std::uint64_t peak = 0;
    std::uint64_t output = 0;
};

template <typename Work>
Run measure(Work&& work) {
    Run run;
    reset_peak();
    run.before = status_bytes("VmRSS:");
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    run.output = work();
    run.cpu_ms = double(std::clock() - cpu_start) * 1000 / CLOCKS_PER_SEC;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peak = status_bytes("VmHWM:");
    return run;
}

void report(const char* name, const Run& run) {
    const double mb = 1e6;
    if (run.peak == 0) {
        std::printf(
            "%-13s %7.0f ms (cpu %7.0f ms)  output %6.1f MB  (peak memory not measured here)\n",
            name, run.ms, run.cpu_ms, run.output / mb);
        return;
    }
    std::printf(
        "%-13s %7.0f ms (cpu %7.0f ms)  output %6.1f MB  resident before %6.1f MB  peak %6.1f MB  "
        "extra %6.1f MB\n",
        name, run.ms, run.cpu_ms, run.output / mb, run.before / mb, run.peak / mb,
        (run.peak - run.before) / mb);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

    // A few distinct screens, each file its own copy, as if read from disk.
    std::vector<Bytes> distinct;
    for (std::uint32_t i = 0; i < 4; ++i) {
        auto image = mv_bench::screenshot_like(kWidth, kHeight);
        image.mutable_pixels()[i * 4] ^= 0xFF;  // each screen a little different
        auto png = mv_core::image::png::encode_png(image.view());
        if (!png) return 1;
        distinct.push_back(std::move(*png));
    }
    std::printf("%zu images of %ux%u, PNG files of %.1f MB in all\n", count, kWidth, kHeight, [&] {
        double total = 0;
        for (std::size_t i = 0; i < count; ++i) total += distinct[i % 4].size();
        return total / 1e6;
    }());

    {
        std::vector<mv_core::exports::GalleryItem> items;
        for (std::size_t i = 0; i < count; ++i) {
            mv_core::exports::GalleryItem item;
            item.png = distinct[i % distinct.size()];
            item.local_time = "2024-03-05 14:07:09";
            item.app = "Bench.exe";
            item.title = "Screen " + std::to_string(i + 1);
            item.width = kWidth;
            item.height = kHeight;
            items.push_back(std::move(item));
        }
        const Run zip = measure([&] {
            auto archive = mv_core::exports::export_gallery(
                "Bench", std::move(items), mv_core::exports::GalleryFormat::Html,
                "2024-03-05 14:07", "en", {"Exported", "{n} captures", "Recognised text"},
                {2024, 3, 5, 14, 7, 9});
            return archive ? std::uint64_t(archive->size()) : 0;
        });
        report("ZIP", zip);
    }
    {
        std::vector<Bytes> files;
        for (std::size_t i = 0; i < count; ++i) files.push_back(distinct[i % distinct.size()]);
        const mv_core::pdf::PngPages pages(files, 1u << 28);
        // Beside the one-core figure: the writer as it ran before it used more.
        std::vector<std::uint8_t> one_core_doc;
        const Run one_core = measure([&] {
            auto doc = mv_core::pdf::write_pdf(pages, "Bench", 1);
            if (doc) one_core_doc = std::move(*doc);
            return std::uint64_t(one_core_doc.size());
        });
        report("PDF, 1 core", one_core);
        bool same = false;
        const Run parallel = measure([&] {
            auto doc = mv_core::pdf::write_pdf(pages, "Bench");
            if (!doc) return std::uint64_t{0};
            same = *doc == one_core_doc;
            return std::uint64_t(doc->size());
        });
        char name[32];
        std::snprintf(name, sizeof name, "PDF, %u cores", mv_core::pdf::default_page_workers());
        report(name, parallel);
        std::printf("%.2fx faster than on one core; the same bytes: %s\n",
                    one_core.ms / parallel.ms, same ? "yes" : "NO");
        std::printf("(decoding every page first would hold %.1f MB of pixels)\n",
                    double(count) * kWidth * kHeight * 4 / 1e6);
    }
    return 0;
}
