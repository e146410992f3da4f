/*
 * Lets settings be applied for real while the effects on the system are only written down. `apply`
 * hands the state and a fresh set of hooks to the code under test; the hooks append lines to one
 * list under a mutex, and the autostart pair also reads and flips a flag that stands for the
 * registry. Tests set the public fields first, apply, then look at the calls, the state or the
 * file.
 */
#pragma once

// A program for the settings tests: a real AppState over a temporary
// settings file, a recording shell with a main window and a tray icon, and
// hooks that write down what an application of settings asked for.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/page_windows/window_options.h"
#include "app/src/settings/apply.h"
#include "app/src/state/app_state.h"
#include "app/src/tray/menu.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::settings::test {

class FakeProgram {
public:
    FakeProgram() {
        state.config_path = temp / "config.json";
        state.library_dir = temp / "library";
        state.locale = mv_core::locale::Locale::load("en");
        shell.frames[page_windows::kMainLabel] = {};
        shell.trays[std::string(tray::kTrayId)] = {};
    }

    // The hooks over this program's fakes.
    ApplyHooks hooks() {
        // The hooks capture `this`, so they must not outlive the program. The mutex member rules
        // out copying and moving it, which keeps that pointer right.
        ApplyHooks hooks;
        hooks.autostart_enabled = [this] {
            std::lock_guard lock(mutex_);
            return registered;
        };
        // The call is recorded before the failure check, so a failed switch still appears in the
        // list while `registered` keeps its old value.
        hooks.set_autostart = [this](bool enable) -> mv_core::Status<> {
            std::lock_guard lock(mutex_);
            calls_.push_back(enable ? "autostart on" : "autostart off");
            if (registry_fails) {
                return mv_core::Error::other(enable ? "RegSetKeyValueW failed (5)"
                                                    : "RegDeleteKeyValueW failed (5)");
            }
            registered = enable;
            return {};
        };
        hooks.ui_language = [] { return std::uint16_t{0x0407}; };  // German
        // Puts the label's text in the entry, so a test can see which language was in force at the
        // time of the call.
        hooks.refresh_pin_labels = [this] { record("pin labels " + state.pin_texts().close); };
        hooks.start_retention = [this](std::uint32_t keep) {
            record("retention " + std::to_string(keep));
        };
        hooks.replace_service_settings = [this](mv_core::capture_service::ServiceSettings) {
            record("service settings");
        };
        hooks.register_hotkeys = [this] { record("register hotkeys"); };
        hooks.shell = &shell;
        hooks.build_tray_menu = [this]() -> mv_core::Result<shell::TrayMenu> {
            record("build tray menu");
            return shell::TrayMenu::build(tray::menu_entries(state, false));
        };
        hooks.emit = [this](std::string_view event, const mv_core::json::OrderedTree& payload) {
            record("emit " + std::string(event) + " " + payload.dump());
        };
        return hooks;
    }

    mv_core::Status<std::string> apply(mv_core::config::Config settings) {
        return apply_settings(state, std::move(settings), hooks());
    }

    // The hooks' calls, then the shell's, each in order.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Matches a whole entry, not a part: for entries with details, such as `retention 500`, the
    // detail has to be given too.
    bool called(const std::string& call) {
        const auto all = calls();
        return std::find(all.begin(), all.end(), call) != all.end();
    }
    // Clears the records of the hooks and of the shell; the state, the file and the autostart flag
    // stay as they are.
    void forget_calls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
        shell.calls.clear();
    }

    // Text that does not parse gives the defaults, so proof of a write needs expected settings
    // that differ from them.
    mv_core::config::Config file() const {
        auto read =
            mv_core::config::Config::deserialize(mv_core::test::read_bytes(state.config_path));
        return read ? std::move(read).value() : mv_core::config::Config::defaults();
    }

    // Declared first, so the directory is removed only after the state and the shell are
    // destroyed.
    mv_core::test::TempDir temp;
    state::AppState state;
    shell::test::RecordingShell shell;
    bool registered = false;
    // Affects only switching autostart; asking whether it is on still works.
    bool registry_fails = false;

private:
    // Must not be called with `mutex_` held, since a `std::mutex` cannot be locked twice by one
    // thread. That is why the autostart switch, which already holds it, appends directly.
    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace mirvane_lib::settings::test
