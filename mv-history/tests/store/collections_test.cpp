/*
 * Exercises named collections of captures: how names are cleaned, how members are numbered, listed
 * and removed, and what deletion leaves. The tests add captures through the fixture, pass their
 * ids to the store's collection calls along with a time of use, and read the result back through
 * the listing or by SQL. Times are small made-up numbers, so that the order by last use can be
 * worked out by hand. An unknown capture id is skipped, whereas adding to or renaming an unknown
 * collection is an error.
 */
#include <gtest/gtest.h>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

TEST(CollectionNames, AreCleanedCutAndNeverEmpty) {
    // The third case fixes the order of the steps. The name is cut to 80 characters first, which
    // leaves 5 spaces and 75 letters, and trimmed afterwards; trimming first would keep all 80
    // letters. A name made up of blanks and control characters has nothing left and gives no name.
    const struct {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"  \tWork", "Work"},
        {std::string(100, 'n'), std::string(80, 'n')},
        {std::string(5, ' ') + std::string(80, 'n'), std::string(75, 'n')},
        {" \x01\t\x7f ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto name = clean_collection_name(c.in);
        ASSERT_EQ(bool(name), bool(c.out));
        if (name) {
            EXPECT_EQ(*name, *c.out);
        }
    }
}

TEST_F(StoreTest, AddingCountsOnFromTheHighestPositionPresent) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(add(std::uint8_t(i), 100 + i).item.id);
    auto collection = store().create_collection("C", 10);
    ASSERT_TRUE(collection);
    const std::int64_t c5 = ids[5], c6 = ids[6], c7 = ids[7];
    // The repeated c5 is taken once, so the call reports 2 and the positions are 1 and 2.
    auto added = store().add_to_collection(*collection, std::vector<std::int64_t>{c5, c6, c5}, 20);
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 2u);
    // No capture has the id 999, so it is passed over without an error and c7 alone is counted, at
    // position 3.
    EXPECT_EQ(*store().add_to_collection(*collection, std::vector<std::int64_t>{c7, 999}, 30), 1u);
    auto positions = store().connection().prepare(
        "SELECT capture_id, position FROM collection_items ORDER BY position");
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    while (*positions->step()) seen.push_back({*positions->integer(0), *positions->integer(1)});
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{c5, 1}, {c6, 2}, {c7, 3}}));

    auto listed = store().list_collections();
    ASSERT_TRUE(listed);
    // The fields show the creation time 10, the last use 30 from the latest add, three members,
    // and as cover the member at the highest position.
    EXPECT_EQ((*listed)[0], (HistoryCollection{*collection, "C", 10, 30, 3, c7}));
    EXPECT_EQ(*store().remove_from_collection(*collection, std::vector<std::int64_t>{c7, c7, 999}),
              1u);
    // Once c7 has gone, the cover falls back to c6, now the member with the highest position.
    EXPECT_EQ(store().list_collections()->front().cover, c6);

    auto missing = store().add_to_collection(*collection + 50, ids, 40);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), HistoryErrorKind::NotFound);
}

TEST_F(StoreTest, CollectionsListMostRecentlyUsedFirst) {
    auto first = store().create_collection("Same", 100);
    auto second = store().create_collection("Same", 100);
    auto third = store().create_collection("Other", 50);
    ASSERT_TRUE(first && second && third);
    auto names = [&] {
        std::vector<std::int64_t> order;
        auto listed = store().list_collections();
        for (const auto& c : *listed) order.push_back(c.id);
        return order;
    };
    // The first two have the same time and the same name, so the tie is settled by id, the later
    // one first.
    EXPECT_EQ(names(), (std::vector<std::int64_t>{*second, *first, *third}));
    // Adding only unknown ids still counts as a use.
    EXPECT_EQ(*store().add_to_collection(*third, std::vector<std::int64_t>{12345}, 200), 0u);
    EXPECT_EQ(names(), (std::vector<std::int64_t>{*third, *second, *first}));
    ASSERT_TRUE(store().rename_collection(*first, "  Renamed "));
    // A rename does not count as a use, so the renamed collection stays last.
    EXPECT_EQ(names(), (std::vector<std::int64_t>{*third, *second, *first}));
    EXPECT_EQ(store().list_collections()->back().name, "Renamed");
    EXPECT_EQ(store().rename_collection(*first + 100, "x").error().kind(),
              HistoryErrorKind::NotFound);
    // A name that cleans to nothing is reported with the same kind of error as an unknown
    // collection, in renaming and creating alike.
    EXPECT_EQ(store().rename_collection(*first, "\t").error().kind(), HistoryErrorKind::NotFound);
    EXPECT_EQ(store().create_collection(" \x02 ", 1).error().kind(), HistoryErrorKind::NotFound);
    EXPECT_EQ(count("SELECT COUNT(*) FROM collections"), 3);

    EXPECT_EQ(store().list_collections()->back(),
              (HistoryCollection{*first, "Renamed", 100, 100, 0, std::nullopt}));
}

TEST_F(StoreTest, DeletingACollectionKeepsItsCaptures) {
    const std::int64_t id = add(1, 100).item.id;
    auto one = store().create_collection("One", 1);
    auto two = store().create_collection("Two", 1);
    ASSERT_TRUE(store().add_to_collection(*two, std::vector<std::int64_t>{id}, 2));
    ASSERT_TRUE(store().add_to_collection(*one, std::vector<std::int64_t>{id}, 2));
    // The membership in the second collection was made first, so this order does not come from the
    // order of adding.
    EXPECT_EQ(*store().collections_of_item(id), (std::vector<std::int64_t>{*one, *two}));
    EXPECT_EQ(*store().collections_of_item(999), std::vector<std::int64_t>{});
    ASSERT_TRUE(store().delete_collection(*one));
    // Deleting a collection that does not exist succeeds, unlike renaming one.
    ASSERT_TRUE(store().delete_collection(*one + 100));
    EXPECT_EQ(*store().collections_of_item(id), std::vector<std::int64_t>{*two});
    EXPECT_TRUE(store().get_item(id));
}

// Removing took any number of ids, unlike every other id list.
TEST_F(StoreTest, RemovingRefusesMoreThanTheIdCap) {
    const std::int64_t id = add(1, 100).item.id;
    auto collection = store().create_collection("C", 1);
    ASSERT_TRUE(store().add_to_collection(*collection, std::vector<std::int64_t>{id}, 2));
    std::vector<std::int64_t> ids(kMaxItemIds + 1, 777);
    // The one real member stands last, one place beyond the cap. If the list were merely cut
    // short, the call would succeed and remove nothing, so the error checked below shows a
    // refusal.
    ids.back() = id;
    auto refused = store().remove_from_collection(*collection, ids);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), HistoryErrorKind::NotFound);
    EXPECT_EQ(count("SELECT COUNT(*) FROM collection_items"), 1);
    // Dropping one filler id brings the list to exactly the cap, which is accepted, and the member
    // in its last place is removed.
    ids.erase(ids.begin());
    EXPECT_EQ(*store().remove_from_collection(*collection, ids), 1u);
}

}  // namespace
}  // namespace mv_history::store
