// Times storing a capture in the library at 1080p and 4K, split into the
// steps made before the store's lock (digest, thumbnail) and those under it
// (writing the PNG, the insert with its lookup and read-back); then the
// opening, listing, search and statistics of libraries of 10,000, 100,000
// and 1,000,000 rows, each beside the best plain SQLite statement for the
// same answer on a copy of the same rows.
//   mv-history-bench [list]   ("list": the libraries only)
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

// Fills throwaway libraries under the temporary folder and prints median times as text. main gives
// each run a folder of its own through in_fresh_folder, which deletes it afterwards. The adding
// bench makes the digest and the thumbnail itself, so that each step gets its own clock. The
// listing bench fills a library, closes it, copies its database file, then times each case through
// the store and as plain SQL on the copy. That order matters: the file is copied while the store
// is closed, and the extra indexes go on the copy alone.
constexpr int kRounds = 9;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so the caller's list keeps its order. The list must not be empty. Nine values give
// index 4, the true middle; an even count would give the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// create_directories also accepts a folder that already exists, so it is the two random numbers in
// the name that keep runs apart.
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
    // The image is made and encoded once, outside the rounds, so encode_ms is a single run and not
    // a median like the other figures.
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

        // A second clock, so that the thumbnail's figure leaves out the digest; it covers both the
        // scaling and the encoding of the small PNG.
        const auto thumb_start = Clock::now();
        const auto thumb = mv_core::image::resize_to_fit(image.view(), 360, 240);
        prepared.thumbnail_png = std::move(*mv_core::image::png::encode_png(thumb.view()));
        thumbnail.push_back(ms_since(thumb_start));

        // The file write alone, into a file of its own, for the split below.
        const auto write_start = Clock::now();
        // The copy into a string counts towards the write time. Each round writes a new file,
        // "write-0" to "write-8", so no round overwrites an earlier one.
        const std::string bytes(png->begin(), png->end());
        (void)mv_core::files::write_file(folder / ("write-" + std::to_string(round)), bytes);
        png_write.push_back(ms_since(write_start));

        NewCapture capture;
        // Rounds are one millisecond apart, so the rows differ in created_ms although the picture
        // and its digest stay the same.
        capture.created_ms = 1709644029000 + round;
        capture.local_time = "2024-03-05 14:07:09";
        capture.source = "region";
        const auto store_start = Clock::now();
        auto added = store->add_prepared_capture(prepared, *png, capture);
        // Read before the result is checked, so that only the store's own work is timed.
        const double store_ms = ms_since(store_start);
        if (!added) {
            std::printf("add failed: %s\n", added.error().display().c_str());
            return;
        }
        under_lock.push_back(store_ms);

        // The insert alone: the same row once more, by the same statement.
        const auto insert_start = Clock::now();
        // The column list leaves out id, so the copied row does not claim the id of its original.
        // Preparing the statement is part of the time, and the copy stays in the table for the
        // later rounds.
        auto insert = store->connection().prepare(
            "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, "
            "monitor, bytes, sha256, saved_path, file_rel, thumb_rel) SELECT created_ms, "
            "local_time, width, height, source, app, title, monitor, bytes, sha256, saved_path, "
            "file_rel, thumb_rel FROM captures WHERE id = ?1");
        if (!insert || !insert->bind(1, added->item.id) || !insert->run()) return;
        insert_only.push_back(ms_since(insert_start));
        total.push_back(ms_since(start) - png_write.back());  // without the extra write
    }
    // Each figure is the median of its own list, so the parts may come from different rounds and
    // need not add up to the total.
    std::printf(
        "add_capture %ux%u (PNG %zu bytes)\n"
        "  before the lock: digest %.2f ms, thumbnail %.2f ms\n"
        "  under the lock: %.2f ms for lookup, folders, both file writes, insert and read-back;\n"
        "                  of which writing the PNG takes %.2f ms and the insert %.2f ms\n"
        "  total %.2f ms (the caller's encode_png of the full image, not part of it: %.1f ms)\n",
        width, height, png->size(), median(digest), median(thumbnail), median(under_lock),
        median(png_write), median(insert_only), median(total), encode_ms);
}

