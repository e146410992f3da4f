/*
 * Pins down the exact JSON that describes history items, app counts, collections and statistics,
 * and which query texts are accepted. The writers fill or return an OrderedTree, and write_compact
 * turns it into text that is compared whole, so a changed order, a lost null or an added member
 * fails. The query test goes the other way: it feeds text through a TextReader to
 * read_history_query and checks what is read or refused. No store is opened; the values are set by
 * hand.
 */
#include "app/src/history/page_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/writer.h"

namespace mirvane_lib::history {
namespace {

using mv_core::json::OrderedTree;
using mv_core::json::write_compact;
using mv_history::store::AppCount;
using mv_history::store::HistoryCollection;
using mv_history::store::HistoryItem;
using mv_history::store::HistoryStats;

TEST(WriteItemList, WritesTheMembersInOrderWithoutFilePaths) {
    HistoryItem item;
    item.id = 7;
    item.created_ms = 1709644029000;
    item.local_time = "2024-03-05 14:07:09";
    item.width = 1920;
    item.height = 1080;
    item.source = "region";
    item.app = "a\"b";
    item.title = "\xC3\xA9";
    item.bytes = 99;
    item.sha256 = "ab";
    item.favorite = true;
    item.tags = "t";
    item.pinned = 2;
    item.copied = 3;
    // Both relative paths are filled in, so their absence from the expected text shows that the
    // writer leaves them out, not that there was nothing to write.
    item.file_rel = "items/x.png";
    item.thumb_rel = "items/x.thumb.png";
    item.has_text = true;
    // The first item leaves monitor and saved_path unset, and both are written as null. The copy
    // sets them, to show the other form.
    HistoryItem second = item;
    // Monitor 0 is a real value and must appear as 0, not as null.
    second.monitor = 0;
    second.saved_path = "C:\\x.png";

    OrderedTree answer = OrderedTree::object();
    write_item_list(answer, "items", std::vector<HistoryItem>{item, second});
    // An empty list still writes its member, as [], so a reader always finds the name.
    write_item_list(answer, "recent", {});
    EXPECT_EQ(write_compact(answer),
              "{\"items\":[{\"id\":7,\"createdMs\":1709644029000,\"localTime\":\"2024-03-05 "
              "14:07:09\",\"width\":1920,\"height\":1080,\"source\":\"region\",\"app\":\"a\\\"b\","
              "\"title\":\"\xC3\xA9\",\"monitor\":null,\"bytes\":99,\"sha256\":\"ab\","
              "\"savedPath\":null,\"favorite\":true,\"tags\":\"t\",\"pinned\":2,\"copied\":3,"
              "\"hasText\":true,\"editable\":false},{\"id\":7,\"createdMs\":1709644029000,"
              "\"localTime\":\"2024-03-05 14:07:09\",\"width\":1920,\"height\":1080,\"source\":"
              "\"region\",\"app\":\"a\\\"b\",\"title\":\"\xC3\xA9\",\"monitor\":0,\"bytes\":99,"
              "\"sha256\":\"ab\",\"savedPath\":\"C:\\\\x.png\",\"favorite\":true,\"tags\":\"t\","
              "\"pinned\":2,\"copied\":3,\"hasText\":true,\"editable\":false}],\"recent\":[]}");
}

TEST(WriteAppCounts, WritesEachAppWithItsCount) {
    OrderedTree answer = OrderedTree::object();
    // The caller chooses the member name, so the same writer serves both "apps" and "topApps".
    write_app_counts(answer, "apps", std::vector<AppCount>{{"app100", 6}});
    write_app_counts(answer, "topApps", {});
    EXPECT_EQ(write_compact(answer),
              "{\"apps\":[{\"app\":\"app100\",\"count\":6}],\"topApps\":[]}");
}

TEST(CollectionJson, WritesTheMembersInOrderAndNullForNoCover) {
    // The collections are filled by position. The second becomes createdMs 5, usedMs 9, count 2
    // and cover 12; its two times differ, so a swap would show, which the first case with 100
    // twice could not reveal.
    const struct {
        HistoryCollection collection;
        const char* json;
    } cases[] = {
        {{3, "Renamed", 100, 100, 0, std::nullopt},
         "{\"id\":3,\"name\":\"Renamed\",\"createdMs\":100,\"usedMs\":100,\"count\":0,"
         "\"cover\":null}"},
        {{1, "Bugs \"x\"", 5, 9, 2, 12},
         "{\"id\":1,\"name\":\"Bugs \\\"x\\\"\",\"createdMs\":5,\"usedMs\":9,\"count\":2,"
         "\"cover\":12}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(write_compact(collection_json(c.collection)), c.json);
    }
}

TEST(StatsJson, WritesTheFiguresInOrderWithTheTopApps) {
    HistoryStats full;
    full.total = 9;
    full.today = 2;
    full.week = 4;
    full.favorites = 1;
    full.bytes = 45;
    full.pins = 1;
    full.copies = 2;
    // The apps are written in the order given here, with B before C although both count 2.
    full.top_apps = {{"A", 3}, {"B", 2}, {"C", 2}};
    full.streak_days = 3;
    const struct {
        // Default statistics write every figure as 0 and topApps as [], with no member left out.
        HistoryStats stats;
        const char* json;
    } cases[] = {
        {HistoryStats{},
         "{\"total\":0,\"today\":0,\"week\":0,\"favorites\":0,\"bytes\":0,\"pins\":0,"
         "\"copies\":0,\"topApps\":[],\"streakDays\":0}"},
        {full,
         "{\"total\":9,\"today\":2,\"week\":4,\"favorites\":1,\"bytes\":45,\"pins\":1,"
         "\"copies\":2,\"topApps\":[{\"app\":\"A\",\"count\":3},{\"app\":\"B\",\"count\":2},"
         "{\"app\":\"C\",\"count\":2}],\"streakDays\":3}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(write_compact(stats_json(c.stats)), c.json);
    }
}

TEST(HistoryQueryJson, ReadsDefaultsNullsAndRefusesWrongTypes) {
    // Missing members take their defaults and unknown ones such as extra are skipped. A null is
    // accepted for app and collection, but refused for text and favoritesOnly.
    const struct {
        const char* json;
        bool ok;
        std::optional<std::int64_t> collection;
        // Limit and offset must be whole numbers that fit 32 unsigned bits: an offset of
        // 4294967295 passes and 4294967296 is refused, as are limits of 1.5 and -1. A collection
        // id is signed, so -3 is read as it stands.
        std::uint32_t limit;
    } cases[] = {
        {"{}", true, std::nullopt, 0},
        {"{\"text\":\"a\",\"app\":null,\"favoritesOnly\":true,\"collection\":null,\"limit\":120,"
         "\"extra\":[1]}",
         true, std::nullopt, 120},
        {"{\"collection\":-3,\"offset\":4294967295}", true, -3, 0},
        {"{\"text\":null}", false, std::nullopt, 0},
        {"{\"favoritesOnly\":null}", false, std::nullopt, 0},
        {"{\"limit\":1.5}", false, std::nullopt, 0},
        {"{\"limit\":-1}", false, std::nullopt, 0},
        {"{\"offset\":4294967296}", false, std::nullopt, 0},
        {"{\"collection\":\"1\"}", false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        mv_core::json::TextReader reader(c.json);
        auto query = read_history_query(reader);
        ASSERT_EQ(bool(query), c.ok);
        // A refused text yields no query to look into, so the collection and limit in those cases
        // are mere fillers.
        if (!query) continue;
        EXPECT_EQ(query->collection, c.collection);
        EXPECT_EQ(query->limit, c.limit);
    }
}

}  // namespace
}  // namespace mirvane_lib::history
