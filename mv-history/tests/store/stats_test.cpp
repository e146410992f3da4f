/*
 * Checks the date arithmetic and the figures behind the history statistics. Two tests call
 * parse_day_number and streak_days on plain strings and need no library. The last one fills the
 * fixture's temporary library and compares what stats() returns with totals worked out by hand.
 * The current day and the start of the week are passed in as arguments, so the expected figures
 * hold whenever the tests run.
 */
#include <gtest/gtest.h>

#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;
using testing::StoreTest;

// HistoryStats has no equality: its figures are compared one by one.
void expect_stats(const HistoryStats& stats, const HistoryStats& expected) {
    // EXPECT rather than ASSERT, so one run shows each figure that differs instead of stopping at
    // the first.
    EXPECT_EQ(stats.total, expected.total);
    EXPECT_EQ(stats.today, expected.today);
    EXPECT_EQ(stats.week, expected.week);
    EXPECT_EQ(stats.favorites, expected.favorites);
    EXPECT_EQ(stats.bytes, expected.bytes);
    EXPECT_EQ(stats.pins, expected.pins);
    EXPECT_EQ(stats.copies, expected.copies);
    EXPECT_EQ(stats.top_apps, expected.top_apps);
    EXPECT_EQ(stats.streak_days, expected.streak_days);
}

TEST(DayNumbers, CountConsecutiveDatesAcrossMonthsAndLeapYears) {
    const struct {
        const char* earlier;
        const char* later;
        std::int64_t difference;
    } cases[] = {
        {"2024-02-28", "2024-02-29", 1}, {"2024-02-29", "2024-03-01", 1},
        {"2024-02-28", "2024-03-01", 2}, {"2023-02-28", "2023-03-01", 1},
        {"2023-12-31", "2024-01-01", 1}, {"2024-01-31", "2024-02-01", 1},
        {"2100-02-28", "2100-03-01", 1}, {"2000-02-28", "2000-03-01", 2},
        {"2023-02-29", "2023-03-01", 0},  // not checked against its month
        {"2024-04-30", "2024-04-31", 1}, {"0000-03-01", "0000-03-01", 0},
    };
    // Century years separate the rules: 2100 has no February 29, so February 28 to March 1 is 1
    // day, while 2000 has one and gives 2. A day past the end of its month runs on into the next,
    // so 2023-02-29 gets the same number as 2023-03-01.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.earlier) + " " + c.later);
        auto a = parse_day_number(c.earlier);
        auto b = parse_day_number(c.later);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*b - *a, c.difference);
    }
    // Pins the origin itself; the differences above would hold for any day zero.
    EXPECT_EQ(parse_day_number("0000-03-01"), 0);
    // A plus sign before the year or month is accepted, and text after the two-digit day is
    // ignored, so a full local time parses like its date.
    EXPECT_EQ(parse_day_number("+2024-+3-05"), parse_day_number("2024-03-05"));
    EXPECT_EQ(parse_day_number("2024-03-05 10:00"), parse_day_number("2024-03-05"));
    // Incomplete dates, a one-digit day, and months or days outside 1 to 12 and 1 to 31 give no
    // number at all.
    for (const char* bad : {"", "2024", "2024-03", "2024-03-5", "2024-13-01", "2024-00-10",
                            "2024-01-32", "2024-01-00", "x-01-01", "2024--01", "undated"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse_day_number(bad), std::nullopt);
    }
}

