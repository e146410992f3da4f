/*
 * Runs record_loop against a fake screen, bubble and stop signal, so that five minutes of
 * recording pass without waiting for them. A test sets the fake's knobs, hands it to record_loop
 * and then reads both the result and what the fake counted meanwhile. The encoder still works on a
 * real thread in real time, which the fake clock does not slow down for. Tests that need every
 * frame therefore turn on pace, and the test of dropped frames makes use of the gap. GIF delays
 * are read back with walk_frames in hundredths of a second.
 */
#include "mv-media/src/gif_recording/loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "mv-media/tests/gif/gif_walk.h"

namespace mv_media::gif_recording {
namespace {

using namespace std::chrono_literals;

// A world on a clock of its own: sleeps and grabs move it on at once.
class FakeWorld : public RecordingWorld {
public:
    explicit FakeWorld(Rect area) : area_(area) {}

    Clock::time_point now() override { return time; }
    void sleep_for(std::chrono::microseconds d) override { time += d; }
    // Held from time zero up to, but not at, the given moment; unset means the key is not down at
    // all.
    bool escape_down() override { return escape_until && time < *escape_until; }
    // A limit of 0 is already met before the first grab, which is how a test asks for a stop in
    // advance.
    bool stop_requested() override { return stop_after_grabs && grabs >= *stop_after_grabs; }
    Result<std::vector<std::uint8_t>> grab() override {
        ++grabs;
        // The cost is charged before the failure test, so a failing grab takes as long as a good
        // one.
        time += grab_cost;
        // Real time for the encoder thread to keep up, where a test needs every frame.
        if (pace) std::this_thread::sleep_for(pace_for);
        // The count has already gone up, so grabs are numbered from 1 here: a value of 20 lets 19
        // grabs succeed.
        if (fail_at_grab && grabs == *fail_at_grab) return Error::capture("BitBlt failed (5)");
        // Four bytes a pixel, all alike, so frames are identical unless changing is set. Widening
        // the width first keeps the product out of int arithmetic.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(area_.w) * area_.h * 4, 0x40);
        if (changing) {
            for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
        }
        return pixels;
    }
    // Shown and updated seconds go into one list, so front() is the value the bubble opened with
    // and back() the last one it displayed.
    void show_bubble(std::uint32_t seconds) override { bubble.push_back(seconds); }
    void update_bubble(std::uint32_t seconds) override { bubble.push_back(seconds); }
    void pump_bubble() override {}
    void hide_bubble() override { bubble_hidden = true; }
    // Shared with the encoder thread, which holds it while it runs.
    struct Names {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
    };
    std::function<void()> encoder_thread_namer() override {
        // The copied pointer keeps Names alive for as long as the callable lives, even past the
        // world. It also raises the use count, which a test reads to learn whether the encoder has
        // let go.
        return [names = names] {
            std::lock_guard lock(names->mutex);
            names->threads.push_back(std::this_thread::get_id());
        };
    }

