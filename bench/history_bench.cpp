// Times storing a capture in the library at 1080p and 4K, split into the
// steps made before the store's lock (digest, thumbnail) and those under it
// (writing the PNG, the insert with its lookup and read-back); then the
// listing, search and statistics of libraries of 10,000 and 100,000 rows.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/synthetic_images.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/resize.h"
#include "mv-history/src/digest/sha256.h"
#include "mv-history/src/store/history_store.h"

namespace {

using mv_history::store::HistoryStore;
using mv_history::store::NewCapture;
using mv_history::store::PreparedCapture;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::filesystem::path fresh_folder() {
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() /
                      ("mv-history-bench-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
}

void bench_add_capture(const std::filesystem::path& folder, std::uint32_t width,
                       std::uint32_t height) {
    auto store = HistoryStore::open(folder / "library");
    if (!store) {
        std::printf("open failed: %s\n", store.error().display().c_str());
        return;
    }
    const mv_core::image::Image image = mv_bench::screenshot_like(width, height);
    auto encode_start = Clock::now();
    auto png = mv_core::image::encode_png(image.view());
    const double encode_ms = ms_since(encode_start);
    if (!png) return;

    std::vector<double> digest, thumbnail, png_write, under_lock, insert_only, total;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        PreparedCapture prepared;
        prepared.width = width;
        prepared.height = height;
        prepared.sha256 = mv_history::digest::pixel_digest(image.view());
        digest.push_back(ms_since(start));

        const auto thumb_start = Clock::now();
        const auto thumb = mv_core::image::resize_to_fit(image.view(), 360, 240);
        prepared.thumbnail_png = std::move(*mv_core::image::encode_png(thumb.view()));
        thumbnail.push_back(ms_since(thumb_start));

        // The file write alone, into a file of its own, for the split below.
        const auto write_start = Clock::now();
        const std::string bytes(png->begin(), png->end());
        (void)mv_core::file_io::write_file(folder / ("write-" + std::to_string(round)), bytes);
        png_write.push_back(ms_since(write_start));

        NewCapture capture;
        capture.created_ms = 1709644029000 + round;
        capture.local_time = "2024-03-05 14:07:09";
        capture.source = "region";
        const auto store_start = Clock::now();
        auto added = store->add_prepared_capture(prepared, *png, capture);
        const double store_ms = ms_since(store_start);
        if (!added) {
            std::printf("add failed: %s\n", added.error().display().c_str());
            return;
        }
        under_lock.push_back(store_ms);

        // The insert alone: the same row once more, by the same statement.
        const auto insert_start = Clock::now();
        auto insert = store->connection().prepare(
            "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, "
            "monitor, bytes, sha256, saved_path, file_rel, thumb_rel) SELECT created_ms, "
            "local_time, width, height, source, app, title, monitor, bytes, sha256, saved_path, "
            "file_rel, thumb_rel FROM captures WHERE id = ?1");
        if (!insert || !insert->bind(1, added->item.id) || !insert->run()) return;
        insert_only.push_back(ms_since(insert_start));
        total.push_back(ms_since(start) - png_write.back());  // without the extra write
    }
    std::printf(
        "add_capture %ux%u (PNG %zu bytes)\n"
        "  before the lock: digest %.2f ms, thumbnail %.2f ms\n"
        "  under the lock: %.2f ms for lookup, folders, both file writes, insert and read-back;\n"
        "                  of which writing the PNG takes %.2f ms and the insert %.2f ms\n"
        "  total %.2f ms (the caller's encode_png of the full image, not part of it: %.1f ms)\n",
        width, height, png->size(), median(digest), median(thumbnail), median(under_lock),
        median(png_write), median(insert_only), median(total), encode_ms);
}

void in_fresh_folder(const std::function<void(const std::filesystem::path&)>& body) {
    const auto folder = fresh_folder();
    body(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// A library of `rows` captures written straight into the database (half of
// them with 2 KB of recognised text, one in a hundred of those mentioning
// an invoice), then the listing and statistics the main window asks for.
void bench_listing(const std::filesystem::path& folder, std::int64_t rows) {
    auto store = HistoryStore::open(folder / "library");
    if (!store) return;
    std::string text;
    while (text.size() < 2048) text += "lorem ipsum dolor sit amet consectetur ";
    text.resize(2048);
    auto& db = store->connection();
    (void)db.execute("BEGIN");
    auto fill = db.prepare(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
        "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, bytes, "
        "sha256, ocr_text, file_rel, thumb_rel) SELECT 1700000000000 + i * 60000, "
        "strftime('%Y-%m-%d %H:%M:%S', 1700000000 + i * 60, 'unixepoch'), 1920, 1080, 'region', "
        "'app' || (i % 40) || '.exe', 'Window ' || i, 200000, printf('%064d', i), "
        "CASE WHEN i % 2 = 1 THEN NULL WHEN i % 200 = 0 THEN 'invoice ' || ?2 ELSE ?2 END, "
        "'items/x/' || i || '.png', 'items/x/' || i || '.thumb.png' FROM n");
    if (!fill || !fill->bind(1, rows) || !fill->bind(2, text) || !fill->run()) return;
    (void)db.execute("COMMIT");

    const auto time_list = [&](const mv_history::store::HistoryQuery& query) {
        std::vector<double> times;
        std::size_t found = 0;
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            auto items = store->list_items(query);
            times.push_back(ms_since(start));
            found = items ? items->size() : 0;
        }
        return std::make_pair(median(times), found);
    };
    mv_history::store::HistoryQuery page;
    page.limit = 120;
    const auto first = time_list(page);
    page.offset = static_cast<std::uint32_t>(rows * 9 / 10);
    const auto deep = time_list(page);
    page.offset = 0;
    page.text = "invoice";
    const auto hit = time_list(page);
    page.text = "no such words";
    const auto miss = time_list(page);
    std::vector<double> stats_times;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        (void)store->stats("2023-11-20", 1700000000000);
        stats_times.push_back(ms_since(start));
    }
    std::printf(
        "history_list %lld rows: first page %.2f ms (%zu items), offset %u %.2f ms (%zu), search "
        "hit %.2f ms (%zu), search miss %.2f ms (%zu); history_stats %.2f ms\n",
        static_cast<long long>(rows), first.first, first.second,
        page.offset == 0 ? static_cast<unsigned>(rows * 9 / 10) : page.offset, deep.first,
        deep.second, hit.first, hit.second, miss.first, miss.second, median(stats_times));
}

int main() {
    std::printf("medians of %d rounds\n", kRounds);
    in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 1920, 1080); });
    in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 3840, 2160); });
    in_fresh_folder([](const auto& folder) { bench_listing(folder, 10000); });
    in_fresh_folder([](const auto& folder) { bench_listing(folder, 100000); });
    return 0;
}
