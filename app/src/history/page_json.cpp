/*
 * Translates between the commands' JSON and the history store's records. On the way in, a source
 * is read key by key straight into a query, and a value that fails to parse sends its error back
 * instead of the query. On the way out, records become ordered trees: the list writers hang an
 * array under the caller's object, while the single-record functions return a fresh object for the
 * caller to place. No state is kept between calls, and page limits are taken as sent, so bounding
 * them is left to the caller.
 */
#include "app/src/history/page_json.h"

#include <string>
#include <utility>

#include "mv-core/src/json/record.h"

namespace mirvane_lib::history {

using mv_core::json::OrderedTree;
using mv_history::store::AppCount;
using mv_history::store::HistoryCollection;
using mv_history::store::HistoryItem;
using mv_history::store::HistoryQuery;
using mv_history::store::HistoryStats;

mv_core::json::Read<HistoryQuery> read_history_query(mv_core::json::Source& source) {
    using namespace mv_core::json;
    HistoryQuery query;
    // A name's position in this list is the index the callback receives, so "text" is case 0 and
    // "offset" is 5. Moving a name without its case would put values into the wrong field.
    const RecordShape shape("struct HistoryQuery",
                            {"text", "app", "favoritesOnly", "collection", "limit", "offset"});
    const ReadStatus status = read_record(source, shape, [&](std::size_t index, Source& in) {
        switch (index) {
            case 0: {
                auto text = in.read_string();
                if (!text) return ReadStatus(text.error());
                query.text = std::move(*text);
                return ReadStatus();
            }
            case 1: {
                auto app = read_optional_string(in);
                if (!app) return ReadStatus(app.error());
                query.app = std::move(*app);
                return ReadStatus();
            }
            case 2: {
                auto flag = in.read_bool();
                if (!flag) return ReadStatus(flag.error());
                query.favorites_only = *flag;
                return ReadStatus();
            }
            case 3: {
                // Three outcomes: an error, true for a null that clears the collection, or false,
                // which leaves a number for read_i64 to take.
                auto is_null = in.take_null();
                if (!is_null) return ReadStatus(is_null.error());
                if (*is_null) {
                    query.collection.reset();
                    return ReadStatus();
                }
                auto id = read_i64(in);
                if (!id) return ReadStatus(id.error());
                query.collection = *id;
                return ReadStatus();
            }
            // Serves both 4 ("limit") and 5 ("offset"), which share the u32 reader. A name
            // appended to the shape would also land here and overwrite the offset unless it gets
            // its own case.
            default: {
                auto number = read_u32(in);
                if (!number) return ReadStatus(number.error());
                (index == 4 ? query.limit : query.offset) = *number;
                return ReadStatus();
            }
        }
    });
    if (!status) return status.error();
    return query;
}

// An empty span still writes the key, with an empty array, so the receiver need not test for a
// missing member.
void write_item_list(OrderedTree& answer, std::string_view key,
                     std::span<const HistoryItem> items) {
    OrderedTree list = OrderedTree::array();
    for (const HistoryItem& item : items) {
        OrderedTree object = OrderedTree::object();
        object["id"] = item.id;
        object["createdMs"] = item.created_ms;
        object["localTime"] = item.local_time;
        object["width"] = item.width;
        object["height"] = item.height;
        object["source"] = item.source;
        object["app"] = item.app;
        object["title"] = item.title;
        // Both arms are built as OrderedTree because the conditional needs one common type. An
        // absent monitor thus becomes null and the key stays in place.
        object["monitor"] = item.monitor ? OrderedTree(*item.monitor) : OrderedTree(nullptr);
        object["bytes"] = item.bytes;
        object["sha256"] = item.sha256;
        object["savedPath"] =
            item.saved_path ? OrderedTree(*item.saved_path) : OrderedTree(nullptr);
        object["favorite"] = item.favorite;
        object["tags"] = item.tags;
        object["pinned"] = item.pinned;
        object["copied"] = item.copied;
        object["hasText"] = item.has_text;
        object["editable"] = item.editable;
        list.push_back(std::move(object));
    }
    answer[std::string(key)] = std::move(list);
}

void write_app_counts(OrderedTree& answer, std::string_view key, std::span<const AppCount> apps) {
    OrderedTree list = OrderedTree::array();
    for (const AppCount& entry : apps) {
        OrderedTree object = OrderedTree::object();
        object["app"] = entry.app;
        object["count"] = entry.count;
        list.push_back(std::move(object));
    }
    answer[std::string(key)] = std::move(list);
}

OrderedTree collection_json(const HistoryCollection& collection) {
    OrderedTree object = OrderedTree::object();
    object["id"] = collection.id;
    object["name"] = collection.name;
    object["createdMs"] = collection.created_ms;
    object["usedMs"] = collection.used_ms;
    object["count"] = collection.count;
    // A collection without a cover keeps the key, with null as its value.
    object["cover"] = collection.cover ? OrderedTree(*collection.cover) : OrderedTree(nullptr);
    return object;
}

OrderedTree stats_json(const HistoryStats& stats) {
    OrderedTree object = OrderedTree::object();
    object["total"] = stats.total;
    object["today"] = stats.today;
    object["week"] = stats.week;
    object["favorites"] = stats.favorites;
    object["bytes"] = stats.bytes;
    object["pins"] = stats.pins;
    object["copies"] = stats.copies;
    // The list writer accepts any object, so here it nests the array inside the figures and not at
    // the top of the answer.
    write_app_counts(object, "topApps", stats.top_apps);
    object["streakDays"] = stats.streak_days;
    return object;
}

}  // namespace mirvane_lib::history
