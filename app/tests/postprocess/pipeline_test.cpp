/*
 * Drives process_capture over a temporary folder and a recording system, and checks what a capture
 * leaves behind: files, clipboard, windows, events, history rows, settings and log lines. Most
 * tests adjust the configuration or a switch, run captures and compare the recorded calls and the
 * returned record. The calls show a fixed order: a save, then the clipboard, pin or text step,
 * then capture:done, then the card or editor, and last the workflow pass. Ids start at 1 in each
 * fresh state, so the expected strings can name them outright.
 */
#include "app/src/postprocess/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/capture/view_values.h"
#include "app/src/postprocess/settings_notes.h"
#include "app/src/state/app_state.h"
#include "app/tests/captured_log.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/json/writer.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::postprocess {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Calls = std::vector<std::string>;
using capture::CaptureRecord;
using capture::CaptureSource;
using mv_core::capture_service::CaptureOutcome;
using mv_core::config::ClipboardMode;
using mv_core::config::Config;

// The application state in a fresh folder, and a system whose every call
// lands in `calls` in the order the pipeline makes them.
class PipelineTest : public testing::Test {
protected:
    // Also called by hand between table cases, so nothing may survive from the last one: calls,
    // payloads, bitmap and both switches are cleared along with the state.
    void SetUp() override {
        std::random_device random;
        // The random suffix keeps test processes that run side by side out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("mv-pipeline-" + std::to_string(random()));
        fs::create_directories(root_);
        // A new AppState knows no earlier captures and counts ids from 1 again.
        state_ = std::make_unique<state::AppState>();
        calls_.clear();
        payloads_.clear();
        last_dib_.clear();
        clipboard_busy_ = false;
        recognised_.reset();
        // None of these three paths exists after SetUp, and tests rely on it: a missing settings
        // file proves that nothing was written, and a plain file at a folder's path makes that
        // step fail.
        state_->config_path = root_ / "settings.json";
        state_->library_dir = root_ / "library";
        state_->default_save_dir = root_ / "shots";
        state_->config = Config::defaults();
        // A pattern without a time gives a fixed name: a region capture is saved as
        // Shot_region.png.
        state_->config.output.file_pattern = "Shot_{mode}";

        // encode_png is not replaced below, so PNG encoding really runs unless a test swaps it.
        system_ = portable_system();
        // Fixed clocks make the stored times exact: 09:05:01 and 45 ms here, and the same moment
        // read as UTC in Unix milliseconds below.
        system_.local_now = [] { return mv_core::LocalTime{2025, 3, 7, 9, 5, 1, 45}; };
        system_.unix_ms_now = [] { return std::int64_t{1741338301045}; };
        system_.copy =
            [this](CaptureRecord& record, bool copy_path, ClipboardMode mode,
                   std::shared_ptr<const mv_core::image::Image> pixels) -> mv_core::Status<> {
            // Written before the busy check, so a refused attempt is recorded as well. " file"
            // means the record had a saved path by then, which is how the tests see that saving
            // comes before copying.
            calls_.push_back("copy " + std::string(mv_core::config::clipboard_mode_name(mode)) +
                             (copy_path ? " path" : "") +
                             (record.saved_path_copy() ? " file" : ""));
            // Without an image the bitmap is emptied, so bytes from an earlier copy cannot pass
            // for this one.
            last_dib_ = pixels ? mv_core::image::to_dib(pixels->view()) : Bytes();
            if (clipboard_busy_) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            // A refusal returns before this line, which lets a test tell a real copy from a
            // fallback save.
            record.copied.store(true);
            return {};
        };
        // The record is not passed in, so its copied flag after a text capture is the pipeline's
        // doing.
        system_.put_text = [this](std::string_view text) -> mv_core::Status<> {
            calls_.push_back("text " + std::string(text));
            if (clipboard_busy_) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            return {};
        };
        system_.pin = [this](const mv_core::image::Image& image, const mv_core::Rect& rect) {
            calls_.push_back("pin " + std::to_string(image.width()) + "x" +
                             std::to_string(image.height()) + " at " + std::to_string(rect.x) +
                             "," + std::to_string(rect.y));
        };
        system_.recognise = [this](state::AppState&, CaptureRecord& record,
                                   const mv_core::image::Image* image)
            -> mv_core::Result<ocr::SharedOcrResult, std::string> {
            // The two optional words record what the pipeline had ready by now: the image in
            // memory and the history id on the record.
            calls_.push_back("recognise" + std::string(image ? " pixels" : "") +
                             (record.history_id_copy() ? " linked" : ""));
            // This error string turns up unchanged as the record's notice.
            if (!recognised_) return std::string("ocr.failed");
            auto result = std::make_shared<mv_ocr::recognition::OcrResult>();
            result->text = *recognised_;
            return ocr::SharedOcrResult(result);
        };
        system_.emit = [this](std::string_view event,
                              const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
            calls_.push_back("emit " + std::string(event));
            // A copy, so it keeps what the event said when it was sent.
            payloads_.push_back(payload);
            return {};
        };
        system_.show_preview = [this](std::string query, std::optional<std::uint64_t> monitor) {
            calls_.push_back("preview " + query +
                             (monitor ? " on " + std::to_string(*monitor) : std::string()));
        };
        system_.open_editor = [this](std::string query) { calls_.push_back("editor " + query); };
        system_.workflow_pass = [this](const std::shared_ptr<CaptureRecord>& record,
                                       const mv_core::image::Image& image, AfterCapture after) {
            // The last number is the AfterCapture value. The expected strings below rely on None,
            // Pin, Edit and Text being 0, 1, 2 and 3.
            calls_.push_back("workflow " + std::to_string(record->id) + " " +
                             std::to_string(image.width()) + " " +
                             std::to_string(static_cast<int>(after)));
        };
    }
    void TearDown() override {
        // Closing the store comes before deleting the folder, since an open database file can
        // block that on Windows. With an error code, remove_all reports a failure there instead of
        // throwing.
        state_->history.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A 4 × 3 capture whose every pixel differs; `seed` changes them all.
    static CaptureOutcome outcome(AfterCapture after = AfterCapture::None,
                                  CaptureSource source = CaptureSource::region(),
                                  std::uint8_t seed = 0) {
        Bytes pixels(4 * 3 * 4);
        // Equal seeds give equal bytes, and so duplicates. Seed 0 starts 0, 13, 26 and seed 7
        // starts 7, 20, 33.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<std::uint8_t>(i * 13 + seed);
        }
        return CaptureOutcome{
            0,
            mv_core::capture_service::CaptureMode(
                mv_core::capture_service::CaptureMode::Variant::Region),
            std::move(mv_core::image::Image::from_raw(4, 3, std::move(pixels))).value(),
            std::nullopt,
            std::move(source),
            {100, 200, 4, 3},
            {1.24f, 2.5f, 3.0f, 400.0f, 0.5f, 410.0f},
            after,
        };
    }

