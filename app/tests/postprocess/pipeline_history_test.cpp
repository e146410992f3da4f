/*
 * Covers what a capture writes to the history database and which notice the text step leaves. Each
 * test runs captures through the PipelineTest fixture, then reads the returned record, the emitted
 * payloads, the rows and, where the log can be captured, its lines. In the cases here a history
 * problem does not fail the capture: it shows only in the record's history id or in a log line.
 * Table tests rebuild the fixture for each case, so rows and ids start afresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/src/postprocess/pipeline.h"
#include "app/tests/captured_log.h"
#include "app/tests/postprocess/pipeline_fixture.h"

namespace mirvane_lib::postprocess {
namespace {

using namespace test;

TEST_F(PipelineTest, TheHistoryRowFollowsThePrivacySettings) {
    const CaptureSource window =
        CaptureSource::of_window({"Secret plans", "Notepad.exe", "Notepad"});
    // title, app and source are compared only when kept is true.
    struct Case {
        const char* name;
        std::function<void(Config&)> set;
        bool kept;
        const char* title;
        const char* app;
        const char* source;
        CaptureSource from;
    };
    const Case cases[] = {
        {"a window with its title", [](Config&) {}, true, "Secret plans", "Notepad.exe", "window",
         window},
        {"titles not stored", [](Config& c) { c.privacy.store_window_titles = false; }, true, "",
         "Notepad.exe", "window", window},
        {"an excluded application, without case or .exe",
         [](Config& c) { c.privacy.excluded_apps = {"NOTEPAD"}; }, false, "", "", "", window},
        {"a monitor has no application", [](Config& c) { c.privacy.excluded_apps = {"NOTEPAD"}; },
         true, "", "", "monitor", CaptureSource::of_monitor(1)},
        {"all monitors", [](Config&) {}, true, "", "", "all", CaptureSource::all_monitors()},
    };
    // Null when another logger is installed, so each log check is guarded and the rest of the test
    // still runs.
    auto* log = testing_support::captured_log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown goes first, because SetUp overwrites root_ and the old folder could no longer
        // be found.
        TearDown();
        SetUp();
        c.set(state_->config);
        if (log) log->clear();
        auto record = run(outcome(AfterCapture::None, c.from));
        const bool excluded_line = log && [&] {
            for (const auto& line : log->copy()) {
                if (line == "mirvane_lib::postprocess history: capture not kept (excluded app)")
                    return true;
            }
            return false;
        }();
        if (log) {
            // Checked both ways: the monitor case has the same exclusion list but no application
            // to match, so there the line must be absent.
            EXPECT_EQ(excluded_line, !c.kept);
        }
        const auto row = record->history_id_copy();
        ASSERT_EQ(row.has_value(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(history_rows(), 0);
            continue;
        }
        // Held to the end of the loop body, so history_rows must not be called after it.
        std::lock_guard store_lock(state_->history_lock);
        auto item = state_->history->get_item(*row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->app, c.app);
        EXPECT_EQ(item->source, c.source);
        EXPECT_EQ(item->local_time, "2025-03-07 09:05:01");
        EXPECT_EQ(item->created_ms, 1741338301045);
    }
}
TEST_F(PipelineTest, TheSamePixelsAgainPointToTheEarlierRow) {
    auto first = run(outcome());
    auto second = run(outcome());
    // Seed 7 changes the bytes, so this one is no duplicate.
    auto other = run(outcome(AfterCapture::None, CaptureSource::region(), 7));
    EXPECT_FALSE(first->duplicate_of_copy());
    EXPECT_EQ(second->duplicate_of_copy(), first->history_id_copy());
    EXPECT_FALSE(other->duplicate_of_copy());
    EXPECT_EQ(history_rows(), 3);
}
TEST_F(PipelineTest, AFailedRetentionKeepsTheNewRowLinkedAndIsLogged) {
    state_->config.history.keep = 1;
    // This run also opens the history store, which the trigger below needs.
    run(outcome());
    {
        // Every deletion fails from here on, so the keep limit cannot be met.
        std::lock_guard lock(state_->history_lock);
        ASSERT_TRUE(state_->history->connection().execute(
            "CREATE TRIGGER refuse BEFORE DELETE ON captures BEGIN SELECT RAISE(ABORT, 'locked'); "
            "END"));
    }
    auto* log = testing_support::captured_log();
    if (log) log->clear();
    auto record = run(outcome(AfterCapture::None, CaptureSource::region(), 9));
    const auto row = record->history_id_copy();
    ASSERT_TRUE(row);
    EXPECT_EQ(payloads_.back()["historyId"], *row);
    // Two rows against a limit of one: the new row stands although the deletion failed.
    EXPECT_EQ(history_rows(), 2);
    if (log) {
        bool logged = false;
        for (const auto& line : log->copy()) {
            logged =
                logged || line.find("history: retention failed: database:") != std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
}
TEST_F(PipelineTest, AHistoryThatCannotOpenLeavesTheCaptureUnlinked) {
    std::ofstream(state_->library_dir) << "not a folder";
    auto record = run(outcome());
    EXPECT_FALSE(record->history_id_copy());
    // Entry 0 is the clipboard copy, so the event follows directly in spite of the history
    // failure.
    EXPECT_EQ(calls_.at(1), "emit capture:done");
    EXPECT_TRUE(payloads_.at(0)["historyId"].is_null());
}
TEST_F(PipelineTest, HistoryOffKeepsNoRowAndConsultsNoList) {
    state_->config.history.enabled = false;
    // This list would match the window below, so a silent log shows that it was not consulted.
    state_->config.privacy.excluded_apps = {"notepad"};
    auto* log = testing_support::captured_log();
    if (log) log->clear();
    auto record =
        run(outcome(AfterCapture::None, CaptureSource::of_window({"t", "notepad.exe", "c"})));
    EXPECT_FALSE(record->history_id_copy());
    EXPECT_FALSE(state_->history.has_value());
    if (log) {
        for (const auto& line : log->copy()) EXPECT_EQ(line.find("history"), std::string::npos);
    }
}
TEST_F(PipelineTest, TheTextStepTellsWhatItFoundAndReplacesEarlierNotices) {
    // The notice counts characters: the accented letter takes two bytes in UTF-8 but counts as
    // one.
    const struct {
        const char* name;
        std::optional<std::string> text;  // none: recognition fails
        bool busy;
        const char* notice;
        bool copied;
    } cases[] = {
        {"five characters in six bytes", "h\xc3\xa9llo", false, "ocr.copied:5", true},
        {"nothing found", "", false, "ocr.empty", false},
        {"recognition failed", std::nullopt, false, "ocr.failed", false},
        {"the clipboard refused the text", "abc", true, "error.clipboard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        recognised_ = c.text;
        clipboard_busy_ = c.busy;
        CaptureOutcome scrolled = outcome(AfterCapture::Text);
        // A notice that is there before the text step; each case must end with its own instead.
        scrolled.notice = "scroll.noMovement";
        auto record = run(std::move(scrolled));
        EXPECT_EQ(record->notice_copy(), std::optional<std::string>(c.notice));
        EXPECT_EQ(record->copied.load(), c.copied);
        EXPECT_EQ(payloads_.at(0)["notice"], c.notice);
        // rfind from position 0 tests for a prefix: no image copy may run beside the text.
        for (const auto& call : calls_) EXPECT_NE(call.rfind("copy", 0), 0u) << call;
    }
}

}  // namespace
}  // namespace mirvane_lib::postprocess
