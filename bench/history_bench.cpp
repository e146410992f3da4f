// Times storing a capture in the library at 1080p and 4K, split into the
// steps made before the store's lock (digest, thumbnail) and those under it
// (writing the PNG, the insert with its lookup and read-back); then the
// listing, search and statistics of libraries of 10,000 and 100,000 rows,
// each beside the statements of the layout before its indexes.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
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
    auto png = mv_core::image::png::encode_png(image.view());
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
        prepared.thumbnail_png = std::move(*mv_core::image::png::encode_png(thumb.view()));
        thumbnail.push_back(ms_since(thumb_start));

        // The file write alone, into a file of its own, for the split below.
        const auto write_start = Clock::now();
        const std::string bytes(png->begin(), png->end());
        (void)mv_core::files::write_file(folder / ("write-" + std::to_string(round)), bytes);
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

// The statements of the layout before the search index and the reading
// indexes, run on a copy of the library without them: the baseline.
constexpr const char* kBaselineColumns =
    "id, created_ms, local_time, width, height, source, app, title, monitor, bytes, sha256, "
    "saved_path, favorite, tags, pinned, copied, file_rel, thumb_rel, ocr_text IS NOT NULL, "
    "(edit_json IS NOT NULL AND edit_base IN (SELECT id FROM captures))";
constexpr const char* kBaselineText =
    " AND (app LIKE ?1 ESCAPE '\\' OR title LIKE ?1 ESCAPE '\\' OR tags LIKE ?1 ESCAPE '\\'"
    " OR IFNULL(saved_path,'') LIKE ?1 ESCAPE '\\' OR local_time LIKE ?1 ESCAPE '\\'"
    " OR source LIKE ?1 ESCAPE '\\' OR IFNULL(ocr_text,'') LIKE ?1 ESCAPE '\\'"
    " OR (CAST(width AS TEXT) || 'x' || CAST(height AS TEXT)) LIKE ?1 ESCAPE '\\')";
constexpr const char* kBaselineStats[] = {
    "SELECT COUNT(*) FROM captures",
    "SELECT COUNT(*) FROM captures WHERE local_time LIKE '2023-11-20%'",
    "SELECT COUNT(*) FROM captures WHERE created_ms >= 1700000000000",
    "SELECT COUNT(*) FROM captures WHERE favorite = 1",
    "SELECT IFNULL(SUM(bytes), 0) FROM captures",
    "SELECT IFNULL(SUM(pinned), 0) FROM captures",
    "SELECT IFNULL(SUM(copied), 0) FROM captures",
    "SELECT app, COUNT(*) c FROM captures WHERE app <> '' GROUP BY app ORDER BY c DESC, app "
    "LIMIT 30",
    "SELECT DISTINCT substr(local_time, 1, 10) d FROM captures ORDER BY d DESC LIMIT 400",
};

// Runs `sql` (with the pattern as ?1 when it has one) to its end; the rows.
std::size_t run_rows(mv_history::sqlite::Connection& db, const std::string& sql,
                     const std::string& pattern) {
    auto statement = db.prepare(sql);
    if (!statement) {
        std::printf("baseline failed: %s\n", statement.error().display().c_str());
        return 0;
    }
    if (statement->parameter_count() >= 1) (void)statement->bind(1, pattern);
    std::size_t rows = 0;
    for (;;) {
        auto row = statement->step();
        if (!row || !*row) return rows;
        ++rows;
    }
}

template <typename Body>
std::pair<double, std::size_t> timed(Body&& body) {
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        found = body();
        times.push_back(ms_since(start));
    }
    return {median(times), found};
}

void print_row(const char* what, std::pair<double, std::size_t> before,
               std::pair<double, std::size_t> after) {
    std::printf("  %-34s before %9.2f ms (%4zu rows)  after %8.2f ms (%4zu rows)  %7.1fx\n", what,
                before.first, before.second, after.first, after.second,
                before.first / std::max(after.first, 0.001));
}

