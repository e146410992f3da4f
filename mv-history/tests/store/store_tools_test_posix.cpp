// The library checked by tools of its own: the sqlite3 shell reads the
// schema and the database state, Python's hashlib the digest, pngcheck the
// written files.
#include <gtest/gtest.h>

#include <cstdio>

#include "mv-core/src/image/png/encode.h"
#include "mv-history/src/digest/sha256.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;

// The standard output of a command, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    // The command goes through the shell, so callers must quote for it. Only standard output is
    // captured.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {out, -1};
    char buffer[65536];
    // Appends by length, not as a C string, so zero bytes in the output survive. A count of 0
    // means end of output or a read error.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // The second value is the raw wait status, not the exit code: 0 means a clean exit, but exit
    // code 1 shows up as 256. Compare it with 0 only.
    return {out, pclose(pipe)};
}

// Reads the database from a second process while the fixture still holds the library open, so it
// sees what is committed and not the state of the store's own connection.
class StoreTools : public testing::StoreTest {
protected:
    // The SQL stands inside double quotes in the shell command. Single quotes pass through
    // untouched, but a double quote in the SQL must arrive here with a backslash before it, as
    // around desc below.
    std::string sqlite3(const std::string& sql) {
        const auto [out, status] =
            run("sqlite3 -batch '" + (root() / "library.db").string() + "' \"" + sql + "\"");
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(StoreTools, AFreshLibraryHasExactlyTheSchema) {
    // The automatic indexes of UNIQUE and PRIMARY KEY constraints are left out since SQLite names
    // them itself. It also makes sqlite_sequence, for AUTOINCREMENT, and FTS5 makes the
    // captures_search_ tables with a suffix. Any object added to the schema must be added here, in
    // order of type and name.
    EXPECT_EQ(sqlite3("SELECT type, name, tbl_name FROM sqlite_schema WHERE name NOT LIKE "
                      "'sqlite_autoindex%' ORDER BY type, name"),
              "index|idx_captures_app_order|captures\n"
              "index|idx_captures_day|captures\n"
              "index|idx_captures_favorite_app_order|captures\n"
              "index|idx_captures_favorite_order|captures\n"
              "index|idx_captures_files|captures\n"
              "index|idx_captures_order|captures\n"
              "index|idx_captures_sha|captures\n"
              "index|idx_collection_items_capture|collection_items\n"
              "index|idx_collection_items_order|collection_items\n"
              "table|app_counts|app_counts\n"
              "table|capture_totals|capture_totals\n"
              "table|captures|captures\n"
              "table|captures_search|captures_search\n"
              "table|captures_search_config|captures_search_config\n"
              "table|captures_search_data|captures_search_data\n"
              "table|captures_search_docsize|captures_search_docsize\n"
              "table|captures_search_idx|captures_search_idx\n"
              "table|collection_items|collection_items\n"
              "table|collections|collections\n"
              "table|meta|meta\n"
              "table|pending_files|pending_files\n"
              "table|sqlite_sequence|sqlite_sequence\n"
              "trigger|capture_counts_app|captures\n"
              "trigger|capture_counts_delete|captures\n"
              "trigger|capture_counts_insert|captures\n"
              "trigger|capture_counts_update|captures\n"
              "trigger|captures_search_delete|captures\n"
              "trigger|captures_search_insert|captures\n"
              "trigger|captures_search_update|captures\n");
    // cid|name|type|notnull|default|pk
    EXPECT_EQ(sqlite3("PRAGMA table_info(captures)"),
              "0|id|INTEGER|0||1\n"
              "1|created_ms|INTEGER|1||0\n"
              "2|local_time|TEXT|1||0\n"
              "3|width|INTEGER|1||0\n"
              "4|height|INTEGER|1||0\n"
              "5|source|TEXT|1||0\n"
              "6|app|TEXT|1|''|0\n"
              "7|title|TEXT|1|''|0\n"
              "8|monitor|INTEGER|0||0\n"
              "9|bytes|INTEGER|1||0\n"
              "10|sha256|TEXT|1||0\n"
              "11|saved_path|TEXT|0||0\n"
              "12|favorite|INTEGER|1|0|0\n"
              "13|tags|TEXT|1|''|0\n"
              "14|pinned|INTEGER|1|0|0\n"
              "15|copied|INTEGER|1|0|0\n"
              "16|ocr_text|TEXT|0||0\n"
              "17|edit_base|INTEGER|0||0\n"
              "18|edit_json|TEXT|0||0\n"
              "19|file_rel|TEXT|1||0\n"
              "20|thumb_rel|TEXT|1||0\n");
    EXPECT_EQ(sqlite3("PRAGMA table_info(meta)"), "0|key|TEXT|0||1\n1|value|TEXT|1||0\n");
    EXPECT_EQ(sqlite3("PRAGMA table_info(pending_files)"),
              "0|id|INTEGER|0||1\n1|created_ms|INTEGER|1||0\n2|file_rel|TEXT|1||0\n"
              "3|thumb_rel|TEXT|1||0\n4|started_ms|INTEGER|1||0\n");
    EXPECT_EQ(sqlite3("PRAGMA table_info(collections)"),
              "0|id|INTEGER|0||1\n1|name|TEXT|1||0\n2|created_ms|INTEGER|1||0\n"
              "3|used_ms|INTEGER|1||0\n");
    // The last field is the place in the primary key: collection first, then capture, so a capture
    // can stand in a collection only once.
    EXPECT_EQ(sqlite3("PRAGMA table_info(collection_items)"),
              "0|collection_id|INTEGER|1||1\n1|capture_id|INTEGER|1||2\n"
              "2|position|INTEGER|1||0\n");
    // seqno|cid|name|desc|coll|key, for the two ordered indexes
    EXPECT_EQ(sqlite3("SELECT name, \\\"desc\\\" FROM pragma_index_xinfo('idx_captures_order') "
                      "WHERE key"),
              "created_ms|1\nid|1\n");
    // LIKE prints 1 for a match, so two lines of 1 cover both tables. AUTOINCREMENT keeps the id
    // of a deleted row from being given out again.
    EXPECT_EQ(sqlite3("SELECT sql LIKE '%AUTOINCREMENT%' FROM sqlite_schema WHERE name IN "
                      "('captures', 'collections')"),
              "1\n1\n");
    EXPECT_EQ(sqlite3("SELECT key, value FROM meta"), "schema_version|1\n");
    // WAL mode is recorded in the database file, which is why a separate process can see it.
    EXPECT_EQ(sqlite3("PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(sqlite3("PRAGMA integrity_check"), "ok\n");
}

TEST_F(StoreTools, TheDigestIsPythonsSha256OfThePixelRows) {
    const mv_core::image::Image packed = mv_core::image::testing::pattern(37, 11);
    std::vector<std::uint8_t> padded;
    // Builds the same picture with 20 bytes of filler after each row: 37 * 4 = 148 bytes of
    // pixels, then 20, a stride of 168. The filler changes with y, so a digest that took it in
    // would not match.
    for (std::uint32_t y = 0; y < 11; ++y) {
        const auto row = packed.view().row(y);
        padded.insert(padded.end(), row.begin(), row.end());
        padded.insert(padded.end(), 20, std::uint8_t(y));
    }
    // Python gets the rows without filler, as the reference for both digests below.
    const std::filesystem::path rows = dir_ / "rows.bin";
    mv_core::test::write_bytes(
        rows, {reinterpret_cast<const char*>(packed.pixels().data()), packed.pixels().size()});
    const auto [python, status] =
        run("python3 -c 'import hashlib,sys; print(hashlib.sha256(open(sys.argv[1], "
            "\"rb\").read()).hexdigest())' " +
            rows.string());
    // Stops here when Python could not run, since there is no digest to compare with.
    ASSERT_EQ(status, 0);
    // The digest is taken from the pixels, so the encoded file can be empty.
    auto stored = store().add_capture(mv_core::image::ImageView(padded, 37 * 4 + 20, 37, 11), {},
                                      capture_at(1));
    ASSERT_TRUE(stored) << stored.error();
    // print() ends its line, hence the added newline. The padded image through the store and the
    // packed one hashed directly must both give Python's digest, so the stride has no influence.
    EXPECT_EQ(stored->item.sha256 + "\n", python);
    EXPECT_EQ(digest::pixel_digest(packed.view()) + "\n", python);
}

TEST_F(StoreTools, PngcheckPassesTheImageAndItsThumbnail) {
    const mv_core::image::Image image = seeded_image(1920, 1080, 3);
    // A real encoding is needed because pngcheck reads the stored file; the fixture's default of
    // three bytes would not pass.
    auto png = mv_core::image::png::encode_png(image.view());
    ASSERT_TRUE(png);
    const AddCaptureResult stored = add(image, capture_at(1709644029000), *png);
    for (const auto& path :
         {store().item_file_path(stored.item), store().item_thumb_path(stored.item)}) {
        ASSERT_TRUE(path);
        const auto [out, status] = run("pngcheck '" + path->string() + "'");
        EXPECT_EQ(status, 0) << out;
        // The thumbnail is 360 wide: 1080 * 360 / 1920 = 202.5, rounded up to 203. The bracket and
        // comma in the searched text keep it from matching part of a longer number.
        if (*path == *store().item_thumb_path(stored.item)) {
            EXPECT_NE(out.find("(360x203,"), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find("(1920x1080,"), std::string::npos) << out;
        }
    }
}

}  // namespace
}  // namespace mv_history::store
