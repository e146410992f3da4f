// The capture pipeline over a fresh application state, with a system
// whose every call is recorded in the order the pipeline makes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/postprocess/pipeline.h"
#include "app/src/state/app_state.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/json/writer.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::postprocess::test {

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
    // Tests with several cases call TearDown and SetUp by hand between them, so this must reset
    // the recorded calls and the switches as well as build new state.
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("mv-pipeline-" + std::to_string(random()));
        // Only the root is created. The library and save folders do not exist yet, which lets a
        // test put a plain file in their place to make opening or saving fail.
        fs::create_directories(root_);
        state_ = std::make_unique<state::AppState>();
        calls_.clear();
        payloads_.clear();
        last_dib_.clear();
        clipboard_busy_ = false;
        recognised_.reset();
        state_->config_path = root_ / "settings.json";
        state_->library_dir = root_ / "library";
        state_->default_save_dir = root_ / "shots";
        state_->config = Config::defaults();
        state_->config.output.file_pattern = "Shot_{mode}";

        // What is not replaced below keeps its portable behaviour, PNG encoding included. The
        // replacements capture this and read the switches when called, so a test can set those
        // after SetUp.
        system_ = portable_system();
        // Both clocks name one instant if local time is UTC: 09:05:01.045 on 7 March 2025.
        system_.local_now = [] { return mv_core::LocalTime{2025, 3, 7, 9, 5, 1, 45}; };
        system_.unix_ms_now = [] { return std::int64_t{1741338301045}; };
        system_.copy =
            [this](CaptureRecord& record, bool copy_path, ClipboardMode mode,
                   std::shared_ptr<const mv_core::image::Image> pixels) -> mv_core::Status<> {
            // Logged before the busy check, so a refused copy shows up too. The last word tells
            // whether the record already had a saved path, so "copy image file" proves that the
            // save ran first.
            calls_.push_back("copy " + std::string(mv_core::config::clipboard_mode_name(mode)) +
                             (copy_path ? " path" : "") +
                             (record.saved_path_copy() ? " file" : ""));
            last_dib_ = pixels ? mv_core::image::to_dib(pixels->view()) : Bytes();
            if (clipboard_busy_) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            record.copied.store(true);
            return {};
        };
        // No record is passed in, so after a text capture the copied flag has to come from the
        // pipeline.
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
            // " linked" appears only if the record already has its history id, which shows that
            // the row was written before recognition.
            calls_.push_back("recognise" + std::string(image ? " pixels" : "") +
                             (record.history_id_copy() ? " linked" : ""));
            // No value means that recognition fails; an empty string means that it succeeds and
            // finds no text.
            if (!recognised_) return std::string("ocr.failed");
            auto result = std::make_shared<mv_ocr::recognition::OcrResult>();
            result->text = *recognised_;
            return ocr::SharedOcrResult(result);
        };
        system_.emit = [this](std::string_view event,
                              const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
            calls_.push_back("emit " + std::string(event));
            // Stored as a copy, so later changes to the record do not show in it.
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
            // For example "workflow 1 4 0": record 1, 4 pixels wide, AfterCapture::None.
            calls_.push_back("workflow " + std::to_string(record->id) + " " +
                             std::to_string(image.width()) + " " +
                             std::to_string(static_cast<int>(after)));
        };
    }
    void TearDown() override {
        // The history store is closed first, because Windows can refuse to delete a database file
        // that is still open.
        state_->history.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A 4 × 3 capture whose every pixel differs; `seed` changes them all.
    static CaptureOutcome outcome(AfterCapture after = AfterCapture::None,
                                  CaptureSource source = CaptureSource::region(),
                                  std::uint8_t seed = 0) {
        Bytes pixels(4 * 3 * 4);
        // The 48 bytes go up in steps of 13 and wrap at 256: 0, 13, 26, up to 247, then 4. As 13
        // is odd, no value repeats among them.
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

    // A failed run is reported but does not stop the test; the result is then the record of an
    // earlier capture, or null if there was none.
    std::shared_ptr<CaptureRecord> run(CaptureOutcome capture) {
        auto done = process_capture(*state_, std::move(capture), system_);
        EXPECT_TRUE(done);
        return capture::last_capture(*state_);
    }

    // A missing folder counts as no files. A plain file at that path makes directory_iterator
    // throw.
    std::vector<fs::path> saved_files() const {
        std::vector<fs::path> out;
        if (!fs::exists(state_->default_save_dir)) return out;
        for (const auto& entry : fs::directory_iterator(state_->default_save_dir)) {
            out.push_back(entry.path());
        }
        return out;
    }

    // Takes history_lock itself, so the caller must not hold it. A store that was never opened
    // counts as 0 rows, and -1 marks a failed query.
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
    PipelineSystem system_;
    Calls calls_;
    std::vector<mv_core::json::OrderedTree> payloads_;
    Bytes last_dib_;
    bool clipboard_busy_ = false;
    std::optional<std::string> recognised_;
};

}  // namespace mirvane_lib::postprocess::test