    // For captures that should succeed. A test of a failing one calls process_capture itself, as
    // this would report the failure and hand back whatever record came before.
    std::shared_ptr<CaptureRecord> run(CaptureOutcome capture) {
        auto done = process_capture(*state_, std::move(capture), system_);
        EXPECT_TRUE(done);
        return capture::last_capture(*state_);
    }

    // Not for use while a plain file blocks the save folder: exists is true then, and
    // directory_iterator throws.
    std::vector<fs::path> saved_files() const {
        std::vector<fs::path> out;
        if (!fs::exists(state_->default_save_dir)) return out;
        for (const auto& entry : fs::directory_iterator(state_->default_save_dir)) {
            out.push_back(entry.path());
        }
        return out;
    }

    // Locks history_lock, so a test calls it before taking that lock or after letting it go. 0
    // also covers a store that was never opened, and -1 a count that could not be read.
    std::int64_t history_rows() {
        std::lock_guard lock(state_->history_lock);
        if (!state_->history) return 0;
        auto count = state_->history->connection().prepare("SELECT COUNT(*) FROM captures");
        EXPECT_TRUE(count);
        if (!count || !count->step()) return -1;
        auto rows = count->integer(0);
        return rows ? *rows : -1;
    }

    fs::path root_;
    std::unique_ptr<state::AppState> state_;
    // Its functions point to this fixture and read the members below when called, so a switch set
    // after SetUp works from the next capture on.
    PipelineSystem system_;
    Calls calls_;
    std::vector<mv_core::json::OrderedTree> payloads_;
    Bytes last_dib_;
    bool clipboard_busy_ = false;
    // Without a value recognition fails; with an empty string it succeeds and finds nothing.
    std::optional<std::string> recognised_;
};

