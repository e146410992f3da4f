/*
 * Checks how a scrolling capture paces itself: how many notches the next step sends, and when a
 * run of steps ends. Hand-made match values take the place of compared frames, so no image is
 * needed. They go straight into next_notches or one after another into StepPlan::judge, whose
 * answers depend on the steps judged before, so the order of calls within a test matters.
 */
#include "mv-core/src/scroll/steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv_core::scroll {
namespace {

StitchMatch moved(std::uint32_t offset, std::uint32_t header = 0, std::uint32_t footer = 0) {
    return StitchMatch{offset, 1.0f, header, footer, false};
}

const StitchMatch kStill{};
const StitchMatch kIdentical{0, 1.0f, 0, 0, true};

// The body is the span less both bars, and the result is six tenths of it over the rows one notch
// moved, rounded down. For 300 rows by 3 notches over 800 that is 480 / 100, so 4.
TEST(NextNotches, AimsAtSixtyPercentOfTheBodyWithinOneToFifteen) {
    const struct {
        const char* name;
        std::uint32_t span;
        StitchMatch match;
        std::uint32_t notches, expected;
    } cases[] = {
        {"300 rows by 3 notches over 800", 800, moved(300), 3, 4},
        {"bars leave a body of 800", 1000, moved(300, 120, 80), 3, 4},
        {"the Wine page: 20 rows a notch", 200, moved(60), 3, 6},
        {"below a row per notch counts as one", 800, moved(1), 3, 15},
        {"capped at 15", 2000, moved(30), 3, 15},
        {"a huge step still sends one", 1000, moved(900), 1, 1},
        {"a body below 2 counts as 1", 10, moved(3, 4, 5), 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(next_notches(c.span, c.match, c.notches), c.expected);
    }
}

// Identical frames and merely unmoved ones count alike as still. A move in between starts the
// count again, so the slow page ends only at its sixth step.
TEST(StepPlan, EndsAfterTwoStillStepsInARow) {
    const struct {
        const char* name;
        std::vector<StitchMatch> steps;
        std::vector<StepOutcome> expected;
    } cases[] = {
        {"content that cannot scroll",
         {kStill, kIdentical},
         {StepOutcome::Drop, StepOutcome::DropAndEnd}},
        {"a slow page goes on",
         {kIdentical, moved(50), kStill, moved(40), kStill, kStill},
         {StepOutcome::Drop, StepOutcome::Keep, StepOutcome::Drop, StepOutcome::Keep,
          StepOutcome::Drop, StepOutcome::DropAndEnd}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepPlan plan(400, 300, 80);
        std::vector<StepOutcome> outcomes;
        for (const StitchMatch& step : c.steps) outcomes.push_back(plan.judge(step));
        EXPECT_EQ(outcomes, c.expected);
    }
}

TEST(StepPlan, LearnsNotchesFromEachMove) {
    StepPlan plan(800, 600, 80);
    EXPECT_EQ(plan.notches(), 3u);
    EXPECT_EQ(plan.judge(moved(300)), StepOutcome::Keep);
    EXPECT_EQ(plan.notches(), 4u);
    EXPECT_EQ(plan.judge(kStill), StepOutcome::Drop);
    EXPECT_EQ(plan.notches(), 4u) << "a still step keeps the notches";
    EXPECT_EQ(plan.judge(moved(80)), StepOutcome::Keep);  // 20 a notch
    // 80 rows by the 4 notches then in force make 20 a notch; 480 / 20 is 24, held down to 15.
    EXPECT_EQ(plan.notches(), 15u);
}

TEST(StepPlan, StopsAtTheFrameLimit) {
    // The first frame counts towards the limit of 3, so two kept steps fill it.
    StepPlan plan(400, 300, 3);
    EXPECT_TRUE(plan.may_step());
    EXPECT_EQ(plan.judge(moved(100)), StepOutcome::Keep);
    EXPECT_TRUE(plan.may_step());
    EXPECT_EQ(plan.judge(moved(100)), StepOutcome::Keep);
    EXPECT_EQ(plan.kept(), 3u);
    EXPECT_FALSE(plan.may_step());
}

TEST(StepPlan, EndsOnceTheContentPassesTheSizeLimit) {
    // 1000 pixels across: the limit is 134,217 rows; the first frame gives
    // 1000, each step 1000 more.
    StepPlan plan(1000, 1000, 1000);
    int steps = 0;
    StepOutcome outcome = StepOutcome::Keep;
    while (outcome == StepOutcome::Keep && steps < 1000) {
        outcome = plan.judge(moved(1000));
        ++steps;
    }
    EXPECT_EQ(outcome, StepOutcome::KeepAndEnd);
    EXPECT_EQ(steps, 134);  // 135,000 rows; 134,000 were still within
}

}  // namespace
}  // namespace mv_core::scroll
