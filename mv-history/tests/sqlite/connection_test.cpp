/*
 * Exercises the database wrapper against real in-memory databases. The fixture steps a statement
 * to a single row of awkward values, and its tests read the columns through the strict readers to
 * see which are accepted and which are errors. A separate test covers binding, change counts and
 * the error texts of failing SQL.
 */
#include "mv-history/src/sqlite/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace mv_history::sqlite {
namespace {

// Each call opens a new, empty database, so no test sees another's tables.
Connection memory_db() {
    auto db = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EXPECT_TRUE(db);
    return std::move(*db);
}

// One row holding a value of each storage class, plus the edges of u32.
class StrictColumns : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests address these values by position, counted from 0, so a new value belongs at
        // the end. Column 8 is text with broken UTF-8: C3 opens a two-byte sequence, but 28 cannot
        // continue it.
        auto prepared = db_.prepare(
            "SELECT 7, 'text', 1.5, x'00ff', NULL, -1, 4294967295, 4294967296, "
            "CAST(x'c328' AS TEXT), ''");
        ASSERT_TRUE(prepared);
        row_.emplace(std::move(*prepared));
        auto stepped = row_->step();
        // Needs both a step without error and an actual row.
        ASSERT_TRUE(stepped && *stepped);
    }

    Connection db_ = memory_db();
    // Declared after the connection so that it is destroyed first, while its database is still
    // open.
    std::optional<Statement> row_;
};

// Columns 6 and 7 sit on either side of the limit: 4294967295 is the largest unsigned 32-bit
// value, and one more fits only the 64-bit reader. Column 5 shows the same split for a negative
// number.
TEST_F(StrictColumns, IntegerReadersTakeOnlyIntegersInRange) {
    const struct {
        int column;
        bool integer_ok;
        bool unsigned_ok;
    } cases[] = {{0, true, true},   {1, false, false}, {2, false, false}, {3, false, false},
                 {4, false, false}, {5, true, false},  {6, true, true},   {7, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(bool(row_->integer(c.column)), c.integer_ok);
        EXPECT_EQ(bool(row_->unsigned32(c.column)), c.unsigned_ok);
    }
    // Also rules out a reader that accepts the value but returns it as -1.
    EXPECT_EQ(*row_->unsigned32(6), 4294967295u);
    // The name in parentheses is the column's, which for an unnamed expression is its SQL text;
    // here it happens to look like the value.
    EXPECT_EQ(row_->unsigned32(5).error().message,
              "column 5 (-1) holds -1, outside the unsigned 32-bit range");
}

// Numbers are refused rather than converted to text, and NULL is refused too, while the empty text
// in column 9 is a valid value.
TEST_F(StrictColumns, TextReaderTakesOnlyTextAndReplacesDamagedBytes) {
    const struct {
        int column;
        bool ok;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {8, true}, {9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(bool(row_->text(c.column)), c.ok);
    }
    EXPECT_EQ(*row_->text(1), "text");
    // A text damaged outside the program is read with U+FFFD in its place.
    EXPECT_EQ(*row_->text(8), "\xEF\xBF\xBD(");
    EXPECT_EQ(row_->text(0).error().message, "column 0 (7) holds an integer, expected text");
    EXPECT_EQ(row_->text(0).error().code, SQLITE_MISMATCH);
}

// A value of the wrong type stays an error, so a damaged column is not mistaken for an absent one.
TEST_F(StrictColumns, OptionalReadersTurnOnlyNullIntoAbsent) {
    EXPECT_EQ(*row_->optional_integer(4), std::nullopt);
    EXPECT_EQ(*row_->optional_text(4), std::nullopt);
    EXPECT_EQ(*row_->optional_integer(0), 7);
    EXPECT_EQ(*row_->optional_text(1), "text");
    EXPECT_FALSE(row_->optional_integer(1));
    EXPECT_FALSE(row_->optional_text(2));
}

TEST(SqliteConnection, BindsByNumberAndReportsFailuresWithTheirText) {
    Connection db = memory_db();
    ASSERT_TRUE(db.execute("CREATE TABLE t (a INTEGER, b TEXT)"));
    // The columns are listed as b, a while ?1 goes to a, so binding by order of appearance would
    // store the values the wrong way round.
    auto insert = db.prepare("INSERT INTO t (b, a) VALUES (?2, ?1)");
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->parameter_count(), 2);
    ASSERT_TRUE(insert->bind(1, std::int64_t{-5}));
    ASSERT_TRUE(insert->bind(2, std::string_view("it's")));
    ASSERT_TRUE(insert->run());
    EXPECT_EQ(db.changes(), 1);
    EXPECT_EQ(db.last_insert_rowid(), 1);
    // Finding the row by its quoted text and reading -5 proves that both values reached their
    // columns.
    EXPECT_EQ(*query_integer(db, "SELECT a FROM t WHERE b = 'it''s'"), -5);

    auto missing = db.prepare("SELECT * FROM nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "no such table: nowhere (code 1)");
    // The condition is false for every row, and a query without a row is a failure here, not a
    // zero.
    EXPECT_FALSE(query_integer(db, "SELECT a FROM t WHERE 0"));
    // The first statement is valid, so the error has to come from the second one in the same text.
    EXPECT_FALSE(db.execute("INSERT INTO t VALUES (1, 2); SELECT nonsense("));
}

}  // namespace
}  // namespace mv_history::sqlite
