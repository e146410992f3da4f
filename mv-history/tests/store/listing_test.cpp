/*
 * Checks which captures a listing returns and in what order, for text search, application,
 * favourite and collection filters, paging and limits, and also the application counts and the
 * LIKE pattern behind the search. Rows usually go in through the store's own calls and are read
 * back as bare ids, so a test compares id lists. Raw SQL is used for values or amounts that those
 * calls would not conveniently give, such as a negative width or 1200 rows. Listings run newest
 * first with the higher id breaking ties, except in a collection, which keeps its own order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;
using testing::StoreTest;

class Listing : public StoreTest {
protected:
    // The time also seeds the image, cut to its low 8 bits, so times 256 apart give the same seed.
    // Tags are set by a second call, once the row has an id.
    std::int64_t add_item(std::uint32_t w, std::uint32_t h, std::int64_t ms, const char* app,
                          const char* title, const char* tags = "") {
        NewCapture capture = capture_at(ms);
        capture.app = app;
        capture.title = title;
        const std::int64_t id = add(seeded_image(w, h, std::uint8_t(ms)), capture).item.id;
        EXPECT_TRUE(store().set_tags(id, tags));
        return id;
    }
    // A failed listing is recorded as a test failure and then yields no ids, so a case that
    // expects an empty list cannot pass on an error.
    std::vector<std::int64_t> ids(const HistoryQuery& query) {
        auto items = store().list_items(query);
        EXPECT_TRUE(items) << items.error();
        std::vector<std::int64_t> out;
        if (items) {
            for (const auto& item : *items) out.push_back(item.id);
        }
        return out;
    }
    static HistoryQuery text(const char* text) {
        HistoryQuery query;
        query.text = text;
        return query;
    }
};

TEST_F(Listing, SearchMatchesTextsLiterallyAndSizesByTheirDigits) {
    // The titles come in pairs that tell literal text from wildcards: an unescaped "100%" would
    // also find "1000 items", and an unescaped "a_b" would also find "axb".
    const std::int64_t sale = add_item(10, 10, 1, "Shop.exe", "50%_off today");
    const std::int64_t hundred = add_item(10, 10, 2, "Calc.exe", "100% done");
    const std::int64_t plain100 = add_item(10, 10, 3, "Calc.exe", "1000 items");
    const std::int64_t axb = add_item(10, 10, 4, "Editor", "axb");
    const std::int64_t a_b = add_item(10, 10, 5, "Editor", "a_b", "tag\\x");
    const std::int64_t chrome = add_item(10, 10, 6, "Chrome.exe", "news");
    // Has neither application nor title, so "1920x1080" can find it only through its width and
    // height.
    const std::int64_t sized = add_item(1920, 1080, 7, "", "");
    // Blank texts, including a no-break space with a tab, are trimmed to nothing and list every
    // row. A size needs a plain x in either case: the multiplication sign or spaces around the x
    // find nothing. That sign's literal is split because the digits after it would otherwise be
    // read as part of the hex escape.
    const struct {
        const char* text;
        std::vector<std::int64_t> found;
    } cases[] = {
        {"50%_off", {sale}},
        {"100%", {hundred}},
        {"a_b", {a_b}},
        {"1920x1080", {sized}},
        {"  1920X1080 ", {sized}},
        {"1920\xC3\x97"
         "1080",
         {}},
        {"1920 x 1080", {}},
        {"chrome", {chrome}},
        {"tag\\x", {a_b}},
        {"%", {sale, hundred}},
        {"   ", {sized, chrome, a_b, axb, plain100, hundred, sale}},
        {"\xC2\xA0\t", {sized, chrome, a_b, axb, plain100, hundred, sale}},
        {"2024-03-05", {sized, chrome, a_b, axb, plain100, hundred, sale}},
        {"region", {sized, chrome, a_b, axb, plain100, hundred, sale}},
        {"') OR 1=1 --", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::int64_t> found = ids(text(c.text));
        std::vector<std::int64_t> expected = c.found;
        // Both sides are sorted because these cases check which rows match, not their order.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
    // The application filter compares exactly.
    HistoryQuery by_app;
    // Differs from the stored "Chrome.exe" only in case, which the text search above ignores.
    by_app.app = "chrome.exe";
    EXPECT_EQ(ids(by_app), std::vector<std::int64_t>{});
    by_app.app = "Calc.exe";
    EXPECT_EQ(ids(by_app), (std::vector<std::int64_t>{plain100, hundred}));
    // The application filter is still set, so both conditions must hold.
    by_app.text = "100%";
    EXPECT_EQ(ids(by_app), std::vector<std::int64_t>{hundred});
}

TEST_F(Listing, PagesFavouritesAndCollectionsNarrowTheList) {
    std::vector<std::int64_t> all;
    for (int i = 0; i < 6; ++i) all.push_back(add(std::uint8_t(i), 1000).item.id);  // one ms
    ASSERT_TRUE(store().set_favorite(all[1], true));
    // Only the value 1 counts as a favourite, so this row must stay out of the favourites below.
    execute("UPDATE captures SET favorite = 2 WHERE id = " + std::to_string(all[2]));

    HistoryQuery query;
    EXPECT_EQ(ids(query),
              (std::vector<std::int64_t>{all[5], all[4], all[3], all[2], all[1], all[0]}));
    query.limit = 2;
    // Skipping one of 5, 4, 3, 2, 1, 0 and taking two gives 4 and 3. An offset equal to the row
    // count gives an empty page, not an error.
    query.offset = 1;
    EXPECT_EQ(ids(query), (std::vector<std::int64_t>{all[4], all[3]}));
    query.offset = 6;
    EXPECT_EQ(ids(query), std::vector<std::int64_t>{});
    query = {};
    query.favorites_only = true;
    EXPECT_EQ(ids(query), std::vector<std::int64_t>{all[1]});

    auto collection = store().create_collection("Work", 1);
    ASSERT_TRUE(collection);
    // Neither in id order nor in its reverse, so the listing can match only by keeping the order
    // in which the members were added.
    const std::vector<std::int64_t> members = {all[3], all[0], all[1]};
    ASSERT_TRUE(store().add_to_collection(*collection, members, 2));
    query = {};
    query.collection = *collection;
    EXPECT_EQ(ids(query), members);
    query.favorites_only = true;
    EXPECT_EQ(ids(query), std::vector<std::int64_t>{all[1]});
    query = {};
    // An id that no collection has gives an empty list, not an error.
    query.collection = *collection + 100;
    EXPECT_EQ(ids(query), std::vector<std::int64_t>{});
}

TEST_F(Listing, LimitsDefaultTo200AndStopAt1000) {
    execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO captures (created_ms, local_time, width, height, source, bytes, sha256, "
        "file_rel, thumb_rel) SELECT i, '2024-01-01', 1, 1, 'region', 1, 'x', 'items/a.png', "
        "'items/a.thumb.png' FROM n");
    // Zero asks for the default of 200, and anything above 1000 is cut to 1000. The 1200 rows are
    // enough to show both.
    const struct {
        std::uint32_t limit;
        std::size_t count;
    } cases[] = {{0, 200}, {1, 1}, {999, 999}, {1000, 1000}, {5000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        HistoryQuery query;
        query.limit = c.limit;
        EXPECT_EQ(ids(query).size(), c.count);
    }
}

TEST_F(Listing, OneUnreadableRowFailsTheWholeList) {
    add(1, 1);
    add(2, 2);
    // A negative width cannot be read back as a size. The sound second row must not be returned
    // alone, because a shortened list would hide the damage.
    execute("UPDATE captures SET width = -1 WHERE id = 1");
    auto items = store().list_items({});
    ASSERT_FALSE(items);
    EXPECT_EQ(items.error().kind(), HistoryErrorKind::Database);
}

TEST_F(Listing, TopAppsCountsNamedAppsMostFirstThenByName) {
    for (int i = 0; i < 31; ++i) {
        // The first two applications, app100 and app99, get six captures each, and the other 29,
        // app98 down to app70, get one each.
        for (int n = 0; n <= (i == 0 ? 5 : i == 1 ? 5 : 0); ++n) {
            add_item(2, 2, i * 10 + n, ("app" + std::to_string(100 - i)).c_str(), "");
        }
    }
    // A capture without an application must not be counted. Its empty name would sort before app70
    // and take the third place.
    add_item(2, 2, 999, "", "");
    auto apps = store().top_apps();
    ASSERT_TRUE(apps) << apps.error();
    // There are 31 named applications, so the list is cut at 30.
    ASSERT_EQ(apps->size(), 30u);
    // Names compare as text, so app100 comes before app99 when their counts are equal.
    EXPECT_EQ((*apps)[0], (AppCount{"app100", 6}));
    EXPECT_EQ((*apps)[1], (AppCount{"app99", 6}));
    EXPECT_EQ((*apps)[2], (AppCount{"app70", 1}));  // then by name: app70 < app71 …
}

TEST(SearchPattern, EscapesTheWildcardsAndTheEscape) {
    EXPECT_EQ(search_pattern("50%_off"), "%50\\%\\_off%");
    EXPECT_EQ(search_pattern("  a\\b "), "%a\\\\b%");
    // A blank text leaves just the two outer wildcards, which match any text.
    EXPECT_EQ(search_pattern(" \t"), "%%");
}

}  // namespace
}  // namespace mv_history::store
