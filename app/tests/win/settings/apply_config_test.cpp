// The settings commands on a running program: the real capture service and
// its global hot keys, the real tray icon and its menu.
#include "app/src/win/settings/apply_config.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/src/app/state_services.h"
#include "app/src/settings/commands.h"
#include "app/src/win/app/app.h"
#include "app/src/win/app/shutdown.h"
#include "app/src/win/hotkeys/registration.h"
#include "app/src/win/tray/tray.h"
#include "app/tests/commands/run_command.h"
#include "app/tests/shell/recording_shell.h"
#include "app/tests/win/app_loop.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/tests/temp_dir.h"
#include "mv-media/src/win/gif_recording.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::settings {
namespace {

namespace sh = mirvane_lib::shell;
using namespace std::chrono_literals;
using mv_core::capture_service::ServiceEvent;

using test::eventually;

// The program with its state over a temporary settings file, a capture
// service whose finished captures are counted, and the tray icon.
class SettingsProgram {
public:
    // The state is filled in completely before it is handed to the program. The exit handler keeps
    // this object's address, so the object must outlive the run.
    SettingsProgram() {
        test::give_shell(app_, "mirvane-settings-test", view_);
        auto state = std::make_unique<mirvane_lib::state::AppState>();
        state->config_path = temp_ / "config.json";
        state->library_dir = temp_ / "library";
        state->locale = mv_core::locale::Locale::load("en");
        state->config.general.language = "en";
        // One hot key of the test's own, clear of the program's and other tests'.
        state->config.hotkeys = {{}, {}, "Ctrl+Shift+F7", {}, {}, {}, {}, {}, {}};
        app_->set_state(std::move(state));
        app_->shell().set_exit_handler(
            [this](std::optional<int> code) { return app::on_run_event(app_, code); });
    }

    app::AppHandle& app() { return app_; }

    std::optional<int> run(std::function<void()> drive) {
        const auto start = [this]() -> mv_core::Status<> {
            // The service goes into the state before the hot keys are registered and the tray icon
            // is made, so both find it there. If the service does not start, its error ends the
            // set-up and neither is tried.
            auto service = mv_core::win::capture_service::start(
                app_->state().service_settings(), mv_media::win::gif_recording::record_gif,
                [this](ServiceEvent event) {
                    // Other kinds of event are ignored. The counter is atomic because this
                    // callback and the polling in captures_on may be on different threads.
                    if (std::holds_alternative<ServiceEvent::Captured>(event.value)) ++captures_;
                });
            if (!service) return std::move(service).error();
            app_->state().service = std::make_unique<mv_core::win::capture_service::ServiceHandle>(
                std::move(service).value());
            (void)win::hotkeys::register_hotkeys(app_);
            return win::tray::create_tray_icon(app_);
        };
        return test::run_driven(app_, start, std::move(drive));
    }

    // A command as the pages send it, on the calling thread.
    sh::host::CommandAnswer command(const std::string& name, std::string_view args) {
        // The services and their hooks are built anew from the state for each call. A name that no
        // command handles comes back as the text "unhandled", which the caller can check like any
        // other answer.
        mirvane_lib::commands::Services services = mirvane_lib::app::state_services(app_->state());
        mirvane_lib::settings::add_settings_commands(services, settings_command_hooks(app_));
        sh::host::CommandCall call;
        call.name = name;
        call.label = "main";
        call.args = mv_core::json::Tree::parse(args);
        auto answer = mirvane_lib::commands::test::run_command(services, call);
        if (!answer) return std::string("unhandled");
        return std::move(*answer);
    }

