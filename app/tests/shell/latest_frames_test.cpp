#include "app/src/shell/latest_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mirvane_lib::shell {
namespace {

mv_core::image::Image filled(std::uint8_t value) {
    return mv_core::image::Image::from_raw(2, 1, std::vector<std::uint8_t>(8, value)).value();
}

TEST(LatestFrames, KeepsOnlyTheNewestPictureAndAsksForOneTakeAtATime) {
    LatestFrames frames;
    EXPECT_TRUE(frames.put("main", filled(1)));
    EXPECT_FALSE(frames.put("main", filled(2)));   // a take is on its way already
    EXPECT_TRUE(frames.put("editor", filled(7)));  // labels wait apart

    auto newest = frames.take("main");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->pixels()[0], 2);
    EXPECT_FALSE(frames.take("main"));

    EXPECT_TRUE(frames.put("main", filled(3)));  // taken: the next one asks again
    EXPECT_EQ(frames.take("main")->pixels()[0], 3);
    EXPECT_EQ(frames.take("editor")->pixels()[0], 7);
    EXPECT_FALSE(frames.take("preview"));
}

}  // namespace
}  // namespace mirvane_lib::shell
