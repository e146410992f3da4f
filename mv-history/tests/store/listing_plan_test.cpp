#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-history/src/store/listing_sql.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

// Every filter of the history view, alone and combined; tags, dates and
// modes are found through the text.
struct Shape {
    bool app = false;
    bool favorites = false;
    bool collection = false;
    TextMatch text = TextMatch::None;
    std::uint32_t offset = 0;
};

std::vector<Shape> every_shape() {
    std::vector<Shape> shapes;
    for (const TextMatch text : {TextMatch::None, TextMatch::Walked, TextMatch::Indexed}) {
        for (int bits = 0; bits < 8; ++bits) {
            for (const std::uint32_t offset : {0u, 240u}) {
                shapes.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, text, offset});
            }
        }
    }
    return shapes;
}

HistoryQuery query_of(const Shape& shape, const std::string& text) {
    HistoryQuery query;
    if (shape.text != TextMatch::None) query.text = text;
    if (shape.app) query.app = "app1.exe";
    query.favorites_only = shape.favorites;
    if (shape.collection) query.collection = 1;
    query.limit = 120;
    query.offset = shape.offset;
    return query;
}

std::string describe(const Shape& shape) {
    const char* texts[] = {"no text", "walked text", "indexed text"};
    return std::string(texts[int(shape.text)]) + (shape.app ? ", app" : "") +
           (shape.favorites ? ", favourites" : "") + (shape.collection ? ", collection" : "") +
           ", offset " + std::to_string(shape.offset);
}

// The index that walks the page's rows in the listing's order.
std::string order_index(const Shape& shape) {
    if (shape.collection) return "idx_collection_items_order";
    if (shape.app && shape.favorites) return "idx_captures_favorite_app_order";
    if (shape.favorites) return "idx_captures_favorite_order";
    if (shape.app) return "idx_captures_app_order";
    return "idx_captures_order";
}

class ListingPlan : public StoreTest {
protected:
    std::vector<std::string> plan(const std::string& sql) {
        auto statement = store().connection().prepare("EXPLAIN QUERY PLAN " + sql);
        EXPECT_TRUE(statement) << statement.error().display();
        std::vector<std::string> lines;
        if (!statement) return lines;
        while (*statement->step()) lines.push_back(*statement->text(3));
        return lines;
    }
};

TEST_F(ListingPlan, EveryFilterWalksAnIndexInTheListingOrder) {
    for (const Shape& shape : every_shape()) {
        SCOPED_TRACE(describe(shape));
        const std::vector<std::string> lines =
            plan(listing_sql(query_of(shape, "word"), shape.text));
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        SCOPED_TRACE(all);
        // The few candidates of the search index are looked up by id and
        // sorted: at most a few thousand rows, never the whole library.
        // Within an application or a collection they are probed instead
        // while that one's index is walked.
        const bool sorts_candidates =
            shape.text == TextMatch::Indexed && !shape.collection && !shape.app;
        if (sorts_candidates) {
            EXPECT_NE(all.find("SEARCH captures USING INTEGER PRIMARY KEY (rowid=?)\n"
                               "LIST SUBQUERY"),
                      std::string::npos);
            EXPECT_NE(all.find("SCAN captures_search VIRTUAL TABLE"), std::string::npos);
            EXPECT_NE(all.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
        } else {
            EXPECT_NE(all.find(order_index(shape)), std::string::npos);
            EXPECT_EQ(all.find("TEMP B-TREE"), std::string::npos);
        }
        // Nothing reads the table from end to end, and no index is made on the fly.
        for (const std::string& line : lines) {
            EXPECT_NE(line, "SCAN captures");
            EXPECT_EQ(line.find("AUTOMATIC"), std::string::npos);
        }
        // The page's rows are read by id, after the page's ids are picked.
        EXPECT_NE(all.find("SCAN page\nSEARCH captures USING INTEGER PRIMARY KEY (rowid=?)"),
                  std::string::npos);
    }
}

// A library big enough that a common word has more index candidates than
// are sorted, and a rare word fewer; each shape's pages must be those of
// the plain statement that filters and sorts every row.
class ListingShapes : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Times repeat in pairs so that ids break ties.
        execute(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 8799) "
            "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, "
            "tags, favorite, bytes, sha256, file_rel, thumb_rel) SELECT (i * 7919 % 8800) / 2, "
            "'2024-03-05 14:07:09', 10, 10, 'region', 'app' || (i % 3) || '.exe', "
            "CASE WHEN i % 900 = 0 THEN 'common rare' ELSE 'common' END, "
            "CASE WHEN i % 11 = 0 THEN 'ab' ELSE '' END, i % 4 = 0, 1, 'x', 'items/a.png', "
            "'items/a.thumb.png' FROM n");
        execute("INSERT INTO collections (name, created_ms, used_ms) VALUES ('c', 0, 0)");
        execute(
            "INSERT INTO collection_items (collection_id, capture_id, position) SELECT 1, id, "
            "(id * 37) % 1000 FROM captures WHERE id % 3 <> 2");
    }

    std::vector<std::int64_t> listed(const HistoryQuery& query) {
        auto items = store().list_items(query);
        EXPECT_TRUE(items) << items.error();
        std::vector<std::int64_t> ids;
        if (items) {
            for (const HistoryItem& item : *items) ids.push_back(item.id);
        }
        return ids;
    }

    // The statement of a plain scan that filters and sorts every row.
    std::vector<std::int64_t> scanned(const HistoryQuery& query) {
        std::string sql = "SELECT c.id FROM captures c";
        if (query.collection) sql += " JOIN collection_items ci ON ci.capture_id = c.id";
        sql += " WHERE 1=1";
        if (query.collection) sql += " AND ci.collection_id = 1";
        if (!query.text.empty()) {
            sql += " AND (c.title LIKE '%" + query.text + "%' OR c.tags LIKE '%" + query.text +
                   "%' OR c.app LIKE '%" + query.text + "%')";
        }
        if (query.app) sql += " AND c.app = '" + *query.app + "'";
        if (query.favorites_only) sql += " AND c.favorite = 1";
        sql += query.collection ? " ORDER BY ci.position, c.id"
                                : " ORDER BY c.created_ms DESC, c.id DESC";
        sql += " LIMIT " + std::to_string(query.limit) + " OFFSET " + std::to_string(query.offset);
        auto statement = store().connection().prepare(sql);
        EXPECT_TRUE(statement) << statement.error().display();
        std::vector<std::int64_t> ids;
        while (statement && *statement->step()) ids.push_back(*statement->integer(0));
        return ids;
    }
};

TEST_F(ListingShapes, EveryShapeListsWhatAPlainScanLists) {
    // "common" has more candidates than are sorted, "rare" fewer, "ab" is
    // too short for the index.
    for (const char* text : {"common", "rare", "ab", "RARE"}) {
        for (Shape shape : every_shape()) {
            if (shape.text == TextMatch::Indexed) continue;
            if (shape.text == TextMatch::None && text != std::string("common")) continue;
            for (const std::uint32_t offset : {0u, 1u, 119u, 1000u}) {
                shape.offset = offset;
                HistoryQuery query = query_of(shape, text);
                SCOPED_TRACE(describe(shape) + ", text " + query.text);
                const std::vector<std::int64_t> expected = scanned(query);
                EXPECT_EQ(listed(query), expected);
            }
        }
    }
}

}  // namespace
}  // namespace mv_history::store