    // Whether pressing `keys` makes the service capture within `limit`.
    bool captures_on(const std::string& keys, std::chrono::milliseconds limit) {
        // The count is read before the key is pressed, so earlier captures do not satisfy the
        // wait: with 3 captures so far, only a fourth makes this true. A key press that fails also
        // gives false.
        const int before = captures_;
        if (!test_support::win::press_key(keys)) return false;
        return eventually([&] { return captures_ > before; }, limit);
    }

private:
    // The folder and the view are declared before the program's handle and so are destroyed after
    // it.
    mv_core::test::TempDir temp_;
    sh::test::RecordingView view_;
    app::AppHandle app_ = std::make_shared<app::App>();
    std::atomic<int> captures_{0};
};

// Opens the tray menu with a right click on the icon and reads its first
// entry's text; the menu is closed again.
std::string first_tray_entry() {
    // Each step that fails returns its own words instead of an entry, so a failed comparison in a
    // test shows how far the click got.
    const HWND tray = FindWindowW(L"MirvaneTray", nullptr);
    if (!tray) return "no tray window";
    NOTIFYICONIDENTIFIER id{};
    id.cbSize = sizeof id;
    id.hWnd = tray;
    // The system finds an icon by its window and number together, so this must be the number under
    // which the tray icon was added.
    id.uID = 1;
    RECT rect{};
    POINT at{};
    if (SUCCEEDED(Shell_NotifyIconGetRect(&id, &rect))) {
        at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    } else {
        // Without the icon's rectangle, the click goes 10 pixels in from the taskbar's right end,
        // at half its height: a bar from (0, 1040) to (1920, 1080) gives (1910, 1060).
        const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
        if (!taskbar || !GetWindowRect(taskbar, &rect)) return "no taskbar";
        at = {rect.right - 10, (rect.top + rect.bottom) / 2};
    }
    if (!test_support::win::move_mouse(at.x, at.y) || !test_support::win::xdotool("click 3")) {
        return "no click";
    }
    HWND popup = nullptr;
    eventually(
        [&] {
            // This is the system's window class for popup menus. The menu opens some time after
            // the click, so it is looked for until it is visible.
            popup = FindWindowW(L"#32768", nullptr);
            return popup && IsWindowVisible(popup);
        },
        5s);
    if (!popup) return "no menu";
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    wchar_t text[256] = {};
    // Position 0 is the first entry, whatever its command number. Without a menu handle the length
    // is 0 and the result is an empty text. The text is copied out before the click below closes
    // the menu.
    const int length = menu ? GetMenuStringW(menu, 0, text, 256, MF_BYPOSITION) : 0;
    // Keys do not reach the tray menu under Wine's desktop: a click
    // elsewhere closes it unchosen.
    test_support::win::move_mouse(400, 5);
    test_support::win::xdotool("click 1");
    // Waiting for the menu to go keeps a later call from finding this one and reading its old
    // text.
    eventually([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }, 5s);
    return mv_core::win::to_utf8(std::wstring_view(text, static_cast<std::size_t>(length)));
}

TEST(SettingsCommandsOnTheProgram, SavedHotKeysAreRegisteredAgainAndANewLanguageRenamesTheTray) {
    SettingsProgram program;
    auto& app = program.app();
    // Each flag starts as the opposite of what is expected, so a drive that never ran fails the
    // test.
    bool old_fired_before = false, old_fired_after = true, new_fired = false;
    std::string english_entry, german_entry, german_region, error;
    const auto code = program.run([&] {
        // Proves that the key works at first; otherwise its silence after the save would mean
        // nothing.
        old_fired_before = program.captures_on("ctrl+shift+F7", 10s);
        english_entry = first_tray_entry();

        const auto saved = program.command(
            "save_config",
            R"({"config": {"general": {"language": "de"},)"
            R"( "hotkeys": {"region": null, "activeWindow": null, "fullscreen": "Ctrl+Shift+F8",)"
            R"( "allMonitors": null, "lastRegion": null, "scrolling": null, "text": null,)"
            R"( "steps": null, "gif": null}}})");
        if (!saved) error = saved.error();
        // A key that must stay silent uses up its whole limit, so that limit is short. The 10
        // seconds for a working key are only a ceiling, as the wait ends at the first capture.
        old_fired_after = program.captures_on("ctrl+shift+F7", 1500ms);
        new_fired = program.captures_on("ctrl+shift+F8", 10s);
        german_region = app->state().t("tray.region");
        german_entry = first_tray_entry();
    });
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(old_fired_before);
    EXPECT_FALSE(old_fired_after);
    EXPECT_TRUE(new_fired);
    EXPECT_EQ(english_entry, "Capture region");
    // Without this check, a language that had not changed would pass the next one too, since the
    // tray is compared with the program's own text.
    EXPECT_NE(german_region, "Capture region");
    EXPECT_EQ(german_entry.rfind(german_region, 0), 0u) << german_entry;
}

TEST(SettingsCommandsOnTheProgram, SuspendedHotKeysDoNotFireAndComeBackWithTheirStates) {
    SettingsProgram program;
    auto& app = program.app();
    bool fired_while_suspended = true, fired_after = false;
    std::vector<mv_core::capture_service::HotkeyReport> kept_while_suspended;
    // The suspension is asked for twice and lifted once: a repeat must neither need a second lift
    // nor replace the kept statuses with those of the suspended keys.
    const auto code = program.run([&] {
        (void)program.command("suspend_hotkeys", R"({"suspend": true})");
        (void)program.command("suspend_hotkeys", R"({"suspend": true})");
        {
            // The lock is held just for the copy and released before the key is pressed.
            std::lock_guard lock(app->state().hotkey_status_lock);
            kept_while_suspended = app->state().hotkey_status;
        }
        fired_while_suspended = program.captures_on("ctrl+shift+F7", 1500ms);
        (void)program.command("suspend_hotkeys", R"({"suspend": false})");
        fired_after = program.captures_on("ctrl+shift+F7", 10s);
    });
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_FALSE(fired_while_suspended);
    EXPECT_TRUE(fired_after);
    // The statuses still read as before the suspension.
    ASSERT_EQ(kept_while_suspended.size(), 9u);
    // Index 2 is the third slot, the only one the constructor gives a key.
    EXPECT_EQ(kept_while_suspended[2].status, mv_core::hotkey::HotkeyStatus::registered());
}

}  // namespace
}  // namespace mirvane_lib::win::settings
