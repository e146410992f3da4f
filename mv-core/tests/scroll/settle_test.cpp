#include "mv-core/src/scroll/settle.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv_core::scroll {
namespace {

using Clock = std::chrono::steady_clock;

image::Image pixel(std::uint8_t value) {
    return std::move(*image::Image::from_raw(1, 1, {value, 0, 0, 0}));
}

// A screen showing `shown` one grab after another (the last one for ever),
// on a clock that a pause moves on by the settle interval.
struct FakeScreen {
    std::vector<int> shown;  // -1 is a failed grab
    std::size_t grabs = 0;
    Clock::time_point time = Clock::time_point{} + std::chrono::hours(1);

    SettleHooks hooks() {
        return SettleHooks{[this]() -> Result<image::Image> {
                               const int value = shown[std::min(grabs++, shown.size() - 1)];
                               if (value < 0) return Error::capture("BitBlt failed (5)");
                               return pixel(static_cast<std::uint8_t>(value));
                           },
                           [this] { time += kSettleInterval; }, [this] { return time; }};
    }
};

TEST(WaitUntilSettled, ReturnsWhenTwoGrabsAgree) {
    const struct {
        const char* name;
        std::vector<int> shown;
        std::uint8_t expected;
        std::size_t grabs;
    } cases[] = {
        {"still at once", {4, 4}, 4, 2},
        {"an animation that stops", {1, 2, 3, 3, 9}, 3, 4},
        // 70 ms a pause: the 13th pause reaches 910 ms, past the 900 ms limit.
        {"never still", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 14, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScreen screen{c.shown};
        const Result<image::Image> settled = wait_until_settled(screen.hooks());
        ASSERT_TRUE(settled);
        EXPECT_TRUE(*settled == pixel(c.expected));
        EXPECT_EQ(screen.grabs, c.grabs);
    }
}

TEST(WaitUntilSettled, PassesAGrabErrorOnAtOnce) {
    for (const std::vector<int>& shown : {std::vector<int>{-1, 1}, std::vector<int>{1, 2, -1, 2}}) {
        FakeScreen screen{shown};
        const Result<image::Image> settled = wait_until_settled(screen.hooks());
        ASSERT_FALSE(settled);
        EXPECT_EQ(settled.error().display(), Error::capture("BitBlt failed (5)").display());
        EXPECT_EQ(screen.grabs, shown.size() - 1);
    }
}

}  // namespace
}  // namespace mv_core::scroll
