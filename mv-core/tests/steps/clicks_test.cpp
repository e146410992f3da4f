/*
 * Checks how clicks are classified and how delivered jobs are numbered as steps. ClickTracker
 * compares each click with the one before it, by button, time and distance, to tell a double click
 * from a plain one. StepCounter numbers delivered jobs from 0, reports when the limit is reached
 * and lets a double click mark the click delivered just before it. Both keep state between calls,
 * so the order of calls within a test matters.
 */
#include "mv-core/src/steps/clicks.h"

#include <gtest/gtest.h>

#include "mv-core/src/steps/step_counter.h"

namespace mv_core::steps {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// The two limits differ at their edges: a gap of 449,999,999 ns pairs and 450,000,000 ns does not,
// while a distance of exactly 6 px still pairs. Each axis is measured on its own: (94, 206) is 6
// px off on both, about 8.5 px in a straight line, and still makes a double click.
TEST(ClickTracker, ADoubleClickIsTheSameButtonSoonAndNear) {
    const struct {
        const char* name;
        ClickButton second_button;
        Point second_point;
        std::int64_t gap_ns;
        ClickKind expected;
    } cases[] = {
        {"0.3 s and 4 px", ClickButton::Left, {104, 204}, 300 * kMs, ClickKind::DoubleClick},
        {"just under 0.45 s", ClickButton::Left, {100, 200}, 449'999'999, ClickKind::DoubleClick},
        {"0.45 s", ClickButton::Left, {100, 200}, 450'000'000, ClickKind::Click},
        {"0.46 s", ClickButton::Left, {104, 204}, 460 * kMs, ClickKind::Click},
        {"6 px on both axes", ClickButton::Left, {94, 206}, 100 * kMs, ClickKind::DoubleClick},
        {"7 px across", ClickButton::Left, {107, 200}, 100 * kMs, ClickKind::Click},
        {"7 px down", ClickButton::Left, {100, 193}, 100 * kMs, ClickKind::Click},
        {"then a right click", ClickButton::Right, {100, 200}, 100 * kMs, ClickKind::Click},
        {"then a middle click", ClickButton::Middle, {100, 200}, 100 * kMs, ClickKind::Click},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker per case, as a click left over from the case before could pair with the
        // first one here.
        ClickTracker tracker;
        EXPECT_EQ(tracker.record(ClickButton::Left, {100, 200}, 5'000 * kMs), ClickKind::Click);
        EXPECT_EQ(tracker.record(c.second_button, c.second_point, 5'000 * kMs + c.gap_ns),
                  c.expected);
    }
}

TEST(ClickTracker, EveryClickBecomesThePreviousOne) {
    ClickTracker tracker;
    // Three quick clicks: a click and two double clicks.
    EXPECT_EQ(tracker.record(ClickButton::Right, {-50, 10}, 0), ClickKind::Click);
    EXPECT_EQ(tracker.record(ClickButton::Right, {-48, 12}, 200 * kMs), ClickKind::DoubleClick);
    EXPECT_EQ(tracker.record(ClickButton::Right, {-46, 14}, 400 * kMs), ClickKind::DoubleClick);
    // Measured from the last click, not the first, in time and place.
    EXPECT_EQ(tracker.record(ClickButton::Right, {-40, 20}, 800 * kMs), ClickKind::DoubleClick);
    EXPECT_EQ(tracker.record(ClickButton::Left, {-40, 20}, 900 * kMs), ClickKind::Click);
    // The right click 200 ms earlier at this very spot no longer counts, because the left click in
    // between has replaced it.
    EXPECT_EQ(tracker.record(ClickButton::Right, {-40, 20}, 1000 * kMs), ClickKind::Click);
}

TEST(ClickButtonCode, RightAndMiddleElseLeft) {
    EXPECT_EQ(click_button(0), ClickButton::Left);
    EXPECT_EQ(click_button(1), ClickButton::Right);
    EXPECT_EQ(click_button(2), ClickButton::Middle);
    EXPECT_EQ(click_button(3), ClickButton::Left);
    // Codes other than 1 and 2 give Left, here even the largest 64-bit value.
    EXPECT_EQ(click_button(~0ULL), ClickButton::Left);
}

TEST(StepCounter, EndsTheRecordingAtTheLimit) {
    // A limit of 0 acts like 1: the first job is still counted and reports the end.
    const struct {
        std::uint32_t limit, steps_until_end;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        StepCounter counter(c.limit);
        for (std::uint32_t i = 0; i < c.steps_until_end; ++i) {
            const auto step = counter.delivered(i % 3 == 0 ? JobKind::Click : JobKind::Key);
            EXPECT_EQ(step.index, i);
            EXPECT_EQ(step.count, i + 1);
            EXPECT_EQ(step.limit_reached, i + 1 == c.steps_until_end) << i;
        }
        EXPECT_EQ(counter.count(), c.steps_until_end);
    }
}

TEST(StepCounter, DroppedJobsDoNotCount) {
    StepCounter counter(2);
    counter.dropped();
    EXPECT_FALSE(counter.delivered(JobKind::Window).limit_reached);
    counter.dropped();
    const auto second = counter.delivered(JobKind::Key);
    // Drops leave no gap in the numbering: this job gets index 1 although a drop came right before
    // it.
    EXPECT_EQ(second.index, 1u);
    EXPECT_TRUE(second.limit_reached);
}

TEST(StepCounter, ADoubleClickMarksOnlyTheClickDeliveredJustBefore) {
    StepCounter counter(100);
    EXPECT_EQ(counter.double_click(), std::nullopt);  // before any step

    counter.delivered(JobKind::Click);
    EXPECT_EQ(counter.double_click(), 0u);
    EXPECT_EQ(counter.double_click(), std::nullopt);  // the third click of three
    EXPECT_EQ(counter.count(), 1u);

    // A click whose grab failed: its double click must not mark step 1.
    counter.delivered(JobKind::Click);
    counter.dropped();
    EXPECT_EQ(counter.double_click(), std::nullopt);

    // A key or window step in between.
    counter.delivered(JobKind::Click);
    counter.delivered(JobKind::Key);
    EXPECT_EQ(counter.double_click(), std::nullopt);
    counter.delivered(JobKind::Click);
    counter.delivered(JobKind::Window);
    EXPECT_EQ(counter.double_click(), std::nullopt);

    counter.delivered(JobKind::Click);
    // Seven jobs have been delivered by now, so the last click has index 6; the drop and the
    // double clicks took no number.
    EXPECT_EQ(counter.double_click(), 6u);
}

}  // namespace
}  // namespace mv_core::steps
