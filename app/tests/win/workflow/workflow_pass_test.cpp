// The workflow rules on a finished capture with the real clipboard, files,
// history library and pin thread.
#include "app/src/workflow/workflow_pass.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "app/src/capture/view_values.h"
#include "app/src/win/workflow/step_effects.h"
#include "app/tests/workflow/workflow_fixture.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/tests/win/clipboard_text.h"

namespace mirvane_lib::win::workflow {
namespace {

namespace fs = std::filesystem;
using mirvane_lib::workflow::testing::Bytes;
using mv_core::config::Step;
using mv_core::image::Image;
using mv_core::test::clipboard_text;

// The shared fixture with the program's own effects in place of the
// recorders; the pin thread it starts is stopped at the end.
class WorkflowPassWin : public mirvane_lib::workflow::testing::WorkflowFixture {
protected:
    // Runs after the shared setup, so these values replace the fixture's. The file pattern holds
    // only the size, so a saved file's name shows which image was written, and the record's id 3
    // comes back later in the preview query.
    void SetUp() override {
        WorkflowFixture::SetUp();
        state_.locale = mv_core::locale::Locale::load("en");
        state_.config.output.file_pattern = "Shot_{w}x{h}";
        use_image(mirvane_lib::workflow::testing::pattern_image(1920, 1080));
        record_->id = 3;
        record_->rect = {100, 50, 1920, 1080};
    }
    void TearDown() override {
        {
            // Pins are reached under their lock here as in the tests. The inner block releases it
            // before the shared teardown starts.
            std::lock_guard lock(state_.pins_lock);
            if (state_.pins) state_.pins->stop();
            state_.pins.reset();
        }
        WorkflowFixture::TearDown();
    }
};

// Runs four steps that depend on each other through the real effects: the save writes the resized
// image, the path step copies the path of that file, and the tag goes to the history row linked to
// the record.
TEST_F(WorkflowPassWin, ResizeSaveCopyPathAndTagRunOnTheCapture) {
    const std::int64_t row = add_history_row();
    record_->set_history_id(row);
    // The folder does not exist yet, and its name has a space and non-ASCII bytes, so saving, the
    // path text and the clipboard are checked with more than plain ASCII.
    const fs::path folder = root_ / "Archiv \xc3\xa4";
    mv_core::config::Workflow rule;
    rule.id = "wf-1";
    rule.name = "Archive";
    rule.steps = {Step{Step::Resize{800}}, Step{Step::Save{capture::path_display_text(folder)}},
                  Step{Step::CopyPath{}}, Step{Step::Tag{"shots"}}};
    state_.config.workflows = {rule};
    // Known text on the clipboard first, so that the later comparison proves the path step
    // replaced it.
    ASSERT_TRUE(mv_core::win::clipboard::put_text("before"));

    std::vector<std::string> previews;
    std::vector<capture::CaptureResult> done;
    mirvane_lib::workflow::PassEvents events;
    events.preview_open = [] { return true; };
    events.preview_show = [&](std::string_view query) { previews.emplace_back(query); };
    events.capture_done = [&](const capture::CaptureResult& result) { done.push_back(result); };
    const auto effects = windows_step_effects(state_);
    const auto ran = mirvane_lib::workflow::run_rules(
        state_, record_, *image_, mv_core::overlay::AfterCapture::None, effects, events);
    EXPECT_EQ(ran, std::vector<std::string>{"Archive"});

    // The limit of 800 applies to the longer side: 1920x1080 becomes 800 wide and 1080 * 800 /
    // 1920 = 450 high.
    const fs::path file = folder / "Shot_800x450.png";
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    auto written = mv_core::image::png::decode_png(bytes, 1u << 28);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 800u);
    EXPECT_EQ(written->height(), 450u);

    EXPECT_EQ(mv_core::win::to_utf8(clipboard_text()), capture::path_display_text(file));
    auto item = state::with_history(
        state_, [&](mv_history::store::HistoryStore& store) { return store.get_item(row); });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tags, "shots");

    EXPECT_EQ(previews, std::vector<std::string>{"id=3"});
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].notice, "workflow.done:Archive");
    EXPECT_EQ(done[0].width, 1920u) << "the capture keeps its own size";
    // The rule's file belongs to the rule. The record still has no saved file of its own, although
    // the path step found one to copy.
    EXPECT_FALSE(record_->saved_path_copy());
}

// Goes through run_workflow_pass with an App, then waits for the pin to open on the other thread.
TEST_F(WorkflowPassWin, PinStepShowsAPinOnThePinThread) {
    mv_core::config::Workflow rule;
    rule.id = "wf-1";
    rule.name = "Pin it";
    rule.steps = {Step{Step::Resize{200}}, Step{Step::Pin{}}};
    state_.config.workflows = {rule};

    // The program's own entry: no shell and no page host, so no events,
    // but the rule runs and the notice is set.
    auto app = std::make_shared<app::App>();
    // The app gets a state of its own with a copy of the config, taken after the rule was added.
    // It shares the fixture's config path, so the onboarding flag is written where the test reads
    // it back.
    auto state = std::make_unique<state::AppState>();
    state->config_path = state_.config_path;
    state->locale = mv_core::locale::Locale::load("en");
    state->config = state_.config.clone();
    app->set_state(std::move(state));
    mirvane_lib::workflow::run_workflow_pass(
        app->state(), record_, *image_, mv_core::overlay::AfterCapture::None,
        windows_step_effects(app->state()), app_pass_events(app));
    EXPECT_EQ(record_->notice_copy(), "workflow.done:Pin it");

    state::AppState& running = app->state();
    {
        std::lock_guard lock(running.pins_lock);
        ASSERT_TRUE(running.pins);
    }
    // The pin opens on another thread some time after the pass returns, so the count is polled
    // every 50 ms for at most 10 seconds. The lock is held only for each read and not during the
    // sleep.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::uint64_t open = 0;
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(running.pins_lock);
            open = running.pins->open_count();
        }
        if (open == 1) break;
        Sleep(50);
    }
    EXPECT_EQ(open, 1u);
    EXPECT_TRUE(running.config.state.onboarding.pinned);
    // Loading the file again shows that the flag was saved and not only set in memory.
    EXPECT_TRUE(mv_core::config::Config::load(state_.config_path).state.onboarding.pinned);
    // TearDown stops the pins of the fixture's state_, not those of this app, so they are stopped
    // here before the app goes away.
    std::lock_guard lock(running.pins_lock);
    running.pins->stop();
    running.pins.reset();
}

}  // namespace
}  // namespace mirvane_lib::win::workflow