// The body must close its stores before it returns, which locals do by themselves, because Windows
// does not delete files that are still open. A failed removal is ignored and leaves the folder
// behind.
void in_fresh_folder(const std::function<void(const std::filesystem::path&)>& body) {
    const auto folder = fresh_folder();
    body(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Twenty expressions, the number of columns run_rows is told to read for each case. The recognised
// text is only tested for NULL, so listing a page does not fetch 2 KB per row.
constexpr const char* kColumns =
    "id, created_ms, local_time, width, height, source, app, title, monitor, bytes, sha256, "
    "saved_path, favorite, tags, pinned, copied, file_rel, thumb_rel, ocr_text IS NOT NULL, "
    "(edit_json IS NOT NULL AND edit_base IN (SELECT id FROM captures))";
// One pattern is tried against eight values, the last being the size as text, such as "1920x1080".
// The backslash lets a pattern hold a literal % or _. The leading space lets the string follow
// WHERE directly.
constexpr const char* kTextScan =
    " (app LIKE ?1 ESCAPE '\\' OR title LIKE ?1 ESCAPE '\\' OR tags LIKE ?1 ESCAPE '\\'"
    " OR IFNULL(saved_path,'') LIKE ?1 ESCAPE '\\' OR local_time LIKE ?1 ESCAPE '\\'"
    " OR source LIKE ?1 ESCAPE '\\' OR IFNULL(ocr_text,'') LIKE ?1 ESCAPE '\\'"
    " OR (CAST(width AS TEXT) || 'x' || CAST(height AS TEXT)) LIKE ?1 ESCAPE '\\')";
// The figures of history_stats, each by the plain statement that counts it.
constexpr const char* kPlainStats[] = {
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
// Indexes that the plain statements want, each made for one of them.
constexpr const char* kPlainIndexes =
    "CREATE INDEX plain_app ON captures (app, created_ms DESC, id DESC);"
    "CREATE INDEX plain_favorite ON captures (favorite, created_ms DESC, id DESC);"
    "CREATE INDEX plain_collection ON collection_items (collection_id, position);"
    "CREATE INDEX plain_figures ON captures (favorite, bytes, pinned, copied);";

// Runs `sql` (with `pattern` as ?1 when it has one) to its end, reading the
// first `columns` columns of each row as the store reads its items; the rows.
std::size_t run_rows(mv_history::sqlite::Connection& db, const std::string& sql,
                     const std::string& pattern, int columns = 0) {
    auto statement = db.prepare(sql);
    if (!statement) {
        std::printf("plain statement failed: %s\n", statement.error().display().c_str());
        return 0;
    }
    // Only the text scans contain ?1. The other statements have no parameter to bind, so the
    // pattern is left unused for them.
    if (statement->parameter_count() >= 1) (void)statement->bind(1, pattern);
    std::size_t rows = 0;
    for (;;) {
        auto row = statement->step();
        // An error and the end of the rows both stop the loop, and the count so far is returned.
        if (!row || !*row) return rows;
        for (int column = 0; column < columns; ++column) {
            // The text is thrown away; asking for it makes SQLite fetch the value and turn numbers
            // into text, which belongs in the measured time.
            if (!statement->is_null(column)) (void)statement->text(column);
        }
        ++rows;
    }
}

// Runs the body five times and returns the third fastest time, so one slow first run on cold
// caches does not set the figure. The row count is that of the last run.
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

// The last figure is the store's time divided by the plain one: 3 ms against 1.5 ms prints 2.00x,
// and below 1 the store is faster. The floor of 0.001 ms prevents a division by zero.
void print_row(const std::string& what, std::pair<double, std::size_t> now,
               std::pair<double, std::size_t> plain) {
    std::printf("  %-40s %9.2f ms (%4zu rows)  plain %9.2f ms (%4zu rows)  %6.2fx plain\n",
                what.c_str(), now.first, now.second, plain.first, plain.second,
                now.first / std::max(plain.first, 0.001));
}

// Fills a library with `rows` captures written straight into the database
// in one statement (half of them with 2 KB of recognised text, one in a
// hundred of those mentioning an invoice; one in fifty a favourite), and a
// collection of every tenth.
bool fill_library(HistoryStore& store, std::int64_t rows) {
    std::string text;
    while (text.size() < 2048) text += "lorem ipsum dolor sit amet consectetur ";
    // The phrase has 39 characters, so the loop stops at 53 copies, 2067 characters, and this cuts
    // them to exactly 2048.
    text.resize(2048);
    auto& db = store.connection();
    (void)db.execute("BEGIN");
    // Row i follows from i alone, so every run gets the same data. Rows are a minute apart, and
    // local_time is the same moment in UTC. Row 50 gets app10.exe, is a favourite and has text;
    // row 247 gets app7.exe, is no favourite and, being odd, has NULL for its text.
    auto fill = db.prepare(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
        "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, bytes, "
        "sha256, ocr_text, favorite, file_rel, thumb_rel) SELECT 1700000000000 + i * 60000, "
        "strftime('%Y-%m-%d %H:%M:%S', 1700000000 + i * 60, 'unixepoch'), 1920, 1080, 'region', "
        "'app' || (i % 40) || '.exe', 'Window ' || i, 200000, printf('%064d', i), "
        "CASE WHEN i % 2 = 1 THEN NULL WHEN i % 200 = 0 THEN 'invoice ' || ?2 ELSE ?2 END, "
        "i % 50 = 0, 'items/x/' || i || '.png', 'items/x/' || i || '.thumb.png' FROM n");
    if (!fill || !fill->bind(1, rows) || !fill->bind(2, text) || !fill->run()) return false;
    // The literal 1 relies on this being the first collection of an empty library; the
    // "collection" case asks for the same id. Positions repeat the capture ids, so they rise
    // without duplicates.
    if (!db.execute("INSERT INTO collections (name, created_ms, used_ms) VALUES ('Bench', 0, 0);"
                    "INSERT INTO collection_items (collection_id, capture_id, position) "
                    "SELECT 1, id, id FROM captures WHERE id % 10 = 0")) {
        return false;
    }
    return static_cast<bool>(db.execute("COMMIT"));
}

// The query and the plain statement must describe the same page, since print_row sets their times
// and row counts side by side.
struct Case {
    const char* name;
    mv_history::store::HistoryQuery query;
    std::string plain;  // the best plain statement for the same page
};

std::vector<Case> cases(std::int64_t rows) {
    const std::string columns = std::string("SELECT ") + kColumns + " FROM captures";
    // The id settles the order of equal times. The limit must stay equal to the one that add puts
    // into each query.
    const std::string newest = " ORDER BY created_ms DESC, id DESC LIMIT 120";
    // The double quotes make FTS5 match the words as one phrase. The phrase is pasted into the
    // SQL, so it must not contain quotes itself.
    const auto fts = [&](const char* phrase) {
        return columns +
               " WHERE id IN (SELECT rowid FROM captures_search WHERE captures_search "
               "MATCH '\"" +
               phrase + "\"')" + newest;
    };
    // Multiplied in 64 bits before it is narrowed: 10,000 rows give an offset of 9,000, and
    // 1,000,000 give 900,000.
    const std::uint32_t deep = static_cast<std::uint32_t>(rows * 9 / 10);
    std::vector<Case> out;
    const auto add = [&](const char* name, auto setup, std::string plain) {
        mv_history::store::HistoryQuery query;
        query.limit = 120;
        setup(query);
        out.push_back({name, query, std::move(plain)});
    };
    add(
        "first page", [](auto&) {}, columns + newest);
    add(
        "page at 90%", [&](auto& q) { q.offset = deep; },
        columns + newest + " OFFSET " + std::to_string(deep));
    // One row in 40 has this app, 250 of 10,000, so even the smallest library fills the page.
    add(
        "app filter", [](auto& q) { q.app = "app7.exe"; },
        columns + " WHERE app = 'app7.exe'" + newest);
    add(
        "favourites", [](auto& q) { q.favorites_only = true; },
        columns + " WHERE favorite = 1" + newest);
    // Both filters hold only for rows 50, 250, 450 and so on, one in 200. With app7.exe there
    // would be none, as a favourite's row number is a multiple of ten. The smallest library has 50
    // matches, less than a page.
    add(
        "app and favourites",
        [](auto& q) {
            q.app = "app10.exe";
            q.favorites_only = true;
        },
        columns + " WHERE app = 'app10.exe' AND favorite = 1" + newest);
    add(
        "collection", [](auto& q) { q.collection = 1; },
        std::string("SELECT ") + kColumns +
            " FROM collection_items ci JOIN captures ON captures.id = ci.capture_id WHERE "
            "ci.collection_id = 1 ORDER BY ci.position, ci.capture_id LIMIT 120");
    add(
        "word \"invoice\" (trigram FTS5)", [](auto& q) { q.text = "invoice"; }, fts("invoice"));
    // Every second row holds this word, so a scan from the newest row fills its 120 rows after
    // about 240.
    add(
        "common word \"lorem\" (ordered scan)", [](auto& q) { q.text = "lorem"; },
        columns + " WHERE" + kTextScan + newest);
    add(
        "a miss \"no such words\" (FTS5)", [](auto& q) { q.text = "no such words"; },
        fts("no such words"));
    // A trigram index cannot look up fewer than three characters. "ip" occurs in "ipsum", so this
    // scan also ends early.
    add(
        "two characters \"ip\" (ordered scan)", [](auto& q) { q.text = "ip"; },
        columns + " WHERE" + kTextScan + newest);
    // No filled row contains these letters, so the page never fills and the scan has to read the
    // whole table.
    add(
        "two characters, no match \"zq\" (scan)", [](auto& q) { q.text = "zq"; },
        columns + " WHERE" + kTextScan + newest);
    return out;
}

}  // namespace

// The listing, search, statistics and opening of a library of `rows`
// captures, each beside the best plain SQLite statement for the same answer
// on a copy of the same rows that has an index made for it.
void bench_listing(const std::filesystem::path& folder, std::int64_t rows) {
    const std::filesystem::path root = folder / "library";
    const std::filesystem::path plain_root = folder / "plain";
    const auto fill_start = Clock::now();
    {
        // The block closes the store before its database file is copied, and before the opening of
        // the library is timed below.
        auto store = HistoryStore::open(root);
        if (!store || !fill_library(*store, rows)) return;
    }
    const double fill_ms = ms_since(fill_start);
    std::filesystem::create_directories(plain_root);
    std::filesystem::copy_file(root / "library.db", plain_root / "library.db");
    // Opened for writing because the indexes are created here; without the create flag a missing
    // file is an error and not a new, empty database.
    auto plain = mv_history::sqlite::Connection::open((plain_root / "library.db").string(),
                                                      SQLITE_OPEN_READWRITE);
    if (!plain || !plain->execute(kPlainIndexes)) {
        std::printf("plain copy failed\n");
        return;
    }

    // Opening is timed once, on a library this process has just written, so its pages may still be
    // in the system's file cache.
    const auto open_start = Clock::now();
    auto store = HistoryStore::open(root);
    const double open_ms = ms_since(open_start);
    if (!store) return;
    const auto first_page = timed([&] {
        mv_history::store::HistoryQuery query;
        query.limit = 120;
        auto items = store->list_items(query);
        return items ? items->size() : 0;
    });
    const auto sweep = timed([&] {
        auto removed = store->sweep_pending_files(std::numeric_limits<std::int64_t>::max());
        return removed ? static_cast<std::size_t>(*removed) : 0;
    });
    std::printf("history, %lld rows (filled in %.0f ms)\n", static_cast<long long>(rows), fill_ms);
    std::printf(
        "  opening the library %.1f ms (the sweep of unfinished adds alone %.2f ms), then its "
        "first page %.2f ms\n",
        open_ms, sweep.first, first_page.first);
    for (const Case& c : cases(rows)) {
        const auto now = timed([&] {
            auto items = store->list_items(c.query);
            return items ? items->size() : 0;
        });
        // Made outside the timed part, from the same text that the store's query carries.
        const std::string pattern = mv_history::store::search_pattern(c.query.text);
        const auto best = timed([&] { return run_rows(*plain, c.plain, pattern, 20); });
        print_row(c.name, now, best);
    }
    const auto stats = timed([&] {
        // The day lies inside even the smallest library, which runs from 14 to 21 November 2023
        // and has 1,440 rows on the 20th. The second value is the time of the first row, so it
        // takes in every row.
        auto figures = store->stats("2023-11-20", 1700000000000);
        return figures ? static_cast<std::size_t>(figures->top_apps.size()) : 0;
    });
    const auto plain_stats = timed([&] {
        std::size_t total = 0;
        // The row counts on this line differ by design: the store's side counts top apps, this
        // side the result rows of all statements. For 10,000 rows that is 7 single figures, 30
        // apps and 8 days, 45 in all.
        for (const char* sql : kPlainStats) total += run_rows(*plain, sql, "");
        return total;
    });
    print_row("history_stats (plain: counting the rows)", stats, plain_stats);
}

int main(int argc, char** argv) {
    // "list" runs the libraries only: 10,000, 100,000 and 1,000,000 rows.
    const bool list_only = argc > 1 && std::string(argv[1]) == "list";
    std::printf("medians of %d rounds (5 for the listing)\n", kRounds);
    if (!list_only) {
        in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 1920, 1080); });
        in_fresh_folder([](const auto& folder) { bench_add_capture(folder, 3840, 2160); });
    }
    // Each size has its own folder, removed before the next size starts, so the libraries never
    // take up disk space together.
    for (const std::int64_t rows : {10000, 100000, 1000000}) {
        in_fresh_folder([rows](const auto& folder) { bench_listing(folder, rows); });
    }
    return 0;
}
