// Times the PDF export of a recorded guide and reports its peak memory:
//   mv-steps-export-bench [steps]
// The guide holds `steps` (100) screenshots of 2560 x 1440 as the session
// keeps them, PNG files in memory, each with a click to mark. Peak memory
// is the resident high-water mark (Linux only), reset just before the
// export; "added" is that peak less the resident size before it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/src/state/app_state.h"
#include "app/src/steps/export.h"
#include "app/src/steps/session.h"
#include "bench/synthetic_images.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/pdf/page_pipeline.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace {

// A figure of /proc/self/status in bytes; 0 where there is none.
std::uint64_t proc_status(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size(), key) == 0) {
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
        }
    }
    return 0;
}

// The guide's pages as the export makes them: decoded, then marked.
class MarkedPngPages final : public mv_core::pdf::PageSource {
public:
    explicit MarkedPngPages(const std::vector<mirvane_lib::steps::StepRecord>& steps)
        : steps_(steps) {}
    std::size_t page_count() const override { return steps_.size(); }
    mv_core::Result<mv_core::pdf::PagePixels> page(std::size_t index) const override {
        auto picture = mv_core::image::png::decode_png(steps_[index].png, 1u << 28);
        if (!picture) return std::move(picture).error();
        mirvane_lib::steps::draw_step_marker(*picture, *steps_[index].point);
        return mv_core::pdf::PagePixels::owned(std::move(*picture));
    }

private:
    const std::vector<mirvane_lib::steps::StepRecord>& steps_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    constexpr std::uint32_t kWidth = 2560, kHeight = 1440;

    auto state = std::make_unique<mirvane_lib::state::AppState>();
    auto session = std::make_unique<mirvane_lib::steps::StepsSession>();
    session->title = "Bench guide";
    session->started = "2026-01-02 03:04";
    double stored = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto screen = mv_bench::screenshot_like(kWidth, kHeight);
        screen.mutable_pixels()[(i % 64) * 4] ^= 0xFF;  // no two alike
        auto png = mv_core::image::png::encode_png(screen.view());
        if (!png) return 1;
        mirvane_lib::steps::StepRecord step;
        step.uid = i + 1;
        step.text = "Click 'Save'";
        step.time = "03:04:05";
        step.width = kWidth;
        step.height = kHeight;
        step.point = mv_core::Point{static_cast<std::int32_t>(100 + i * 20), 700};
        step.png = std::move(*png);
        stored += double(step.png.size());
        session->steps.push_back(std::move(step));
    }
    state->steps = std::move(session);
    std::printf("%zu steps of %ux%u, %.1f MB of PNG in the session\n", count, kWidth, kHeight,
                stored / 1e6);

    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = proc_status("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto pdf = mirvane_lib::steps::build_steps_export(*state, mirvane_lib::steps::ExportFormat::Pdf,
                                                      {2026, 1, 2, 3, 4, 5, 0});
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t peak = proc_status("VmHWM:");
    if (!pdf) {
        std::printf("export failed: %s\n", pdf.error().c_str());
        return 1;
    }
    std::printf("PDF %.0f ms, %.1f MB written", ms, double(pdf->size()) / 1e6);
    if (peak != 0) {
        std::printf(", resident before %.1f MB, peak %.1f MB, added %.1f MB", before / 1e6,
                    peak / 1e6, (double(peak) - double(before)) / 1e6);
    }
    std::printf(" on %u cores\n", mv_core::pdf::default_page_workers());

    // The same document on one core, as the writer made it before.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t one_before = proc_status("VmRSS:");
    const auto one_start = std::chrono::steady_clock::now();
    const MarkedPngPages pages(state->steps->steps);
    auto one_core = mv_core::pdf::write_pdf(pages, state->steps->title, 1);
    const double one_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - one_start)
            .count();
    const std::uint64_t one_peak = proc_status("VmHWM:");
    if (!one_core) return 1;
    std::printf("PDF on 1 core %.0f ms", one_ms);
    if (one_peak != 0) {
        std::printf(", resident before %.1f MB, peak %.1f MB, added %.1f MB", one_before / 1e6,
                    one_peak / 1e6, (double(one_peak) - double(one_before)) / 1e6);
    }
    std::printf("\n%.2fx the one-core time; the same bytes: %s\n", one_ms / ms,
                *one_core == *pdf ? "yes" : "NO");
    std::printf("(every picture decoded at once would be %.1f MB)\n",
                double(count) * kWidth * kHeight * 4 / 1e6);
    return 0;
}
