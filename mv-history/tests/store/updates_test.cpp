/*
 * Covers what can change on a capture after it is stored: flags, tags, paths, counters, recognised
 * text and editor documents. One test runs clean_tags on plain strings. The others add small
 * captures through the fixture, change them through the store and read them back, with direct SQL
 * where a row has to be deleted or counted.
 */
#include <gtest/gtest.h>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::StoreTest;

TEST(CleanTags, DropsControlsCutsThenTrims) {
    // The case of 10 spaces and 195 letters shows the order: cutting its 205 characters to 200
    // leaves 190 letters, and trimming then drops the spaces. Trimming first would have kept all
    // 195.
    const std::string letters250(250, 'x');
    // The literals are split after a hex escape because a and b are hex digits themselves and
    // would be read as part of it.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a\tb\nc  ", "abc"},
        {letters250, std::string(200, 'x')},
        {std::string(10, ' ') + std::string(195, 'y'), std::string(190, 'y')},
        {"     ", ""},
        {"\x01\x02\x7f", ""},
        {"\xC2\xA0"
         "a\xC2\xA0"
         "b\xC2\xA0",
         "a\xC2\xA0"
         "b"},  // U+00A0 kept inside only
        {"a\xC2\x85"
         "b\xC2\x85",
         "ab"},  // U+0085 dropped everywhere
        {"\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},  // U+200B is no space
        {"\xE3\x80\x80\xE6\x97\xA5\xE3\x80\x80", "\xE6\x97\xA5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clean_tags(c.in), c.out);
    }
}

TEST_F(StoreTest, ColumnUpdatesChangeOneRowAndIgnoreMissingIds) {
    const std::int64_t id = add(1, 100).item.id;
    // A second row that stays untouched, to show that an update does not reach beyond its id.
    const std::int64_t other = add(2, 200).item.id;
    ASSERT_TRUE(store().set_favorite(id, true));
    ASSERT_TRUE(store().set_tags(id, "  work\t "));
    ASSERT_TRUE(store().set_saved_path(id, std::string("C:\\a.png")));
    ASSERT_TRUE(store().bump_counter(id, Counter::Copied));
    ASSERT_TRUE(store().bump_counter(id, Counter::Copied));
    ASSERT_TRUE(store().bump_counter(id, Counter::Pinned));
    auto item = store().get_item(id);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->favorite);
    EXPECT_EQ(item->tags, "work");
    EXPECT_EQ(item->saved_path, "C:\\a.png");
    EXPECT_EQ(item->copied, 2);
    EXPECT_EQ(item->pinned, 1);
    // An empty optional clears the path again.
    ASSERT_TRUE(store().set_saved_path(id, std::nullopt));
    ASSERT_TRUE(store().set_favorite(id, false));
    EXPECT_EQ(store().get_item(id)->saved_path, std::nullopt);
    EXPECT_FALSE(store().get_item(id)->favorite);
    EXPECT_EQ(store().get_item(other)->copied, 0);

    const std::int64_t missing = 999;
    // Updating an id that has no row counts as success and does nothing. For save_edit this holds
    // only for the edited capture; its base has to exist.
    EXPECT_TRUE(store().set_favorite(missing, true));
    EXPECT_TRUE(store().set_tags(missing, "x"));
    EXPECT_TRUE(store().set_saved_path(missing, std::string("y")));
    EXPECT_TRUE(store().bump_counter(missing, Counter::Pinned));
    EXPECT_TRUE(store().set_ocr_text(missing, "z"));
    EXPECT_TRUE(store().save_edit(missing, id, "{}"));
    // Still the two rows from above: none of the updates inserted one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 2);
}

