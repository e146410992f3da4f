// A guide recorded with real X input under the Wine desktop, through the
// system's recorder, then edited and exported by the pages' commands.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/src/win/steps/context.h"
#include "app/tests/steps/export_fixture.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/utf8_path.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::steps {
namespace {

using namespace std::chrono_literals;
using testing::ExportFixture;

// A fixture whose recorder is the real one.
struct RecordedGuide : ExportFixture {
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::shared_ptr<const StepsContext> system;

    // Copies the fixture's ports, swaps the recorder and builds a second context over the same
    // state. The commands are cleared and added again so that g.call reaches this context.
    RecordedGuide() {
        StepsPorts ports = context->ports;
        // A weak pointer lets the recorder find out that the fixture is gone: lock gives null once
        // alive is destroyed.
        std::weak_ptr<int> hold = alive;
        // Reads system when the recorder starts, not here, where it is still null: the context is
        // built from the very ports that hold this function.
        ports.start_recorder = [this, hold](RecorderOptions options, std::uint64_t generation) {
            return win::steps::start_system_recorder(
                system, [hold]() -> std::shared_ptr<const void> { return hold.lock(); },
                std::move(options), generation);
        };
        system = std::make_shared<const StepsContext>(*state, std::move(ports));
        services.commands.clear();
        add_steps_commands(services, system);
    }

    std::size_t click_count() {
        // The test polls this while recording is still on, so the steps are read under their lock.
        std::lock_guard lock(state->steps_lock);
        if (!state->steps) return 0;
        std::size_t clicks = 0;
        for (const StepRecord& step : state->steps->steps) {
            clicks += std::holds_alternative<StepAction::Click>(step.action.value) ? 1 : 0;
        }
        return clicks;
    }
};

// Points on no window of this process.
POINT free_point(int n) { return POINT{300 + 140 * n, 250 + 60 * n}; }

std::string contents(const std::string& path) {
    auto bytes = mv_core::files::read_file(mv_core::files::path_from_utf8(path));
    // A file that cannot be read gives an empty text, which then fails the check of the leading
    // bytes.
    return bytes ? *bytes : std::string();
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(RecordedGuide, FiveClicksAreListedEditedReorderedAndExported) {
    // Keeps the pointer positions in physical pixels, unscaled by the system.
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    RecordedGuide g;
    ASSERT_TRUE(test_support::win::move_mouse(free_point(0).x, free_point(0).y));
    // Made before steps_start, so this click must not be among the five counted.
    ASSERT_TRUE(test_support::win::xdotool("click 1"));
    test_support::win::pump_messages_for(500);

    auto started = g.call("steps_start", {});
    ASSERT_TRUE(started) << started.error();
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(test_support::win::move_mouse(free_point(n).x, free_point(n).y));
        ASSERT_TRUE(test_support::win::xdotool("click 1"));
        // Apart by more than the double-click time, so no two make one.
        std::this_thread::sleep_for(700ms);
    }
    // Waits up to 5 seconds, 50 times 100 ms, for the clicks to be listed before the recorder is
    // stopped.
    for (int waited = 0; waited < 50 && g.click_count() < 5; ++waited)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(g.call("steps_stop", {}));
    // Focus moves may add window steps; the clicks are what is checked.
    ASSERT_EQ(g.click_count(), 5u);

    const auto state = *g.call("steps_state", {});
    EXPECT_EQ(state["running"], false);
    // Can exceed five because of window steps; the exports are measured against this total.
    const std::size_t steps = state["steps"].size();
    const std::uint64_t first = state["steps"][0]["uid"].get<std::uint64_t>();
    const std::uint64_t second = state["steps"][1]["uid"].get<std::uint64_t>();
    ASSERT_TRUE(g.call("steps_set_text", {{"uid", first}, {"text", "Open the menu"}}));
    // Moves the step down one place, so first and second change places.
    ASSERT_TRUE(g.call("steps_move", {{"uid", first}, {"up", false}}));
    const auto edited = *g.call("steps_state", {});
    EXPECT_EQ(edited["steps"][0]["uid"], second);
    EXPECT_EQ(edited["steps"][1]["text"], "Open the menu");

    const struct {
        const char* format;
        const char* document;
        const char* magic;
    } formats[] = {{"html", "index.html", "PK"},
                   {"md", "steps.md", "PK"},
                   {"images", "steps.txt", "PK"},
                   {"pdf", nullptr, "%PDF"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        auto written = g.export_as(f.format, g.folder / (std::string("guide-") + f.format));
        ASSERT_TRUE(written) << written.error();
        const std::string bytes = contents(written->get<std::string>());
        EXPECT_EQ(bytes.substr(0, std::string(f.magic).size()), f.magic);
        if (f.document) {
            // ZIP stores entry names uncompressed, so they can be found in the raw bytes.
            EXPECT_NE(bytes.find(f.document), std::string::npos);
            char last[32];
            // Finding the image numbered with the total, such as step-07 for 7 steps, shows that
            // the last step was exported.
            std::snprintf(last, sizeof last, "images/step-%02zu.png", steps);
            EXPECT_NE(bytes.find(last), std::string::npos) << last;
        } else {
            // The space after Page keeps the /Pages tree node out of the count.
            EXPECT_EQ(count_of(bytes, "/Type /Page /"), steps);
        }
    }
}

}  // namespace
}  // namespace mirvane_lib::steps