// The choice made for the capture outranks the settings: a pin ignores saving, clipboard and
// windows, and text opens its card even with the card switched off. For the others a file is
// written on auto_save, or when the clipboard is to hold a file or its path.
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
             // A path needs a file to point at, so one is saved although auto_save is off. The
             // copy step still runs in this mode, to place the path.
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
             // For a plain capture these would bring a file, a copy and the editor; the lone pin
             // entry shows that none of them happens.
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
             // Both would add an image copy to a plain capture, yet no copy entry appears here,
             // only the text.
             c.output.auto_save = true;
             c.output.clipboard = ClipboardMode::Both;
         },
         true,
         {"recognise pixels linked", "text h\xc3\xa9llo", "emit capture:done",
          "preview id=1&view=text on 0", "workflow 1 4 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: SetUp picks a new root_, after which TearDown could not find the old
        // folder.
        TearDown();
        SetUp();
        c.set(state_->config);
        // Set after SetUp, which clears it. Only the two text cases make use of it.
        recognised_ = "h\xc3\xa9llo";
        auto record = run(outcome(c.after));
        ASSERT_TRUE(record);
        // The whole list is compared, so an extra call or a swapped pair fails just like a missing
        // one.
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(saved_files().size(), c.file ? 1u : 0u);
        EXPECT_EQ(record->saved_path_copy().has_value(), c.file);
        // Pins and text captures get a history row like the others.
        EXPECT_EQ(history_rows(), 1);
    }
}

TEST_F(PipelineTest, TheClipboardBitmapComesFromTheCapturedPixels) {
    // outcome gives the same pixels for the same seed, so this one can supply the expected bitmap
    // while a second one is moved into the pipeline.
    const CaptureOutcome capture = outcome();
    const Bytes expected = mv_core::image::to_dib(capture.image.view());
    run(outcome());
    EXPECT_EQ(last_dib_, expected);
}

// A refused copy falls back to saving, and the notice tells how that ended:
// preview.clipboardFallback if there is a file in the end, error.clipboard if there is none.
TEST_F(PipelineTest, ABusyClipboardSendsTheCaptureToAFile) {
    const struct {
        const char* name;
        // With automatic saving the file exists before the copy is tried; the fallback then uses
        // it, and the count stays at 1 instead of 2.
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
        // Must come after SetUp, which switches it off again.
        clipboard_busy_ = true;
        state_->config.output.auto_save = c.auto_save;
        if (c.folder_blocked) {
            // A plain file where the folder should be: no save can succeed.
            std::ofstream(state_->default_save_dir) << "in the way";
        }
        auto record = run(outcome());
        EXPECT_EQ(record->notice_copy(), std::optional<std::string>(c.notice));
        EXPECT_FALSE(record->copied.load());
        // In the blocked case the save path is a plain file, and listing it would throw.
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
    // No " file" at the end: the save had failed, so the record had no path when the copy ran.
    EXPECT_EQ(calls_.at(0), "copy image");
}

TEST_F(PipelineTest, AFailedEncodingTakesNoIdAndLeavesNoTrace) {
    // Kept so that the same state, with the same id counter, can encode again further down.
    auto encode = system_.encode_png;
    system_.encode_png =
        [](const mv_core::image::ImageView&) -> mv_core::Result<std::vector<std::uint8_t>> {
        return mv_core::Error::encode("deflate");
    };
    // Called directly, because run expects success.
    auto failed = process_capture(*state_, outcome(), system_);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), mv_core::ErrorKind::Encode);
    // Encoding comes before the steps others can see, so its failure leaves no call, recent
    // capture, settings file or history row.
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(capture::last_capture(*state_));
    EXPECT_FALSE(fs::exists(state_->config_path));
    EXPECT_EQ(history_rows(), 0);

    system_.encode_png = encode;
    auto record = run(outcome());
    // Id 1 and not 2: the failed attempt did not use one up.
    EXPECT_EQ(record->id, 1u);
}

