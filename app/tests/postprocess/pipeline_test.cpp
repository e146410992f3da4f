#include "app/src/postprocess/pipeline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/src/postprocess/settings_notes.h"
#include "app/tests/captured_log.h"
#include "app/tests/postprocess/pipeline_fixture.h"

namespace mirvane_lib::postprocess {
namespace {

using namespace test;

TEST_F(PipelineTest, TheChoiceAndTheSettingsDecideFileClipboardAndWindow) {
    struct Case {
        const char* name;
        AfterCapture after;
        std::function<void(Config&)> set;
        bool file;
        Calls calls;  // after the clipboard and before "capture:done" nothing else happens
    };
    const Case cases[] = {
        {"image on the clipboard, then the card",
         AfterCapture::None,
         [](Config&) {},
         false,
         {"copy image", "emit capture:done", "preview id=1 on 0", "workflow 1 4 0"}},
        {"automatic saving saves before the copy",
         AfterCapture::None,
         [](Config& c) { c.output.auto_save = true; },
         true,
         {"copy image file", "emit capture:done", "preview id=1 on 0", "workflow 1 4 0"}},
        {"the file mode forces a save",
         AfterCapture::None,
         [](Config& c) { c.output.clipboard = ClipboardMode::File; },
         true,
         {"copy file file", "emit capture:done", "preview id=1 on 0", "workflow 1 4 0"}},
        {"both forces a save",
         AfterCapture::None,
         [](Config& c) { c.output.clipboard = ClipboardMode::Both; },
         true,
         {"copy both file", "emit capture:done", "preview id=1 on 0", "workflow 1 4 0"}},
        {"the path as text forces a save even with no clipboard",
         AfterCapture::None,
         [](Config& c) {
             c.output.clipboard = ClipboardMode::None;
             c.output.copy_path_after_save = true;
         },
         true,
         {"copy none path file", "emit capture:done", "preview id=1 on 0", "workflow 1 4 0"}},
        {"no card when the card is off",
         AfterCapture::None,
         [](Config& c) { c.capture.show_preview = false; },
         false,
         {"copy image", "emit capture:done", "workflow 1 4 0"}},
        {"the editor instead of the card",
         AfterCapture::None,
         [](Config& c) { c.capture.open_editor = true; },
         false,
         {"copy image", "emit capture:done", "editor capture=1", "workflow 1 4 0"}},
        {"the edit choice opens the editor on its own",
         AfterCapture::Edit,
         [](Config& c) { c.capture.show_preview = false; },
         false,
         {"copy image", "emit capture:done", "editor capture=1", "workflow 1 4 2"}},
        {"a pin is neither saved nor copied and opens no window",
         AfterCapture::Pin,
         [](Config& c) {
             c.output.auto_save = true;
             c.output.clipboard = ClipboardMode::Both;
             c.capture.open_editor = true;
         },
         false,
         {"pin 4x3 at 100,200", "emit capture:done", "workflow 1 4 1"}},
        {"the text choice copies the text and opens the text card",
         AfterCapture::Text,
         [](Config& c) { c.capture.show_preview = false; },
         false,
         {"recognise pixels linked", "text h\xc3\xa9llo", "emit capture:done",
          "preview id=1&view=text on 0", "workflow 1 4 3"}},
        {"the text choice saves only on automatic saving",
         AfterCapture::Text,
         [](Config& c) {
             c.output.auto_save = true;
             c.output.clipboard = ClipboardMode::Both;
         },
         true,
         {"recognise pixels linked", "text h\xc3\xa9llo", "emit capture:done",
          "preview id=1&view=text on 0", "workflow 1 4 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.set(state_->config);
        recognised_ = "h\xc3\xa9llo";
        auto record = run(outcome(c.after));
        ASSERT_TRUE(record);
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(saved_files().size(), c.file ? 1u : 0u);
        EXPECT_EQ(record->saved_path_copy().has_value(), c.file);
        EXPECT_EQ(history_rows(), 1);
    }
}
TEST_F(PipelineTest, TheClipboardBitmapComesFromTheCapturedPixels) {
    const CaptureOutcome capture = outcome();
    const Bytes expected = mv_core::image::to_dib(capture.image.view());
    run(outcome());
    EXPECT_EQ(last_dib_, expected);
}
TEST_F(PipelineTest, ABusyClipboardSendsTheCaptureToAFile) {
    const struct {
        const char* name;
        bool auto_save;
        bool folder_blocked;
        const char* notice;
        std::size_t files;
    } cases[] = {
        {"no file yet: one is saved", false, false, "preview.clipboardFallback", 1},
        {"a file already: no second one", true, false, "preview.clipboardFallback", 1},
        {"the fallback save fails too", false, true, "error.clipboard", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        clipboard_busy_ = true;
        state_->config.output.auto_save = c.auto_save;
        if (c.folder_blocked) {
            // A plain file where the folder should be: no save can succeed.
            std::ofstream(state_->default_save_dir) << "in the way";
        }
        auto record = run(outcome());
        EXPECT_EQ(record->notice_copy(), std::optional<std::string>(c.notice));
        EXPECT_FALSE(record->copied.load());
        if (!c.folder_blocked) {
            EXPECT_EQ(saved_files().size(), c.files);
        }
        EXPECT_EQ(payloads_.at(0)["notice"], c.notice);
    }
}
TEST_F(PipelineTest, AFailedAutomaticSaveBecomesTheNoticeAndTheCopyStillRuns) {
    std::ofstream(state_->default_save_dir) << "in the way";
    state_->config.output.auto_save = true;
    auto record = run(outcome());
    EXPECT_EQ(record->notice_copy(), std::optional<std::string>("error.save"));
    EXPECT_TRUE(record->copied.load());
    EXPECT_EQ(calls_.at(0), "copy image");
}
TEST_F(PipelineTest, AFailedEncodingTakesNoIdAndLeavesNoTrace) {
    auto encode = system_.encode_png;
    system_.encode_png =
        [](const mv_core::image::ImageView&) -> mv_core::Result<std::vector<std::uint8_t>> {
        return mv_core::Error::encode("deflate");
    };
    auto failed = process_capture(*state_, outcome(), system_);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), mv_core::ErrorKind::Encode);
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(capture::last_capture(*state_));
    EXPECT_FALSE(fs::exists(state_->config_path));
    EXPECT_EQ(history_rows(), 0);

    system_.encode_png = encode;
    auto record = run(outcome());
    EXPECT_EQ(record->id, 1u);
}
TEST_F(PipelineTest, TheNinthCaptureLetsTheFirstGoWhileAHolderKeepsIt) {
    state_->config.history.enabled = false;
    auto first = run(outcome(AfterCapture::None, CaptureSource::region(), 1));
    for (std::uint8_t i = 2; i <= 9; ++i)
        run(outcome(AfterCapture::None, CaptureSource::region(), i));
    EXPECT_FALSE(capture::find_capture(*state_, 1));
    ASSERT_TRUE(capture::find_capture(*state_, 2));
    EXPECT_EQ(capture::last_capture(*state_)->id, 9u);
    EXPECT_EQ(first->id, 1u);
    EXPECT_FALSE(first->png.empty());
}
TEST_F(PipelineTest, CaptureDoneCarriesTheRecordAsItStandsThen) {
    state_->config.output.auto_save = true;
    CaptureOutcome scrolled = outcome();
    scrolled.notice = "scroll.noMovement";
    auto record = run(std::move(scrolled));
    ASSERT_EQ(payloads_.size(), 1u);
    EXPECT_EQ(mv_core::json::write_compact(payloads_[0]),
              mv_core::json::write_compact(record->result().serialize()));
    EXPECT_EQ(payloads_[0]["notice"], "scroll.noMovement");
    EXPECT_EQ(payloads_[0]["copied"], true);
    EXPECT_EQ(payloads_[0]["historyId"], 1);
    EXPECT_TRUE(payloads_[0]["duplicateOf"].is_null());
    EXPECT_EQ(payloads_[0]["time"], "2025-03-07 09:05:01");
    EXPECT_EQ(payloads_[0]["savedName"], "Shot_region.png");
}
TEST_F(PipelineTest, ARegionBecomesTheLastRegionAndEveryCaptureWritesTheFile) {
    const mv_core::Rect before{1, 2, 3, 4};
    const struct {
        const char* name;
        CaptureSource source;
        mv_core::Rect expected;
    } cases[] = {
        {"region", CaptureSource::region(), {100, 200, 4, 3}},
        {"window", CaptureSource::of_window({"t", "p.exe", "c"}), before},
        {"monitor", CaptureSource::of_monitor(0), before},
        {"all monitors", CaptureSource::all_monitors(), before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        state_->config.state.last_region = before;
        run(outcome(AfterCapture::None, c.source));
        const Config saved = Config::load(state_->config_path);
        EXPECT_EQ(saved.state.last_region, std::optional<mv_core::Rect>(c.expected));
        EXPECT_TRUE(saved.state.onboarding.captured);
        EXPECT_EQ(state_->config.state, saved.state);
    }
}
TEST_F(PipelineTest, APinMarksItsOnboardingStepOnceOnly) {
    run(outcome(AfterCapture::Pin));
    EXPECT_TRUE(Config::load(state_->config_path).state.onboarding.pinned);

    fs::remove(state_->config_path);
    note_pinned(*state_);
    EXPECT_FALSE(fs::exists(state_->config_path));  // nothing changed: nothing written
}
TEST_F(PipelineTest, ThePerfLineIsWrittenOnlyForSavedOrCopiedCaptures) {
    auto* log = testing_support::captured_log();
    if (!log) GTEST_SKIP() << "another logger is installed";
    const struct {
        AfterCapture after;
        bool line;
    } cases[] = {{AfterCapture::None, true},
                 {AfterCapture::Edit, true},
                 {AfterCapture::Pin, false},
                 {AfterCapture::Text, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.after));
        log->clear();
        run(outcome(c.after));
        int perf_lines = 0;
        for (const auto& line : log->copy()) {
            if (line.rfind("mirvane_lib::postprocess perf mode=Region 4x3 grab=1.2 overlay=2.5 "
                           "to_overlay=3.0 crop=0.5 encode=",
                           0) == 0) {
                ++perf_lines;
                EXPECT_NE(line.find(" total=410.0"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(perf_lines, c.line ? 1 : 0);
    }
}
TEST(CardAfter, PicksTheOneWindowACaptureOpens) {
    const struct {
        AfterCapture after;
        bool show_preview;
        bool open_editor;
        Card expected;
    } cases[] = {
        {AfterCapture::None, true, false, Card::Preview},
        {AfterCapture::None, false, false, Card::Nothing},
        {AfterCapture::None, true, true, Card::Editor},
        {AfterCapture::Edit, false, false, Card::Editor},
        {AfterCapture::Pin, true, true, Card::Nothing},
        {AfterCapture::Text, false, true, Card::TextView},
    };
    for (const auto& c : cases) {
        mv_core::config::CaptureOptions options;
        options.show_preview = c.show_preview;
        options.open_editor = c.open_editor;
        EXPECT_EQ(card_after(c.after, options), c.expected)
            << static_cast<int>(c.after) << " " << c.show_preview << c.open_editor;
    }
}

}  // namespace
}  // namespace mirvane_lib::postprocess
