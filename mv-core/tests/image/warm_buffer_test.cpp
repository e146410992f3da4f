#include "mv-core/src/image/warm_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace mv_core::image {
namespace {

TEST(WarmBuffer, HandsOutTheBufferOnlyWhenTheCropFillsHalfOfIt) {
    const struct {
        std::size_t prepared, asked;
        bool given;
    } cases[] = {
        {1000, 1000, true}, {1000, 999, true},   {1000, 500, true}, {1000, 499, false},
        {1000, 1, false},   {1000, 1001, false}, {1000, 0, false},  {0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.prepared) + " asked " + std::to_string(c.asked));
        WarmBuffer warm;
        warm.prepare(c.prepared);
        const auto taken = warm.take(c.asked);
        EXPECT_EQ(taken.size(), c.given ? c.asked : 0);
        if (c.given) {
            EXPECT_GE(taken.capacity(), c.prepared);  // the written memory, not a new one
            EXPECT_TRUE(warm.take(c.asked).empty()) << "handed out twice";
        } else {
            EXPECT_EQ(warm.take(c.prepared).size(), c.prepared) << "a refusal kept the buffer";
        }
    }
}

TEST(WarmBuffer, PreparesOneBufferOfTheLastSizeAsked) {
    WarmBuffer warm;
    EXPECT_TRUE(warm.take(64).empty());  // nothing prepared
    warm.prepare(64);
    warm.prepare(64);
    const auto first = warm.take(64);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_TRUE(warm.take(64).empty()) << "two buffers for one size";

    // Another screen size replaces the kept buffer.
    warm.prepare(64);
    warm.prepare(256);
    EXPECT_TRUE(warm.take(64).empty());
    EXPECT_EQ(warm.take(256).size(), 256u);

    // A buffer left untaken (a cancelled overlay) serves the next capture.
    warm.prepare(128);
    warm.prepare(128);
    EXPECT_EQ(warm.take(128).size(), 128u);
}

TEST(WarmBuffer, AnUntakenFillEndsWithTheObject) {
    // The fill's thread is joined by the destructor, not left writing.
    for (int i = 0; i < 20; ++i) {
        WarmBuffer warm;
        warm.prepare(std::size_t{1} << 20);
    }
}

}  // namespace
}  // namespace mv_core::image
