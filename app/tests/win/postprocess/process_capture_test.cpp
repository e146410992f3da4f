/*
 * Sends a made-up 400 by 300 region capture through the whole pipeline and checks that its results
 * agree: the kept record, the saved file, the clipboard, the history item and the announced event.
 * Each test sets the output options on the state, calls run and then compares. The clipboard
 * starts with the text "before", which is how a test tells an untouched clipboard from a written
 * one.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/capture/view_values.h"
#include "app/src/state/app_state.h"
#include "app/src/win/postprocess/system.h"
#include "app/tests/win/clipboard_support.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/json/writer.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::postprocess {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using mirvane_lib::postprocess::PipelineSystem;
using mirvane_lib::postprocess::process_capture;
using mv_core::config::ClipboardMode;
using mv_core::overlay::AfterCapture;

using testing_support::read_clipboard;

// A file that cannot be opened gives no bytes and no error, so it shows up as a failed comparison.
Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The pipeline on the real clipboard, encoder, history library and pin
// service, with the pages' events and windows recorded.
class ProcessCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random number keeps runs apart, and the accented letter takes every path of the test
        // through the non-ASCII conversion. The name is given as UTF-8 bytes, hence
        // path_from_utf8: a plain narrow string would be read in the system's code page.
        root_ =
            fs::temp_directory_path() /
            mv_core::files::path_from_utf8("mv-pipeline-caf\xc3\xa9-" + std::to_string(random()));
        fs::create_directories(root_);
        state_.config_path = root_ / "settings.json";
        state_.library_dir = root_ / "library";
        state_.default_save_dir = root_ / "Shots";
        state_.config.output.file_pattern = "Shot_{w}x{h}_{mode}";

        // The complete Windows system is made first and four of its parts are then replaced.
        // Everything not assigned below stays real.
        system_ = windows_system(state_);
        system_.emit = [this](std::string_view event,
                              const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
            std::lock_guard lock(mutex_);
            events_.push_back(std::string(event) + " " + mv_core::json::write_compact(payload));
            return {};
        };
        system_.show_preview = [this](std::string query, std::optional<std::uint64_t>) {
            std::lock_guard lock(mutex_);
            windows_.push_back("preview " + query);
        };
        system_.open_editor = [this](std::string query) {
            std::lock_guard lock(mutex_);
            windows_.push_back("editor " + query);
        };
        // Does nothing, so no workflow step can change or resend the capture under test.
        system_.workflow_pass = [](const std::shared_ptr<mirvane_lib::capture::CaptureRecord>&,
                                   const mv_core::image::Image&, AfterCapture) {};
        // The clipboard belongs to the whole desktop, so another program or test that writes to it
        // meanwhile would upset these checks.
        ASSERT_TRUE(mv_core::win::clipboard::put_text("before"));
    }
    void TearDown() override {
        {
            // The pins are stopped and the history closed before the folder goes, because Windows
            // does not normally delete files that are still open. Errors of the removal are
            // ignored, as they say nothing about the pipeline.
            std::lock_guard lock(state_.pins_lock);
            if (state_.pins) state_.pins->stop();
        }
        state_.history.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // 400 × 300 pixels, each one different from its neighbours.
    static mv_core::capture_service::CaptureOutcome outcome(
        AfterCapture after = AfterCapture::None) {
        Bytes pixels(400 * 300 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const std::size_t p = i / 4;
            // The bytes hold the column, the row and seven times the pixel's index, each modulo
            // 256. Pixel 401, at column 1 and row 1, gets 1, 1 and 2807 mod 256 = 247. A shifted,
            // flipped or cropped image therefore cannot pass for the original.
            pixels[i] = static_cast<std::uint8_t>(p % 400);
            pixels[i + 1] = static_cast<std::uint8_t>(p / 400);
            pixels[i + 2] = static_cast<std::uint8_t>(p * 7);
            pixels[i + 3] = 255;
        }
        return mv_core::capture_service::CaptureOutcome{
            0,
            mv_core::capture_service::CaptureMode(
                mv_core::capture_service::CaptureMode::Variant::Region),
            std::move(mv_core::image::Image::from_raw(400, 300, std::move(pixels))).value(),
            std::nullopt,
            mirvane_lib::capture::CaptureSource::region(),
            {120, 80, 400, 300},
            {},
            after,
        };
    }

    std::shared_ptr<mirvane_lib::capture::CaptureRecord> run(
        AfterCapture after = AfterCapture::None) {
        // The record is fetched from the state afterwards, as the pipeline keeps it there. It may
        // be null, so the tests check it first.
        EXPECT_TRUE(process_capture(state_, outcome(after), system_));
        return mirvane_lib::capture::last_capture(state_);
    }

    std::vector<fs::path> saved_files() const {
        std::vector<fs::path> out;
        // The fixture does not create this folder, and iterating over a missing one would throw.
        if (!fs::exists(state_.default_save_dir)) return out;
        for (const auto& entry : fs::directory_iterator(state_.default_save_dir)) {
            out.push_back(entry.path());
        }
        return out;
    }

    fs::path root_;
    mirvane_lib::state::AppState state_;
    PipelineSystem system_;
    // Guards events_ and windows_, which the replaced callbacks fill on whichever thread calls
    // them.
    std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::string> windows_;
};

TEST_F(ProcessCaptureTest, ACaptureIsSavedCopiedKeptAndAnnounced) {
    state_.config.output.auto_save = true;
    state_.config.output.clipboard = ClipboardMode::Both;
    // Builds the same pixels once more as the reference, since run makes its own outcome and hands
    // it over.
    const auto original = outcome();
    auto record = run();
    ASSERT_TRUE(record);

    const auto files = saved_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "Shot_400x300_region.png");
    EXPECT_EQ(record->saved_path_copy(), files[0]);
    auto decoded = mv_core::image::png::decode_png(file_bytes(files[0]), 1u << 24);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, original.image);
    // Stricter than the equal pixels above: the file has to hold the very bytes kept in the
    // record.
    EXPECT_EQ(file_bytes(files[0]), record->png);

    const auto clip = read_clipboard();
    // Both puts the image there in two formats and the saved file as a list, all at the same time.
    EXPECT_EQ(clip.formats, (std::set<UINT>{CF_DIB, RegisterClipboardFormatW(L"PNG"), CF_HDROP}));
    EXPECT_EQ(clip.dib, mv_core::image::to_dib(original.image.view()));
    EXPECT_EQ(clip.files,
              std::vector<std::string>{mirvane_lib::capture::path_display_text(files[0])});
    EXPECT_TRUE(record->copied.load());

    std::lock_guard lock(mutex_);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0],
              "capture:done " + mv_core::json::write_compact(record->result().serialize()));
    // The comma belongs to the search, for without it an id such as 10 would match too.
    EXPECT_NE(events_[0].find("\"historyId\":1,"), std::string::npos) << events_[0];
    EXPECT_NE(events_[0].find("\"savedName\":\"Shot_400x300_region.png\""), std::string::npos);
    EXPECT_EQ(windows_, std::vector<std::string>{"preview id=1"});

    std::lock_guard history_lock(state_.history_lock);
    ASSERT_TRUE(state_.history);
    auto item = state_.history->get_item(1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->width, 400u);
    EXPECT_EQ(item->source, "region");
    // A fresh library numbers from 1, so the absence of item 2 shows that the capture was stored
    // only once.
    EXPECT_FALSE(state_.history->get_item(2));
}

TEST_F(ProcessCaptureTest, ABusyClipboardSavesAFileAndSaysSo) {
    std::shared_ptr<mirvane_lib::capture::CaptureRecord> record;
    {
        // Keeps the clipboard busy during the run. The block ends before the checks because
        // read_clipboard has to open it again.
        testing_support::ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        record = run();
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->notice_copy(), std::optional<std::string>("preview.clipboardFallback"));
    // The record must not claim a copy that failed. The capture is in a file instead, and the same
    // notice stands in the record and in the event.
    EXPECT_FALSE(record->copied.load());
    EXPECT_EQ(saved_files().size(), 1u);
    EXPECT_EQ(read_clipboard().text, L"before");
    std::lock_guard lock(mutex_);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_NE(events_[0].find("\"notice\":\"preview.clipboardFallback\""), std::string::npos);
}

TEST_F(ProcessCaptureTest, APinStartsThePinServiceAndTouchesNeitherFileNorClipboard) {
    // Both outputs are switched on, so the empty folder and the unchanged clipboard below show
    // that the pin took their place.
    state_.config.output.auto_save = true;
    state_.config.output.clipboard = ClipboardMode::Both;
    auto record = run(AfterCapture::Pin);
    ASSERT_TRUE(record);
    {
        // Locked in a block of its own, so the pin service is not held up while the other checks
        // run.
        std::lock_guard lock(state_.pins_lock);
        EXPECT_TRUE(state_.pins);
    }
    EXPECT_TRUE(saved_files().empty());
    EXPECT_EQ(read_clipboard().text, L"before");
    EXPECT_TRUE(state_.config.state.onboarding.pinned);
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(windows_.empty());
    // No preview opens for a pin, yet the capture is still announced once.
    EXPECT_EQ(events_.size(), 1u);
}

}  // namespace
}  // namespace mirvane_lib::win::postprocess