// The recent list holds eight. After captures 1 to 9, id 1 is gone and id 2 is the oldest still
// found.
TEST_F(PipelineTest, TheNinthCaptureLetsTheFirstGoWhileAHolderKeepsIt) {
    state_->config.history.enabled = false;
    // This shared pointer is the holder: the list lets record 1 go, but the record and its PNG
    // live on until the test ends.
    auto first = run(outcome(AfterCapture::None, CaptureSource::region(), 1));
    // The seed runs with the id that each capture gets, 2 to 9.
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
    // The record is read after the run, so equality shows that nothing the payload reports changed
    // once the event was out.
    EXPECT_EQ(mv_core::json::write_compact(payloads_[0]),
              mv_core::json::write_compact(record->result().serialize()));
    // No later step failed, so the notice that came with the capture is kept.
    EXPECT_EQ(payloads_[0]["notice"], "scroll.noMovement");
    // Copying, history and saving are done before the event, which is why their results can be in
    // it.
    EXPECT_EQ(payloads_[0]["copied"], true);
    EXPECT_EQ(payloads_[0]["historyId"], 1);
    EXPECT_TRUE(payloads_[0]["duplicateOf"].is_null());
    EXPECT_EQ(payloads_[0]["time"], "2025-03-07 09:05:01");
    EXPECT_EQ(payloads_[0]["savedName"], "Shot_region.png");
}

TEST_F(PipelineTest, TheHistoryRowFollowsThePrivacySettings) {
    const CaptureSource window =
        CaptureSource::of_window({"Secret plans", "Notepad.exe", "Notepad"});
    // set changes the fresh settings and from is the capture's source. For a case that is not
    // kept, the three expected strings are not looked at.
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
    auto* log = testing_support::captured_log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.set(state_->config);
        // Cleared after SetUp, so that only lines of this capture are searched.
        if (log) log->clear();
        auto record = run(outcome(AfterCapture::None, c.from));
        // The whole line must match, prefix included. Without a log this is false and goes
        // unchecked.
        const bool excluded_line = log && [&] {
            for (const auto& line : log->copy()) {
                if (line == "mirvane_lib::postprocess history: capture not kept (excluded app)")
                    return true;
            }
            return false;
        }();
        if (log) {
            // "NOTEPAD" matches Notepad.exe, but a monitor capture carries no application, so the
            // same list must not produce the line there.
            EXPECT_EQ(excluded_line, !c.kept);
        }
        const auto row = record->history_id_copy();
        // Fatal on a mismatch, as *row below would otherwise read an empty optional.
        ASSERT_EQ(row.has_value(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(history_rows(), 0);
            continue;
        }
        // Lives to the end of the loop body. history_rows takes the same lock, so it is called
        // only above this point.
        std::lock_guard store_lock(state_->history_lock);
        auto item = state_->history->get_item(*row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->app, c.app);
        EXPECT_EQ(item->source, c.source);
        // Both values come from the fixed clocks; the 45 ms show only in created_ms.
        EXPECT_EQ(item->local_time, "2025-03-07 09:05:01");
        EXPECT_EQ(item->created_ms, 1741338301045);
    }
}

TEST_F(PipelineTest, TheSamePixelsAgainPointToTheEarlierRow) {
    auto first = run(outcome());
    auto second = run(outcome());
    auto other = run(outcome(AfterCapture::None, CaptureSource::region(), 7));
    EXPECT_FALSE(first->duplicate_of_copy());
    // The link holds the earlier history id, not the capture id.
    EXPECT_EQ(second->duplicate_of_copy(), first->history_id_copy());
    EXPECT_FALSE(other->duplicate_of_copy());
    // A duplicate is marked but not dropped: three captures, three rows.
    EXPECT_EQ(history_rows(), 3);
}