TEST(StreakDays, EndsTodayOrYesterdayAndStopsAtTheFirstGap) {
    using Days = std::vector<std::string>;
    // Days are listed newest first. In the second case 5, 4 and 3 March count and the absent 2
    // March ends the run at 3. A day after today starts no streak, an unreadable entry is passed
    // over, and an unreadable today gives 0.
    const struct {
        Days days;
        const char* today;
        std::int64_t streak;
    } cases[] = {
        {{}, "2024-03-05", 0},
        {{"2024-03-05", "2024-03-04", "2024-03-03", "2024-03-01"}, "2024-03-05", 3},
        {{"2024-03-04", "2024-03-03"}, "2024-03-05", 2},
        {{"2024-03-03", "2024-03-02"}, "2024-03-05", 0},
        {{"2024-03-06"}, "2024-03-05", 0},
        {{"2024-03-01", "2024-02-29", "2024-02-28"}, "2024-03-01", 3},
        {{"2024-03-01", "2024-02-28"}, "2024-03-01", 1},
        {{"2023-03-01", "2023-02-28"}, "2023-03-01", 2},
        {{"2024-01-01", "2023-12-31"}, "2024-01-02", 2},
        {{"garbage", "2024-03-05", "2024-03-04"}, "2024-03-05", 2},
        {{"2024-03-05"}, "not a date", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        EXPECT_EQ(streak_days(c.days, c.today), c.streak);
    }
}

TEST_F(StoreTest, StatsSumTheLibrary) {
    // A library without captures must give zeros, not an error.
    auto empty = store().stats("2024-03-05", 0);
    ASSERT_TRUE(empty) << empty.error();
    expect_stats(*empty, {});

    const std::int64_t now = 1709644029000;
    // 604,800,000 ms is 7 * 24 * 60 * 60 * 1000, seven days.
    const std::int64_t week_start = now - 604800000;
    // The two times are set apart on purpose: local_time decides today and the streak, created_ms
    // decides the week. Four rows lie at or after week_start; the fifth misses it by one minute.
    const struct {
        const char* local_time;
        std::int64_t created_ms;
        const char* app;
    } captures[] = {
        {"2024-03-05 10:00:00", now, "A"},
        {"2024-03-05 11:00:00", now, "B"},
        {"2024-03-04 09:00:00", week_start + 60000 * 60, "A"},  // 6 days 23 hours ago
        {"2024-03-03 09:00:00", week_start + 60000 * 60 * 2, "C"},
        {"2024-02-27 09:00:00", week_start - 60000, "B"},  // 7 days and a minute ago
        {"2024-02-20 09:00:00", 1, "A"},
        {"2024-02-20 09:00:00", 2, "D"},
        {"2024-02-20 09:00:00", 3, ""},
        {"2024-02-20 09:00:00", 4, "C"},
    };
    std::int64_t first = 0;
    int n = 0;
    for (const auto& c : captures) {
        NewCapture capture = capture_at(c.created_ms, c.local_time);
        capture.app = c.app;
        ++n;
        // The nth capture gets n bytes as its file, so the sizes add up to 1 + 2 + ... + 9 = 45,
        // and n as its seed, so no two images are alike.
        const std::int64_t id =
            add(seeded_image(2, 2, std::uint8_t(n)), capture, std::vector<std::uint8_t>(n, 0))
                .item.id;
        if (first == 0) first = id;
    }
    ASSERT_TRUE(store().set_favorite(first, true));
    ASSERT_TRUE(store().bump_counter(first, Counter::Pinned));
    ASSERT_TRUE(store().bump_counter(first, Counter::Copied));
    // Relies on ids being handed out in sequence: first + 1 is the second capture. The copies thus
    // come from two rows and must be summed.
    ASSERT_TRUE(store().bump_counter(first + 1, Counter::Copied));

    auto stats = store().stats("2024-03-05", week_start);
    ASSERT_TRUE(stats) << stats.error();
    // A has rows 1, 3 and 6; B and C have two each and the tie is listed in name order. D and the
    // empty name, with one capture each, do not appear.
    expect_stats(*stats, {.total = 9,
                          .today = 2,
                          .week = 4,
                          .favorites = 1,
                          .bytes = 45,
                          .pins = 1,
                          .copies = 2,
                          .top_apps = {{"A", 3}, {"B", 2}, {"C", 2}},
                          .streak_days = 3});
    // The newest capture is from 5 March: two days later the streak is over, one day later it
    // still stands at 3.
    EXPECT_EQ(store().stats("2024-03-07", week_start)->streak_days, 0);
    EXPECT_EQ(store().stats("2024-03-06", week_start)->streak_days, 3);
}

}  // namespace
}  // namespace mv_history::store