    // Starts at the clock's zero, so a test can give a moment as zero plus a duration.
    Clock::time_point time{};
    std::chrono::microseconds grab_cost{1000};
    std::optional<Clock::time_point> escape_until;
    std::optional<int> stop_after_grabs;
    std::optional<int> fail_at_grab;
    bool changing = false;
    bool pace = false;
    std::chrono::milliseconds pace_for{5};
    int grabs = 0;
    std::vector<std::uint32_t> bubble;
    bool bubble_hidden = false;
    // A fixed seed gives the same noise in each run.
    std::mt19937 random{9};
    std::shared_ptr<Names> names = std::make_shared<Names>();

private:
    Rect area_;
};

GifOptions options(std::uint32_t fps, std::uint32_t max_secs) {
    return {"Recording", fps, max_secs, true};
}

// The limit itself is allowed: 1920 × 1200 records, while one more row or one more column is
// refused. A refusal has to come before the first grab.
TEST(GifRecordLoop, RefusesEmptyAndOversizedAreas) {
    const struct {
        Rect area;
        std::optional<Error> error;
    } cases[] = {
        {{0, 0, 0, 10}, Error::empty_selection()},
        {{0, 0, 10, 0}, Error::empty_selection()},
        {{0, 0, 1920, 1201}, Error::too_large(1920, 1201)},
        {{0, 0, 1921, 1200}, Error::too_large(1921, 1200)},
        {{0, 0, 1920, 1200}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_text(c.area));
        FakeWorld world(c.area);
        world.stop_after_grabs = 1;
        const auto result = record_loop(c.area, options(10, 10), world);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
            EXPECT_EQ(world.grabs, 0);
        } else {
            ASSERT_TRUE(result) << result.error();
        }
    }
}

// Rates below 5 act as 5 and rates above 30 as 30. At 15 fps the grabs stand 66,666 µs apart, so
// the 16th falls at 999,990 µs, still inside the one-second limit.
TEST(GifRecordLoop, ClampsTheRateAndGivesTheLastFrameOneInterval) {
    const struct {
        std::uint32_t fps;
        std::chrono::microseconds interval;
        int grabs_in_a_second;
        std::uint32_t last_delay;
    } cases[] = {
        {0, 200000us, 5, 20},
        {3, 200000us, 5, 20},
        {5, 200000us, 5, 20},
        // 15 × 66,666 µs and 30 × 33,333 µs fall just short of a second.
        {15, 66666us, 16, 6},
        {30, 33333us, 31, 3},
        {60, 33333us, 31, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(frame_interval(c.fps), c.interval);
        FakeWorld world({0, 0, 8, 6});
        // With free grabs the clock moves by the loop's sleeps alone, so the number of grabs
        // depends on nothing but the interval.
        world.grab_cost = 0us;
        world.pace = true;
        const auto result = record_loop({0, 0, 8, 6}, options(c.fps, 1), world);
        ASSERT_TRUE(result) << result.error();
        // The exact delay below holds only when no frame was dropped, so a skipped frame ends the
        // test here with its own message.
        ASSERT_EQ(result->frames_skipped, 0u) << "the encoder fell behind a paced test";
        EXPECT_EQ(world.grabs, c.grabs_in_a_second);
        // A still screen: one image frame shown for all the grabs together.
        EXPECT_EQ(result->frames_written, 1u);
        const auto frames = mv_media::gif::testing::walk_frames(result->gif);
        ASSERT_EQ(frames.size(), 1u);
        // Divided in two whole steps, to milliseconds and then to hundredths: 66,666 µs gives 66
        // ms and then 6. The frame's delay at 15 fps is thus 6 × 15 + 6 = 96.
        const std::uint32_t between = static_cast<std::uint32_t>(c.interval.count() / 1000 / 10);
        EXPECT_EQ(frames[0].delay, between * (c.grabs_in_a_second - 1) + c.last_delay);
    }
}

// A limit of 0 acts as 1 second and 1000 as 300. At 5 fps a ten-second run makes 50 grabs, the
// last of them in its tenth second, so the bubble ends on 9.
TEST(GifRecordLoop, StopsAtTheTimeLimit) {
    const struct {
        std::uint32_t max_secs;
        std::uint32_t seconds;
    } cases[] = {{0, 1}, {1, 1}, {10, 10}, {1000, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_secs);
        FakeWorld world({0, 0, 4, 4});
        const auto result = record_loop({0, 0, 4, 4}, options(5, c.max_secs), world);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(world.grabs, static_cast<int>(c.seconds * 5));
        EXPECT_GE(result->duration_ms, c.seconds * 1000);
        EXPECT_LT(result->duration_ms, c.seconds * 1000 + 20);
        EXPECT_EQ(world.bubble.front(), 0u);
        EXPECT_EQ(world.bubble.back(), c.seconds - 1);
        EXPECT_TRUE(world.bubble_hidden);
    }
}

// Covers the wait for Esc to be released before recording starts. Running out of that wait and
// being stopped in advance give the same error, and neither grabs anything.
TEST(GifRecordLoop, EndsWithoutFramesWhenStoppedBeforeTheFirstGrab) {
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> escape_for;
        std::optional<int> stop_after;
        bool recorded;
    } cases[] = {
        {"Esc held past the wait", 2000ms, std::nullopt, false},
        {"Esc released within the wait", 300ms, 3, true},
        {"stop already asked", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world({0, 0, 4, 4});
        if (c.escape_for) world.escape_until = Clock::time_point{} + *c.escape_for;
        world.stop_after_grabs = c.stop_after;
        const auto result = record_loop({0, 0, 4, 4}, options(10, 10), world);
        if (c.recorded) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_GE(result->duration_ms, 300u);  // the wait counts against the limit
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), Error::capture("no frames recorded"));
            EXPECT_EQ(world.grabs, 0);
        }
    }
}

TEST(GifRecordLoop, AFailedGrabEndsTheRecordingAndItsEncoderWithItsError) {
    // Big noisy frames keep the encoder busy, with frames queued, when the
    // grab fails.
    FakeWorld world({0, 0, 640, 480});
    world.changing = true;
    world.fail_at_grab = 20;
    // The limit is 60 seconds and no stop is set, so the failing 20th grab, less than a second in,
    // is what ends the loop.
    const auto result = record_loop({0, 0, 640, 480}, options(30, 60), world);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Error::capture("BitBlt failed (5)"));
    EXPECT_TRUE(world.bubble_hidden);
    // The encoder thread has let go of what it held: it has ended.
    EXPECT_EQ(world.names.use_count(), 1);
}

// One frame is 640 × 480 × 4 = 1,228,800 bytes of noise, and sixty of them are handed over with no
// real pause between them.
TEST(GifRecordLoop, ASlowEncoderDropsFramesButCountsEveryGrab) {
    // Big noisy frames take the encoder far longer than the fake clock lets
    // pass, so the queue of six fills and frames are dropped.
    FakeWorld world({0, 0, 640, 480});
    world.changing = true;
    world.stop_after_grabs = 60;
    const auto result = record_loop({0, 0, 640, 480}, options(30, 60), world);
    ASSERT_TRUE(result) << result.error();
    EXPECT_GT(result->frames_skipped, 0u);
    const std::uint32_t sent = result->frames_written;  // every noisy frame differs
    // No two frames are merged, so a grab is either written or skipped and the two counts add up
    // to all 60.
    EXPECT_EQ(sent + result->frames_skipped, static_cast<std::uint32_t>(world.grabs));
    // A frame before a gap is shown for the whole gap: no delay is shorter
    // than the time between two grabs.
    for (const auto& frame : mv_media::gif::testing::walk_frames(result->gif))
        EXPECT_GE(frame.delay, 3u);
}

TEST(GifRecordLoop, TheEncoderThreadNamesItselfOnce) {
    FakeWorld world({0, 0, 4, 4});
    world.stop_after_grabs = 3;
    ASSERT_TRUE(record_loop({0, 0, 4, 4}, options(10, 10), world));
    // The names are written under this mutex on the encoder thread, so they are read under it too.
    std::lock_guard lock(world.names->mutex);
    ASSERT_EQ(world.names->threads.size(), 1u);
    // A different id shows that the namer ran on a thread other than the caller's.
    EXPECT_NE(world.names->threads[0], std::this_thread::get_id());
}

}  // namespace
}  // namespace mv_media::gif_recording