TEST_F(PipelineTest, AFailedRetentionKeepsTheNewRowLinkedAndIsLogged) {
    // With a limit of 1, the second capture calls for a deletion.
    state_->config.history.keep = 1;
    // Opens the store too; without that, state_->history would be empty when the trigger is
    // created.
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
    // The event carries the new id, so the failed clean-up did not undo the link.
    EXPECT_EQ(payloads_.back()["historyId"], *row);
    // One row over the limit, as the trigger refused the deletion.
    EXPECT_EQ(history_rows(), 2);
    if (log) {
        bool logged = false;
        for (const auto& line : log->copy()) {
            // Only the start of the message is searched for, because the database's own error text
            // follows it.
            logged =
                logged || line.find("history: retention failed: database:") != std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
}

TEST_F(PipelineTest, AHistoryThatCannotOpenLeavesTheCaptureUnlinked) {
    // A plain file where the library folder belongs keeps the store from opening.
    std::ofstream(state_->library_dir) << "not a folder";
    auto record = run(outcome());
    EXPECT_FALSE(record->history_id_copy());
    // Straight after the copy at entry 0: the capture is announced even without a history row.
    EXPECT_EQ(calls_.at(1), "emit capture:done");
    EXPECT_TRUE(payloads_.at(0)["historyId"].is_null());
}

TEST_F(PipelineTest, HistoryOffKeepsNoRowAndConsultsNoList) {
    state_->config.history.enabled = false;
    state_->config.privacy.excluded_apps = {"notepad"};
    auto* log = testing_support::captured_log();
    if (log) log->clear();
    auto record =
        run(outcome(AfterCapture::None, CaptureSource::of_window({"t", "notepad.exe", "c"})));
    EXPECT_FALSE(record->history_id_copy());
    // Stronger than a row count of 0, which history_rows also gives for an open but empty store.
    EXPECT_FALSE(state_->history.has_value());
    if (log) {
        // The window's application is on the exclusion list, so consulting it would have logged a
        // history line.
        for (const auto& line : log->copy()) EXPECT_EQ(line.find("history"), std::string::npos);
    }
}

TEST_F(PipelineTest, TheTextStepTellsWhatItFoundAndReplacesEarlierNotices) {
    const struct {
        const char* name;
        // "ocr.copied:5" carries a count of characters, not bytes: the accented letter is two
        // bytes in UTF-8 and counts once.
        std::optional<std::string> text;  // none: recognition fails
        bool busy;
        const char* notice;
        // True only if text reached the clipboard, so an empty result counts as not copied.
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
        // Present before the text step, so each expected notice also proves that this one was
        // replaced.
        scrolled.notice = "scroll.noMovement";
        auto record = run(std::move(scrolled));
        EXPECT_EQ(record->notice_copy(), std::optional<std::string>(c.notice));
        EXPECT_EQ(record->copied.load(), c.copied);
        EXPECT_EQ(payloads_.at(0)["notice"], c.notice);
        // A prefix test: text captures must not start an image copy, even when the clipboard
        // refuses the text.
        for (const auto& call : calls_) EXPECT_NE(call.rfind("copy", 0), 0u) << call;
    }
}

TEST_F(PipelineTest, ARegionBecomesTheLastRegionAndEveryCaptureWritesTheFile) {
    // Differs from the captured rectangle {100, 200, 4, 3} in each of its four values.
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
        // Read back from disk and then compared with the state in memory, as the two must agree
        // after a capture.
        const Config saved = Config::load(state_->config_path);
        EXPECT_EQ(saved.state.last_region, std::optional<mv_core::Rect>(c.expected));
        EXPECT_TRUE(saved.state.onboarding.captured);
        EXPECT_EQ(state_->config.state, saved.state);
    }
}

TEST_F(PipelineTest, APinMarksItsOnboardingStepOnceOnly) {
    run(outcome(AfterCapture::Pin));
    EXPECT_TRUE(Config::load(state_->config_path).state.onboarding.pinned);

    // With the file gone, even an unchanged rewrite would be noticed, because it would bring the
    // file back.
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
        // Clearing the log is enough here. The fixture is not rebuilt, so the captures pile up,
        // but the line does not depend on earlier ones.
        log->clear();
        run(outcome(c.after));
        int perf_lines = 0;
        for (const auto& line : log->copy()) {
            // The encoding time is measured during the run, so the prefix stops at "encode=" and
            // the fixed total is looked for on its own. The fixture's 1.24 prints as 1.2.
            if (line.rfind("mirvane_lib::postprocess perf mode=Region 4x3 grab=1.2 overlay=2.5 "
                           "to_overlay=3.0 crop=0.5 encode=",
                           0) == 0) {
                ++perf_lines;
                EXPECT_NE(line.find(" total=410.0"), std::string::npos) << line;
            }
        }
        // Counted rather than flagged, so a line written twice fails too.
        EXPECT_EQ(perf_lines, c.line ? 1 : 0);
    }
}

// Pin and Text decide alone, whatever the settings say. Edit opens the editor without its setting,
// and for None the editor wins over the preview card when both are on.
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
