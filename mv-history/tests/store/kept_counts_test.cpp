/*
 * Checks that the totals and per-app counts the library keeps agree with figures counted afresh
 * from the capture rows. The fixture renders both as text in one layout, so a single comparison
 * covers the figures and the order of the apps. One test walks a library through a chain of
 * changes, some by store calls and some by raw SQL. The other strips a library back to an older
 * layout and expects opening it to rebuild the counts and indexes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;
using testing::StoreTest;

// kept() and counted() must write the same figures in the same order: total, favourites, bytes,
// pins, copies, then the apps. A figure added to one has to be added to the other.
class KeptCounts : public StoreTest {
protected:
    // The kept figures beside those counted from the rows, as one text.
    std::string kept() {
        auto stats = store().stats("2024-03-05", 0);
        EXPECT_TRUE(stats) << stats.error();
        std::string text = std::to_string(stats->total) + " " + std::to_string(stats->favorites) +
                           " " + std::to_string(stats->bytes) + " " + std::to_string(stats->pins) +
                           " " + std::to_string(stats->copies);
        auto apps = store().top_apps();
        EXPECT_TRUE(apps);
        for (const AppCount& app : *apps) text += " " + app.app + "=" + std::to_string(app.count);
        return text;
    }
    std::string counted() {
        // Only favorite = 1 counts here, so a row holding 2 is left out. SUM over no rows is NULL,
        // which IFNULL turns into the 0 that an empty library reports.
        std::string text =
            std::to_string(count("SELECT COUNT(*) FROM captures")) + " " +
            std::to_string(count("SELECT COUNT(*) FROM captures WHERE favorite = 1")) + " " +
            std::to_string(count("SELECT IFNULL(SUM(bytes), 0) FROM captures")) + " " +
            std::to_string(count("SELECT IFNULL(SUM(pinned), 0) FROM captures")) + " " +
            std::to_string(count("SELECT IFNULL(SUM(copied), 0) FROM captures"));
        // The filter, the order and the limit decide the text, so they have to match what top_apps
        // returns: captures without an app are skipped, larger counts come first and ties go by
        // name.
        auto statement = store().connection().prepare(
            "SELECT app, COUNT(*) c FROM captures WHERE app <> '' GROUP BY app ORDER BY c DESC, "
            "app "
            "LIMIT 30");
        while (*statement->step()) {
            text += " " + *statement->text(0) + "=" + std::to_string(*statement->integer(1));
        }
        return text;
    }
    // The seed serves as both capture time and image content, so different seeds give distinct
    // captures.
    std::int64_t add_app(const char* app, std::uint8_t seed) {
        NewCapture capture = capture_at(seed);
        capture.app = app;
        return add(seeded_image(4, 3, seed), capture).item.id;
    }
};

// The steps accumulate. Adding gives A.exe=2 B.exe=1; renaming the app of c turns that into
// B.exe=2 A.exe=1, which also swaps the order; deleting b leaves one each, with A.exe first by
// name.
TEST_F(KeptCounts, FollowEveryChangeOfTheRows) {
    EXPECT_EQ(kept(), "0 0 0 0 0");
    const std::int64_t a = add_app("A.exe", 1);
    const std::int64_t b = add_app("B.exe", 2);
    const std::int64_t c = add_app("A.exe", 3);
    add_app("", 4);
    const struct {
        const char* change;
        std::function<void()> run;
    } steps[] = {
        {"added", [] {}},
        {"favourite", [&] { ASSERT_TRUE(store().set_favorite(a, true)); }},
        {"favourite 2",
         [&] { execute("UPDATE captures SET favorite = 2 WHERE id = " + std::to_string(b)); }},
        {"counters",
         [&] {
             ASSERT_TRUE(store().bump_counter(b, Counter::Pinned));
             ASSERT_TRUE(store().bump_counter(b, Counter::Copied));
             ASSERT_TRUE(store().bump_counter(c, Counter::Copied));
         }},
        {"app renamed",
         [&] { execute("UPDATE captures SET app = 'B.exe' WHERE id = " + std::to_string(c)); }},
        {"bytes", [&] { execute("UPDATE captures SET bytes = bytes + 1000"); }},
        {"deleted", [&] { ASSERT_TRUE(store().delete_item(b)); }},
        {"unfavourite", [&] { ASSERT_TRUE(store().set_favorite(a, false)); }},
        {"cleared", [&] { ASSERT_TRUE(store().clear(ClearScope::Everything)); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.run();
        // Comparing after each step ties a mismatch to the change that caused it.
        EXPECT_EQ(kept(), counted());
    }
    // Clearing must remove the per-app rows themselves, not leave them behind with a count of
    // zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_counts"), 0);
}

TEST(KeptCountsMigration, AnExistingLibraryGainsItsCountsWhenItOpens) {
    mv_core::test::TempDir dir;
    const std::filesystem::path root = dir / "library";
    {
        // The inner scope destroys this store before the library is opened again below.
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        for (int i = 0; i < 3; ++i) {
            NewCapture capture = capture_at(1000 + i);
            capture.app = i == 1 ? "B.exe" : "A.exe";
            ASSERT_TRUE(store->add_capture(seeded_image(4, 4, std::uint8_t(i)).view(),
                                           std::vector<std::uint8_t>{1, 2}, capture));
        }
        // Relies on the first capture of a new library getting id 1. The favourite is set before
        // the counts are dropped, so the 1 expected later has to be recovered from the rows.
        ASSERT_TRUE(store->set_favorite(1, true));
        // Back to the layout of before: no counts, the old indexes.
        ASSERT_TRUE(store->connection().execute(
            "DROP TRIGGER capture_counts_insert; DROP TRIGGER capture_counts_delete; "
            "DROP TRIGGER capture_counts_update; DROP TRIGGER capture_counts_app; "
            "DROP TABLE capture_totals; DROP TABLE app_counts; "
            "DROP INDEX idx_captures_app_order; DROP INDEX idx_captures_favorite_order; "
            "DROP INDEX idx_captures_favorite_app_order; DROP INDEX idx_collection_items_order; "
            "CREATE INDEX idx_captures_app ON captures (app); "
            "CREATE INDEX idx_captures_created ON captures (created_ms DESC); "
            "CREATE INDEX idx_captures_figures ON captures (favorite, bytes, pinned, copied)"));
    }
    // This open has to notice the missing tables and fill them from the three existing rows: two
    // for A.exe and one for B.exe.
    auto store = HistoryStore::open(root);
    ASSERT_TRUE(store) << store.error();
    auto stats = store->stats("2024-03-05", 0);
    ASSERT_TRUE(stats) << stats.error();
    EXPECT_EQ(stats->total, 3);
    EXPECT_EQ(stats->favorites, 1);
    EXPECT_EQ(stats->top_apps, (std::vector<AppCount>{{"A.exe", 2}, {"B.exe", 1}}));
    auto indexes =
        sqlite::query_integer(store->connection(),
                              "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                              "('idx_captures_app_order', 'idx_captures_favorite_order', "
                              "'idx_captures_favorite_app_order', 'idx_collection_items_order')");
    EXPECT_EQ(*indexes, 4);
    // The indexes of the older layout must be gone, not merely joined by the new ones.
    auto replaced = sqlite::query_integer(
        store->connection(),
        "SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('idx_captures_app', "
        "'idx_captures_created', 'idx_captures_figures')");
    EXPECT_EQ(*replaced, 0);
    // A capture added after the upgrade must move the total from 3 to 4, which shows that the
    // counts are kept up from then on and not just filled once.
    ASSERT_TRUE(store->add_capture(seeded_image(4, 4, 9).view(), std::vector<std::uint8_t>{1},
                                   capture_at(5000)));
    stats = store->stats("2024-03-05", 0);
    EXPECT_EQ(stats->total, 4);
}

}  // namespace
}  // namespace mv_history::store
