/*
 * Feeds cancelled, captured, failed, GIF and steps hot key events to handle_event and checks what
 * comes out. The fixture pairs a real AppState in a temporary folder with an EventSystem whose
 * hooks append one line each to a shared call list, so a test can compare both the text and the
 * order of the calls. GIF events also go through real file writes, and the tests then look the
 * kept recording up by its id in the state. The last two tests need no fixture: they check the
 * query strings that the preview calls carry.
 */
#include "app/src/postprocess/service_event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/src/capture/view_values.h"
#include "app/src/gif/recent_gifs.h"
#include "app/src/postprocess/preview_queries.h"
#include "app/src/state/app_state.h"
#include "app/tests/captured_log.h"
#include "mv-core/src/json/writer.h"

namespace mirvane_lib::postprocess {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Calls = std::vector<std::string>;
using mv_core::capture_service::CaptureMode;
using mv_core::capture_service::GifOutcome;
using mv_core::capture_service::ServiceEvent;

// Binary mode keeps Windows from translating line ends. A path that cannot be opened yields an
// empty vector, so comparing it with real GIF bytes fails instead of throwing.
Bytes contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The state in a fresh folder and an event system that records its calls.
class ServiceEventTest : public testing::Test {
protected:
    // One test also calls this by hand between its cases, so the call list, the flags and the id
    // counter are reset here and not left to their initializers.
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("mv-events-" + std::to_string(random()));
        fs::create_directories(root_);
        state_ = std::make_unique<state::AppState>();
        calls_.clear();
        pipeline_fails_ = false;
        clipboard_busy_ = false;
        ids_ = 1;
        state_->config_path = root_ / "settings.json";
        // Neither "out" nor "gifs" is created here: saving a GIF has to make both. The test with
        // nowhere to save relies on this by putting a plain file at "out".
        state_->default_save_dir = root_ / "out" / "gifs";
        // The pattern holds no time and no counter, so the expected name is fixed: a 320 by 200
        // GIF becomes Rec_gif_320x200.gif.
        state_->config.output.file_pattern = "Rec_{mode}_{w}x{h}";

        // The image width serves as the mark of a capture in the call list: captured(3) shows up
        // as "process 3". The call is recorded before the failure is returned, so a failed run is
        // still visible.
        system_.process_capture =
            [this](mv_core::capture_service::CaptureOutcome outcome) -> mv_core::Status<> {
            calls_.push_back("process " + std::to_string(outcome.image.width()));
            if (pipeline_fails_) return mv_core::Error::encode("no memory");
            return {};
        };
        // Every emit fails after it is recorded. Tests that expect a later call, such as the
        // preview after capture:failed, thereby also show that a failed emit does not stop the
        // handler.
        system_.emit = [this](std::string_view event,
                              const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
            calls_.push_back("emit " + std::string(event) + " " +
                             mv_core::json::write_compact(payload));
            return mv_core::Error::other("no page is listening");  // dropped by the handler
        };
        system_.toggle_steps = [this] { calls_.push_back("toggle steps"); };
        system_.show_main_window = [this] { calls_.push_back("show main"); };
        // A fixed clock, so that nothing derived from the time can differ between runs.
        system_.gif.local_now = [] { return mv_core::LocalTime{2025, 3, 7, 9, 5, 1, 45}; };
        // Only the file name is recorded, because the folder above it has a random name. A busy
        // clipboard is recorded as a call too, then reported as an error.
        system_.gif.put_file = [this](const fs::path& path) -> mv_core::Status<> {
            calls_.push_back("clipboard " + capture::path_display_text(path.filename()));
            if (clipboard_busy_) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            return {};
        };
        // The suffix " on N" appears only when a monitor was passed, which lets a test tell
        // "monitor 1" from "no monitor given".
        system_.gif.show_preview = [this](std::string query, std::optional<std::uint64_t> monitor) {
            calls_.push_back("preview " + query +
                             (monitor ? " on " + std::to_string(*monitor) : std::string()));
        };
        // The counter belongs to the fixture and the event system only points to it, so a test can
        // read which id was handed out last.
        system_.gif.ids = &ids_;
    }
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // By default the recording comes from monitor 1; pass std::nullopt for one without a monitor.
    // The duration and size are the same for every event, so only the frame counts vary.
    static ServiceEvent gif_event(std::uint32_t frames, std::uint32_t skipped,
                                  std::optional<std::uint64_t> monitor = 1) {
        auto recording = std::make_unique<GifOutcome>();
        recording->monitor = monitor;
        // Ten bytes that start with the GIF signature. The tests compare or count them and never
        // decode them; the half-written case splits them into five and five.
        recording->gif = Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 0x3B};
        recording->width = 320;
        recording->height = 200;
        recording->frames_written = frames;
        recording->frames_skipped = skipped;
        recording->duration_ms = 2000;
        return {ServiceEvent::GifRecorded{std::move(recording)}};
    }
    // Builds a capture one pixel high with four bytes for each pixel, so a width of 3 needs a
    // buffer of 12 bytes. The buffer has to match the dimensions, since value() is taken without a
    // check.
    static ServiceEvent captured(std::uint32_t width) {
        auto outcome = std::make_unique<mv_core::capture_service::CaptureOutcome>(
            mv_core::capture_service::CaptureOutcome{
                std::nullopt,
                CaptureMode(),
                std::move(mv_core::image::Image::from_raw(width, 1, Bytes(width * 4))).value(),
                std::nullopt,
                mv_core::capture_service::CaptureSource::region(),
                {0, 0, static_cast<std::int32_t>(width), 1},
                {},
                mv_core::overlay::AfterCapture::None,
            });
        return {ServiceEvent::Captured{std::move(outcome)}};
    }

    fs::path root_;
    std::unique_ptr<state::AppState> state_;
    EventSystem system_;
    Calls calls_;
    bool pipeline_fails_ = false;
    bool clipboard_busy_ = false;
    // Starts at 1, so the first GIF of a test has id 1, and after each event the id just used is
    // the counter minus one.
    std::atomic<std::uint64_t> ids_{1};
};

