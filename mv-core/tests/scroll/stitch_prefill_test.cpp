#include "mv-core/src/scroll/stitch_prefill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace mv_core::scroll {
namespace {

// The content written so far, then zeros: what every length must show.
void expect_content_then_zeros(const std::vector<std::uint8_t>& bytes, std::size_t content) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t expected = i < content ? static_cast<std::uint8_t>(i * 7 + 1) : 0;
        if (bytes[i] != expected) {
            ADD_FAILURE() << "byte " << i << " of " << bytes.size() << " is " << int{bytes[i]};
            return;
        }
    }
}

// The writer's way: stop the helper, lengthen, write, start it again, with
// runs stopped at once and runs left to finish, across several moves to a
// spare buffer.
TEST(Prefill, LengthensAheadWithoutTouchingTheContent) {
    const struct {
        const char* name;
        std::size_t step, ahead, horizon;
        bool wait;  // leave the helper time to finish before stopping it
    } cases[] = {
        {"small steps, stopped at once", 1000, 3000, 40000, false},
        {"small steps, finished", 1000, 3000, 40000, true},
        {"steps past the spare", 300000, 600000, 2000000, false},
        {"no spare wanted", 5000, 5000, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrowingBuffer buffer;
        buffer.bytes.reserve(4096);
        Prefill prefill;
        std::size_t content = 0;
        for (int round = 0; round < 40; ++round) {
            prefill.stop();
            lengthen(buffer, content + c.step, content);
            ASSERT_GE(buffer.bytes.size(), content + c.step);
            for (std::size_t i = content; i < content + c.step; ++i) {
                buffer.bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
            }
            content += c.step;
            prefill.start({{&buffer, content + c.ahead, content + c.horizon}});
            if (c.wait) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        prefill.stop();
        expect_content_then_zeros(buffer.bytes, content);
        for (const std::uint8_t byte : buffer.spare) ASSERT_EQ(byte, 0);
    }
}

// Each stitch makes a helper and drops it; dropping one hung now and then
// under Wine, the owner joining a thread that never ended. A hang here is
// the fault, not a speed figure.
TEST(Prefill, EndsItsThreadEachTimeItIsDropped) {
    for (int round = 0; round < 1000; ++round) {
        GrowingBuffer buffer;
        buffer.bytes.reserve(64);
        Prefill prefill;
        prefill.start({{&buffer, 64, 0}});
        if (round % 2 == 0) prefill.stop();
    }
}

}  // namespace
}  // namespace mv_core::scroll