TEST_F(StoreTest, RecognisedTextIsCutStoredAsGivenAndClearedEverywhere) {
    const std::int64_t id = add(1, 100).item.id;
    const std::int64_t empty = add(2, 200).item.id;
    const std::int64_t none = add(3, 300).item.id;
    std::string long_text;
    // Builds 100,001 characters, one more than is kept, alternating one and two bytes. The first
    // 100,000 take 50,000 + 100,000 = 150,000 bytes, so the limit counts characters, not bytes.
    for (int i = 0; i < 100001; ++i) long_text += i % 2 ? "\xC3\xA9" : "a";
    ASSERT_TRUE(store().set_ocr_text(id, long_text));
    auto stored = store().get_ocr_text(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->size(), 150000u);  // 100,000 characters, half of them two bytes
    // Unlike tags, recognised text keeps its tabs, line breaks and outer spaces.
    ASSERT_TRUE(store().set_ocr_text(id, " line\n\tnext "));
    EXPECT_EQ(**store().get_ocr_text(id), " line\n\tnext ");
    // Empty text is a result of its own: it reads back as an empty string and sets has_text, while
    // a capture never given text reads back as no value.
    ASSERT_TRUE(store().set_ocr_text(empty, ""));
    EXPECT_EQ(*store().get_ocr_text(empty), std::optional<std::string>(""));
    EXPECT_TRUE(store().get_item(empty)->has_text);
    EXPECT_EQ(*store().get_ocr_text(none), std::nullopt);
    // Reading from an unknown id is an error, although writing to one is not.
    auto missing = store().get_ocr_text(999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), HistoryErrorKind::Database);

    ASSERT_TRUE(store().set_ocr_text(id, "MARKER-secret-text"));
    auto cleared = store().clear_all_ocr_text();
    ASSERT_TRUE(cleared);
    // Counts the rows that had text, the empty string included; the third capture had none.
    EXPECT_EQ(*cleared, 2u);
    EXPECT_EQ(*store().clear_all_ocr_text(), 0u);
    // Neither the database nor its write-ahead log keeps the wiped text.
    for (const char* name : {"library.db", "library.db-wal"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mv_core::test::read_bytes(root() / name).find("MARKER-secret"),
                  std::string::npos);
    }
}

TEST_F(StoreTest, EditorDocumentsResolveTheirBaseOneStep) {
    const std::int64_t a = add(1, 100).item.id;
    const std::int64_t b = add(2, 200).item.id;
    const std::int64_t c = add(3, 300).item.id;
    ASSERT_TRUE(store().save_edit(b, a, "doc-b"));
    // b is itself an edit of a, so a document saved for c on top of b reports a as its base.
    ASSERT_TRUE(store().save_edit(c, b, "doc-c"));
    EXPECT_EQ(*store().get_edit(c), (EditState{a, "doc-c"}));
    EXPECT_TRUE(store().get_item(c)->editable);

    // Deletes the row by SQL, leaving b's document without its base.
    execute("DELETE FROM captures WHERE id = " + std::to_string(a));
    EXPECT_EQ(*store().get_edit(b), std::nullopt);  // its base is gone
    // The same call as before now yields b, since b no longer has a base to pass on.
    ASSERT_TRUE(store().save_edit(c, b, "doc-c2"));
    EXPECT_EQ(*store().get_edit(c), (EditState{b, "doc-c2"}));

    auto missing_base = store().save_edit(c, 999, "x");
    ASSERT_FALSE(missing_base);
    EXPECT_EQ(missing_base.error().kind(), HistoryErrorKind::NotFound);

    const std::string limit(kMaxEditBytes, 'd');
    EXPECT_TRUE(store().save_edit(c, b, limit));
    // The limit is inclusive: exactly kMaxEditBytes is stored, one byte more is refused.
    auto too_large = store().save_edit(c, b, limit + "d");
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error().kind(), HistoryErrorKind::TooLarge);
    // The refused save left the earlier document in place.
    EXPECT_EQ(store().get_edit(c)->value().doc.size(), kMaxEditBytes);
}

}  // namespace
}  // namespace mv_history::store