TEST_F(ServiceEventTest, AFailedCaptureTellsThePagesAndOpensTheErrorCard) {
    const struct {
        const char* name;
        CaptureMode mode;
        mv_core::Error error;
        // Left empty for a case that checks only the error key and the start of the preview query.
        Calls calls;
    } cases[] = {
        {"an empty selection",
         CaptureMode(CaptureMode::Variant::Region),
         mv_core::Error::empty_selection(),
         {"emit capture:failed {\"mode\":{\"kind\":\"region\"},\"key\":\"error.emptySelection\","
          "\"detail\":\"selection is empty or outside the screen\"}",
          "preview error=error.emptySelection&mode=%7B%22kind%22%3A%22region%22%7D"}},
        {"a monitor that is not there",
         CaptureMode::monitor(7),
         mv_core::Error::capture("no monitor 7"),
         {"emit capture:failed {\"mode\":{\"kind\":\"monitor\",\"index\":7},"
          "\"key\":\"error.capture\",\"detail\":\"screen capture failed: no monitor 7\"}",
          "preview error=error.capture&mode=%7B%22kind%22%3A%22monitor%22%2C%22index%22%3A7%7D"}},
        {"a decode failure has no key of its own",
         CaptureMode(CaptureMode::Variant::Scrolling),
         mv_core::Error::decode("bad"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so each case has to drop the calls of the one
        // before it.
        calls_.clear();
        handle_event(*state_, {ServiceEvent::Failed{c.mode, c.error}}, system_);
        // An ASSERT, because the lines below index both entries: the emit comes first, then the
        // preview.
        ASSERT_EQ(calls_.size(), 2u);
        if (c.calls.empty()) {
            EXPECT_NE(calls_[0].find("\"key\":\"error.invalidImage\""), std::string::npos);
            // rfind with position 0 matches only at the start, so this is a prefix test.
            EXPECT_EQ(calls_[1].rfind("preview error=error.invalidImage&mode=", 0), 0u);
        } else {
            EXPECT_EQ(calls_, c.calls);
        }
    }
}

// restore_main is a one-time request. The steps hot key leaves it set, the next event of another
// kind shows the main window as its last call and clears it, and a repeat of that event no longer
// shows the window.
TEST_F(ServiceEventTest, TheMainWindowComesBackOnceAfterEveryKindButTheStepsHotKey) {
    struct Case {
        const char* name;
        // A function and not a stored event: some events own their data through a unique_ptr and
        // cannot be copied, yet each case sends its event twice.
        std::function<ServiceEvent()> event;
        Calls calls;
    };
    const Case cases[] = {
        {"cancelled",
         [] { return ServiceEvent{ServiceEvent::Cancelled{}}; },
         {"emit capture:cancelled null", "show main"}},
        {"captured", [] { return captured(3); }, {"process 3", "show main"}},
        {"failed",
         [] {
             return ServiceEvent{
                 ServiceEvent::Failed{CaptureMode(), mv_core::Error::window_gone()}};
         },
         {}},
        {"gif", [] { return gif_event(10, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        state_->restore_main = true;
        handle_event(*state_, {ServiceEvent::StepsHotkey{}}, system_);
        EXPECT_EQ(calls_, Calls{"toggle steps"});
        EXPECT_TRUE(state_->restore_main.load());

        calls_.clear();
        handle_event(*state_, c.event(), system_);
        ASSERT_FALSE(calls_.empty());
        EXPECT_EQ(calls_.back(), "show main");
        // For the failed and GIF cases only the last call matters here; their full lists are
        // checked by other tests.
        if (!c.calls.empty()) {
            EXPECT_EQ(calls_, c.calls);
        }
        EXPECT_FALSE(state_->restore_main.load());

        // The flag is down now, so the same event must run without bringing the window back.
        calls_.clear();
        handle_event(*state_, c.event(), system_);
        for (const auto& call : calls_) EXPECT_NE(call, "show main");
    }
}

TEST_F(ServiceEventTest, AFailedPipelineIsOnlyLogged) {
    // The log may be unavailable, in which case its check is skipped and only the calls are
    // compared.
    auto* log = testing_support::captured_log();
    pipeline_fails_ = true;
    if (log) log->clear();
    handle_event(*state_, captured(5), system_);
    // No emit and no preview follow: the pipeline error reaches neither the pages nor an error
    // card.
    EXPECT_EQ(calls_, Calls{"process 5"});
    if (log) {
        EXPECT_EQ(log->copy(),
                  std::vector<std::string>{
                      "mirvane_lib::postprocess post-process: png encode failed: no memory"});
    }
}

TEST_F(ServiceEventTest, AGifIsSavedCopiedKeptAndShown) {
    // The GIF file is still put on the clipboard with this setting at None, as the expected calls
    // show.
    state_->config.output.clipboard = mv_core::config::ClipboardMode::None;
    handle_event(*state_, gif_event(30, 3, 1), system_);
    EXPECT_EQ(calls_, (Calls{"clipboard Rec_gif_320x200.gif", "preview gif=1 on 1"}));
    auto kept = gif::find_gif(*state_, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->saved_path_copy(), state_->default_save_dir / "Rec_gif_320x200.gif");
    // The file on disk and the bytes kept in memory must be the same recording.
    EXPECT_EQ(contents(*kept->saved_path_copy()), *kept->gif_bytes);
    EXPECT_TRUE(kept->copied);
    EXPECT_FALSE(kept->notice);
    EXPECT_EQ(kept->frames, 30u);
    EXPECT_EQ(kept->duration_ms, 2000u);
    EXPECT_EQ(kept->width, 320u);
}

TEST_F(ServiceEventTest, AGifOnNoMonitorGoesToThePrimaryOne) {
    handle_event(*state_, gif_event(30, 0, std::nullopt), system_);
    EXPECT_EQ(calls_.back(), "preview gif=1");
}

// The rows sit on both sides of one tenth: 3 skipped against 30 written gives no notice, 4 does; 5
// against 50 gives none, 6 does. In the last row 40 skipped frames would earn a notice too, but
// the clipboard error takes its place, as there is only one notice.
TEST_F(ServiceEventTest, ManyDroppedFramesAndABusyClipboardBecomeTheNotice) {
    const struct {
        std::uint32_t frames;
        std::uint32_t skipped;
        bool busy;
        std::optional<std::string> notice;
        bool copied;
    } cases[] = {
        {30, 3, false, std::nullopt, true},   {30, 4, false, "gif.skipped:4", true},
        {50, 5, false, std::nullopt, true},   {50, 6, false, "gif.skipped:6", true},
        {5, 1, false, "gif.skipped:1", true}, {50, 40, true, "error.clipboard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + "/" + std::to_string(c.skipped));
        clipboard_busy_ = c.busy;
        handle_event(*state_, gif_event(c.frames, c.skipped), system_);
        // Ids keep counting across the cases, so the newest recording is found through the
        // counter.
        auto kept = gif::find_gif(*state_, ids_.load() - 1);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->notice, c.notice);
        EXPECT_EQ(kept->copied, c.copied);
        EXPECT_TRUE(kept->saved_path_copy());  // the file stays when the clipboard refuses
    }
}

TEST_F(ServiceEventTest, AGifWithNowhereToGoIsStillKeptAndShown) {
    // With a plain file at "out", the folder "out/gifs" cannot be created and the save fails.
    std::ofstream(root_ / "out") << "a file where the folder should be";
    handle_event(*state_, gif_event(30, 0), system_);
    // There is no clipboard call, because the clipboard is given a path and no file was saved.
    EXPECT_EQ(calls_, Calls{"preview gif=1 on 1"});
    auto kept = gif::find_gif(*state_, 1);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->saved_path_copy());
    EXPECT_FALSE(kept->copied);
    EXPECT_EQ(kept->notice, std::optional<std::string>("error.save"));
    EXPECT_EQ(kept->gif_bytes->size(), 10u);
}

// Five recordings are kept. Of seven, the sixth pushes out id 1 and the seventh id 2, which leaves
// 3 to 7.
TEST_F(ServiceEventTest, TheSixthGifLetsTheFirstGoAndIdsAreNeverReused) {
    for (int i = 0; i < 7; ++i) handle_event(*state_, gif_event(10, 0), system_);
    EXPECT_EQ(calls_.back(), "preview gif=7 on 1");
    EXPECT_FALSE(gif::find_gif(*state_, 1));
    EXPECT_FALSE(gif::find_gif(*state_, 2));
    for (std::uint64_t id = 3; id <= 7; ++id) EXPECT_TRUE(gif::find_gif(*state_, id)) << id;
    // The list is guarded by gifs_lock, so reading its size directly needs the lock.
    std::lock_guard lock(state_->gifs_lock);
    EXPECT_EQ(state_->gifs.size(), 5u);
}

TEST_F(ServiceEventTest, AGifWriteThatFailsHalfWayLeavesNoPartialFile) {
    const struct {
        const char* name;
        bool write_fails;
    } cases[] = {{"the write", true}, {"the flush", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh folder and restarts the ids, so both can expect "gif=1" and an
        // empty save folder.
        TearDown();
        SetUp();
        system_.gif.file_steps.write =
            [&](mv_core::files::OutputFile& file,
                std::span<const std::uint8_t> bytes) -> mv_core::Status<mv_core::IoError> {
            // Of the ten bytes, five really reach the disk before the write case fails; the flush
            // case writes the other five and fails one step later.
            const auto half = bytes.first(bytes.size() / 2);
            if (auto written = file.write(half); !written) return written;
            if (c.write_fails) return mv_core::IoError::from_os(28);  // the disk is full
            return file.write(bytes.subspan(half.size()));
        };
        system_.gif.file_steps.flush = [&](const fs::path&) -> mv_core::Status<mv_core::IoError> {
            if (!c.write_fails) return mv_core::IoError::from_os(5);
            return {};
        };
        handle_event(*state_, gif_event(30, 0), system_);
        // is_empty throws for a path that does not exist, so this also shows that the folder was
        // made and only the file was taken away again.
        EXPECT_TRUE(fs::is_empty(state_->default_save_dir));
        auto kept = gif::find_gif(*state_, 1);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(kept->saved_path_copy());
        EXPECT_EQ(kept->notice, std::optional<std::string>("error.save"));
        EXPECT_EQ(calls_, Calls{"preview gif=1 on 1"});
    }
}

// Works on bytes, not characters: the two UTF-8 bytes of an accented letter become two escapes,
// and a lone 0xFF is encoded without being rejected. Hex digits are upper case, and "~" is escaped
// as well.
TEST(PercentEncode, KeepsTheUnreservedFewAndEncodesEveryOtherByte) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._", "AZaz09-._"},
        {"a b", "a%20b"},
        {"~", "%7E"},
        {"\xc3\xa9", "%C3%A9"},
        {"\n", "%0A"},
        {"{\"kind\":\"region\"}", "%7B%22kind%22%3A%22region%22%7D"},
        {"a&b=c%", "a%26b%3Dc%25"},
        {"\xff", "%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

TEST(PreviewQueries, NameTheCaptureTheGifOrTheEditorInDecimal) {
    EXPECT_EQ(capture_query(12), "id=12");
    EXPECT_EQ(capture_query(12, CardView::Text), "id=12&view=text");
    // The largest 64-bit value, which would come out wrong if the id passed through a signed or
    // narrower type.
    EXPECT_EQ(editor_query(18446744073709551615u), "capture=18446744073709551615");
    EXPECT_EQ(gif_query(3), "gif=3");
}

}  // namespace
}  // namespace mirvane_lib::postprocess
