#include "mv-history/src/store/history_query.h"

#include "mv-core/src/json/record.h"
#include "mv-core/src/text/white_space.h"

namespace mv_history::store {

mv_core::json::Read<HistoryQuery> read_history_query(mv_core::json::Source& source) {
    using namespace mv_core::json;
    HistoryQuery query;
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

void write_app_counts(mv_core::json::OrderedTree& answer, std::string_view key,
                      std::span<const AppCount> apps) {
    using mv_core::json::OrderedTree;
    OrderedTree list = OrderedTree::array();
    for (const AppCount& entry : apps) {
        OrderedTree object = OrderedTree::object();
        object["app"] = entry.app;
        object["count"] = entry.count;
        list.push_back(std::move(object));
    }
    answer[std::string(key)] = std::move(list);
}

std::string search_pattern(std::string_view text) {
    const std::string_view trimmed = mv_core::text::trim_unicode_space(text);
    std::string pattern = "%";
    for (const char c : trimmed) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

}  // namespace mv_history::store