// Fills a library with `rows` captures written straight into the database
// (half of them with 2 KB of recognised text, one in a hundred of those
// mentioning an invoice).
bool fill_library(HistoryStore& store, std::int64_t rows) {
    std::string text;
    while (text.size() < 2048) text += "lorem ipsum dolor sit amet consectetur ";
    text.resize(2048);
    auto& db = store.connection();
    (void)db.execute("BEGIN");
    auto fill = db.prepare(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
        "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, bytes, "
        "sha256, ocr_text, file_rel, thumb_rel) SELECT 1700000000000 + i * 60000, "
        "strftime('%Y-%m-%d %H:%M:%S', 1700000000 + i * 60, 'unixepoch'), 1920, 1080, 'region', "
        "'app' || (i % 40) || '.exe', 'Window ' || i, 200000, printf('%064d', i), "
        "CASE WHEN i % 2 = 1 THEN NULL WHEN i % 200 = 0 THEN 'invoice ' || ?2 ELSE ?2 END, "
        "'items/x/' || i || '.png', 'items/x/' || i || '.thumb.png' FROM n");
    if (!fill || !fill->bind(1, rows) || !fill->bind(2, text) || !fill->run()) return false;
    return static_cast<bool>(db.execute("COMMIT"));
}

}  // namespace

// The listing, search and statistics the main window asks for, on the
// library as it is now and, side by side, with the statements of before on
// a copy without the search index and the reading indexes.
void bench_listing(const std::filesystem::path& folder, std::int64_t rows) {
    const std::filesystem::path root = folder / "library";
    const std::filesystem::path old_root = folder / "baseline";
    {
        auto store = HistoryStore::open(root);
        if (!store || !fill_library(*store, rows)) return;
    }
    std::filesystem::create_directories(old_root);
    std::filesystem::copy_file(root / "library.db", old_root / "library.db");
    auto old_db = mv_history::sqlite::Connection::open((old_root / "library.db").string(),
                                                       SQLITE_OPEN_READWRITE);
    if (!old_db || !old_db->execute(
                       "DROP TRIGGER captures_search_insert; DROP TRIGGER captures_search_delete; "
                       "DROP TRIGGER captures_search_update; DROP TABLE captures_search; "
                       "DROP INDEX idx_captures_order; DROP INDEX idx_captures_figures; "
                       "DROP INDEX idx_captures_day; DROP INDEX idx_captures_files; VACUUM")) {
        std::printf("baseline copy failed\n");
        return;
    }

    const auto open_start = Clock::now();
    auto store = HistoryStore::open(root);
    const double open_ms = ms_since(open_start);
    if (!store) return;
    const auto sweep = timed([&] {
        auto removed = store->sweep_pending_files(std::numeric_limits<std::int64_t>::max());
        return removed ? static_cast<std::size_t>(*removed) : 0;
    });

    const auto list = [&](const char* text, std::uint32_t offset) {
        mv_history::store::HistoryQuery page;
        page.limit = 120;
        page.offset = offset;
        page.text = text;
        return timed([&] {
            auto items = store->list_items(page);
            return items ? items->size() : 0;
        });
    };
    const auto old_list = [&](const char* text, std::uint32_t offset) {
        std::string sql = std::string("SELECT ") + kBaselineColumns + " FROM captures WHERE 1=1";
        if (*text) sql += kBaselineText;
        sql += " ORDER BY created_ms DESC, id DESC LIMIT 120 OFFSET " + std::to_string(offset);
        const std::string pattern = mv_history::store::search_pattern(text);
        return timed([&] { return run_rows(*old_db, sql, pattern); });
    };
    const auto deep = static_cast<std::uint32_t>(rows * 9 / 10);
    std::printf(
        "history, %lld rows (open %.2f ms, of which the sweep of unfinished adds %.2f ms)\n",
        static_cast<long long>(rows), open_ms, sweep.first);
    print_row("first page", old_list("", 0), list("", 0));
    print_row(("page at offset " + std::to_string(deep)).c_str(), old_list("", deep),
              list("", deep));
    print_row("search hit \"invoice\"", old_list("invoice", 0), list("invoice", 0));
    print_row("search miss \"no such words\"", old_list("no such words", 0),
              list("no such words", 0));
    print_row("search miss, two characters \"zq\"", old_list("zq", 0), list("zq", 0));
    const auto old_stats = timed([&] {
        std::size_t total = 0;
        for (const char* sql : kBaselineStats) total += run_rows(*old_db, sql, "");
        return total;
    });
    const auto new_stats = timed([&] {
        auto stats = store->stats("2023-11-20", 1700000000000);
        return stats ? static_cast<std::size_t>(stats->streak_days) : 0;
    });
    print_row("history_stats", old_stats, new_stats);
}

int main() {
    std::printf("medians of %d rounds\n", kRounds);
    in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 1920, 1080); });
    in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 3840, 2160); });
    in_fresh_folder([](const auto& folder) { bench_listing(folder, 10000); });
    in_fresh_folder([](const auto& folder) { bench_listing(folder, 100000); });
    return 0;
}
