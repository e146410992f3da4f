// Capture requests, the service-event threads and hot-key registration
// against the real capture service, inside one application.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/src/win/app/app.h"
#include "app/src/win/app/capture_requests.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/app/service_events.h"
#include "app/src/win/app/shutdown.h"
#include "app/src/win/hotkeys/registration.h"
#include "app/tests/shell/recording_shell.h"
#include "app/tests/win/app_loop.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-media/src/win/gif_recording.h"

namespace mirvane_lib::win::app {
namespace {

namespace sh = mirvane_lib::shell;
using namespace std::chrono_literals;
using Variant = mv_core::capture_service::CaptureMode::Variant;

using test::eventually;

// An application with a state, a running capture service and a recording
// page view; `drive` runs on a thread of its own while the loop runs, and
// quits at the end.
class RunningApp {
public:
    RunningApp() {
        test::give_shell(app_, "mirvane-app-test", view_);
        auto state = std::make_unique<mirvane_lib::state::AppState>();
        state->locale = mv_core::locale::Locale::load("en");
        // No hot keys of its own: the test's registrations must not clash
        // with the program's or other tests'.
        state->config.hotkeys = {{}, {}, {}, {}, {}, {}, {}, {}, {}};
        // Each capture runs the whole after-capture pipeline: its files go
        // to a folder of the test's own, and it opens no card that would
        // outlive the recording view.
        folder_ = std::filesystem::temp_directory_path() /
                  ("mv-capture-request-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        state->config_path = folder_ / "settings.json";
        state->library_dir = folder_ / "library";
        state->default_save_dir = folder_ / "shots";
        state->config.capture.show_preview = false;
        state->config.history.enabled = false;
        app_->set_state(std::move(state));
        app_->set_service_events(std::make_unique<ServiceEvents>(app_));
        app_->shell().set_exit_handler(
            [this](std::optional<int> code) { return on_run_event(app_, code); });
    }

    ~RunningApp() {
        // A capture's event thread holds the app until its pipeline ends;
        // the app must not outlive the view its shell shows pages in.
        eventually([this] { return app_.use_count() == 1; }, 20s);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    AppHandle& app() { return app_; }

    // True once a capture has come through the pipeline as far as the
    // settings file.
    bool capture_settled() const { return std::filesystem::exists(folder_ / "settings.json"); }

    // Starts the service and runs the loop until `drive` returns and quits.
    std::optional<int> run(std::function<void()> drive) {
        const auto start = [this]() -> mv_core::Status<> {
            auto service = mv_core::win::capture_service::start(
                app_->state().service_settings(), mv_media::win::gif_recording::record_gif,
                [app = app_](mv_core::capture_service::ServiceEvent e) {
                    on_service_event(app, std::move(e));
                });
            if (!service) return std::move(service).error();
            app_->state().service = std::make_unique<mv_core::win::capture_service::ServiceHandle>(
                std::move(service).value());
            return {};
        };
        return test::run_driven(app_, start, std::move(drive));
    }

    template <typename T>
    T on_main(std::function<T()> fn) {
        auto answer = app_->shell().call_on_main<T>(
            [fn = std::move(fn)]() -> mv_core::Result<T> { return fn(); }, 10s);
        return answer ? *answer : T{};
    }

    bool main_visible() {
        return on_main<bool>([this] {
            auto visible = app_->shell().is_visible("main");
            return visible && *visible;
        });
    }

private:
    std::filesystem::path folder_;
    sh::test::RecordingView view_;
    AppHandle app_ = std::make_shared<App>();
};

TEST(CaptureRequest, HidesTheShownMainWindowAndShowsItAgainAfterTheCapture) {
    RunningApp running;
    auto& app = running.app();
    bool hidden_at_once = false, shown_again = false, restore_cleared = false;
    const auto code = running.run([&] {
        running.on_main<bool>([&] {
            show_main_window(app);
            return true;
        });
        if (!running.main_visible()) return;
        // A full-screen capture needs no input: it is grabbed and reported.
        running.on_main<bool>([&] {
            start_capture(app, mv_core::capture_service::CaptureMode(Variant::Fullscreen),
                          HideMain::Yes);
            return true;
        });
        hidden_at_once = !running.main_visible() && app->state().restore_main.load();
        shown_again = eventually([&] { return running.main_visible(); }, 15s);
        restore_cleared = !app->state().restore_main.load();
    });
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_TRUE(hidden_at_once);
    EXPECT_TRUE(shown_again);
    EXPECT_TRUE(restore_cleared);
}

TEST(CaptureRequest, ATrayCaptureOrAHiddenWindowLeavesTheWindowAlone) {
    RunningApp running;
    auto& app = running.app();
    bool still_shown = false, flag_untouched = false;
    const auto code = running.run([&] {
        running.on_main<bool>([&] {
            show_main_window(app);
            start_capture(app, mv_core::capture_service::CaptureMode(Variant::Fullscreen),
                          HideMain::No);
            return true;
        });
        std::this_thread::sleep_for(300ms);
        still_shown = running.main_visible();
        flag_untouched = !app->state().restore_main.load();
        eventually([&] { return running.capture_settled(); }, 15s);
    });
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_TRUE(still_shown);
    EXPECT_TRUE(flag_untouched);
}

TEST(HotkeyRegistration, AnAnswerAfterTheWaitStillUpdatesTheStates) {
    RunningApp running;
    auto& app = running.app();
    std::vector<mv_core::capture_service::HotkeyReport> in_time;
    bool empty_after_wait = false, late_kept = false;
    const auto code = running.run([&] {
        // A countdown keeps the service busy past the 5-second wait; the
        // full-screen capture after it needs no input.
        running.on_main<bool>([&] {
            start_delayed_capture(app, mv_core::capture_service::CaptureMode(Variant::Fullscreen),
                                  7);
            return true;
        });
        std::this_thread::sleep_for(500ms);
        in_time = win::hotkeys::register_hotkeys(app);
        {
            std::lock_guard lock(app->state().hotkey_status_lock);
            empty_after_wait = app->state().hotkey_status.empty();
        }
        late_kept = eventually(
            [&] {
                std::lock_guard lock(app->state().hotkey_status_lock);
                return app->state().hotkey_status.size() == 9;
            },
            15s);
    });
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_TRUE(in_time.empty());
    EXPECT_TRUE(empty_after_wait);
    EXPECT_TRUE(late_kept);
}

TEST(Quit, FinishesTheBackgroundWorkBeforeTheExit) {
    RunningApp running;
    auto& app = running.app();
    std::atomic<bool> ended{false};
    const auto code = running.run([&] {
        app->background().run([&] {
            std::this_thread::sleep_for(500ms);
            ended = true;
        });
    });
    EXPECT_EQ(code, std::optional<int>(0));
    // Finished by the exit, not left running past it.
    EXPECT_TRUE(ended.load());
}

}  // namespace
}  // namespace mirvane_lib::win::app
