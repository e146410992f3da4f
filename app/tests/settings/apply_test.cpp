/*
 * Checks how new settings are compared with the old ones and then put into effect. FakeProgram
 * supplies the state, a settings file in a temporary folder and hooks that record their calls,
 * while its shell keeps a second list for windows and tray. The tests pin down the order of an
 * application: the startup entry in the registry first, then the file, then the settings in
 * memory, and after that the parts of the program that depend on them. A failure in either of the
 * first two steps ends the application there. The last tests let captures write their region
 * during an application, and check that memory and file still agree.
 */
#include "app/src/settings/apply.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "app/src/settings/changes.h"
#include "app/tests/settings/fake_program.h"

namespace mirvane_lib::settings {
namespace {

using mv_core::config::Config;
using test::FakeProgram;

// The expected values list the language flag, the hot key flag and the new history limit, in that
// order. Language and hot keys are compared as written, so "printscreen" for "PrintScreen" counts
// as a change, and so does "en" for "system" even where both lead to the same language.
TEST(SettingsChanges, ComparesLanguageHotKeysAndHistoryLimitOnly) {
    const Config old_settings = Config::defaults();  // "system", defaults, keep 500
    const struct {
        const char* name;
        // Edits a copy of the old settings, so each case differs from them in just the fields it
        // names.
        void (*change)(Config&);
        SettingsChanges expected;
    } cases[] = {
        {"identical", [](Config&) {}, {}},
        {"theme and taskbar",
         [](Config& c) { c.general.theme = "dark", c.general.show_in_taskbar = false; },
         {}},
        {"state",
         [](Config& c) {
             c.state.last_region = mv_core::Rect{1, 2, 3, 4};
         },
         {}},
        {"system to the code it resolves to",
         [](Config& c) { c.general.language = "en"; },
         {true, false, {}}},
        {"letter case of a hot key",
         [](Config& c) { c.hotkeys.region = "printscreen"; },
         {false, true, {}}},
        {"spacing of a hot key",
         [](Config& c) { c.hotkeys.gif = "Ctrl + Alt+Shift+PrintScreen"; },
         {false, true, {}}},
        {"hot key removed", [](Config& c) { c.hotkeys.text.reset(); }, {false, true, {}}},
        {"limit lowered", [](Config& c) { c.history.keep = 100; }, {false, false, 100u}},
        {"limit to unlimited", [](Config& c) { c.history.keep = 0; }, {}},
        {"history switched off", [](Config& c) { c.history.enabled = false; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config changed = old_settings;
        c.change(changed);
        EXPECT_EQ(changes_between(old_settings, changed), c.expected);
    }
    // A limit of 0 means unlimited. Going from 500 to 0 asks for no trimming, but going from 0 to
    // 500 does, although 500 is the larger number.
    Config unlimited = old_settings;
    unlimited.history.keep = 0;
    Config limited = unlimited;
    limited.history.keep = 500;
    EXPECT_EQ(changes_between(unlimited, limited).retention_limit,
              std::optional<std::uint32_t>(500));
    // A hot key set where none was.
    Config none = old_settings;
    none.hotkeys.steps.reset();
    EXPECT_TRUE(changes_between(none, old_settings).hotkeys);
}

// Even without a change the service, the main window, the tray and the pages are refreshed and the
// file is written. The missing entries count as much as the present ones: no retention call, no
// hot key registration and no pin labels.
TEST(ApplySettings, IdenticalSettingsRefreshEveryHolderButLocaleHotKeysAndHistory) {
    FakeProgram program;
    ASSERT_TRUE(program.apply(program.state.config_snapshot()));
    EXPECT_EQ(program.calls(), (std::vector<std::string>{"service settings", "build tray menu",
                                                         "emit config:changed null"}));
    // The shell keeps its own list, so the order between its calls and those above is not checked.
    EXPECT_EQ(program.shell.calls,
              (std::vector<std::string>{"taskbar-on main", "topmost-off main", "theme main",
                                        "tray-menu mv-tray", "tray-tooltip mv-tray Mirvane"}));
    EXPECT_EQ(program.file(), program.state.config);
}

// The sender works from a snapshot that may be out of date, so its state section is dropped and
// the program's own is kept, while the other sections are taken over.
TEST(ApplySettings, TheStateSectionStaysTheProgramsOwn) {
    FakeProgram program;
    program.state.config.state.last_region = mv_core::Rect{10, 20, 300, 200};
    program.state.config.state.onboarding.captured = true;
    Config sent = program.state.config_snapshot();
    sent.state.last_region = mv_core::Rect{0, 0, 5, 5};
    sent.state.onboarding.captured = false;
    sent.state.onboarding.dismissed = true;
    sent.state.first_run_done = true;
    sent.general.tray_click = "region";
    ASSERT_TRUE(program.apply(sent));
    // The same checks run on the settings in memory and on those read back from the file.
    for (const Config& held : {program.state.config, program.file()}) {
        EXPECT_EQ(held.general.tray_click, "region");
        EXPECT_EQ(held.state.last_region, (mv_core::Rect{10, 20, 300, 200}));
        EXPECT_TRUE(held.state.onboarding.captured);
        EXPECT_FALSE(held.state.onboarding.dismissed);
        EXPECT_FALSE(held.state.first_run_done);
    }
}

// The wanted value is compared with what the registry holds. In the second row the old setting is
// already true, yet the entry has to be written because it is not there.
TEST(ApplySettings, LaunchAtStartupFollowsTheRegistryNotTheOldSettings) {
    const struct {
        bool old_setting, registered, wanted;
        const char* expected;  // the registry call, or "" for none
    } cases[] = {
        {false, false, true, "autostart on"},
        // Already true, but the entry is missing (or names a moved program).
        {true, false, true, "autostart on"},
        {true, true, false, "autostart off"},
        // The entry names another executable: nothing is deleted.
        {false, false, false, ""},
        {true, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old_setting << c.registered << c.wanted);
        FakeProgram program;
        program.state.config.general.launch_at_startup = c.old_setting;
        program.registered = c.registered;
        Config sent = program.state.config_snapshot();
        sent.general.launch_at_startup = c.wanted;
        ASSERT_TRUE(program.apply(sent));
        // Exactly the rows with an expected call may touch the registry; for the others neither
        // "on" nor "off" may appear.
        EXPECT_EQ(program.called("autostart on") || program.called("autostart off"),
                  *c.expected != '\0');
        if (*c.expected) {
            EXPECT_TRUE(program.called(c.expected));
        }
        // Whether or not a call was needed, registry and settings agree with the wanted value at
        // the end.
        EXPECT_EQ(program.registered, c.wanted);
        EXPECT_EQ(program.state.config.general.launch_at_startup, c.wanted);
    }
}

// The registry comes first, so its failure stops the application before the file, the settings,
// the locale or the hot keys are reached. The single recorded call is the failed attempt itself.
TEST(ApplySettings, ARegistryFailureChangesNothing) {
    FakeProgram program;
    program.registry_fails = true;
    Config sent = program.state.config_snapshot();
    sent.general.launch_at_startup = true;
    sent.general.language = "de";
    sent.hotkeys.region = "F9";
    const auto applied = program.apply(sent);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), "RegSetKeyValueW failed (5)");
    EXPECT_EQ(program.calls(), std::vector<std::string>{"autostart on"});
    EXPECT_TRUE(program.shell.calls.empty());
    // The file did not exist before either, so its absence shows that no save was tried.
    EXPECT_FALSE(std::filesystem::exists(program.state.config_path));
    EXPECT_EQ(program.state.config, Config::defaults());
    EXPECT_EQ(program.state.locale.code(), "en");
}

// By the time the save fails the registry entry has already been switched on, and it is not taken
// back. Everything after the save is skipped, so the settings in memory and the hot keys stay as
// they were.
TEST(ApplySettings, AFileFailureKeepsTheOldSettingsButTheRegistrySwitch) {
    FakeProgram program;
    // The settings folder is a file, so config.json cannot be written.
    mv_core::test::write_bytes(program.temp / "blocked", "x");
    program.state.config_path = program.temp / "blocked" / "config.json";
    Config sent = program.state.config_snapshot();
    sent.general.launch_at_startup = true;
    sent.hotkeys.region = "F9";
    const auto applied = program.apply(sent);
    ASSERT_FALSE(applied);
    // Only the start of the message is compared, as the rest depends on the system's own error
    // text.
    EXPECT_EQ(applied.error().rfind("io error: ", 0), 0u) << applied.error();
    EXPECT_TRUE(program.registered);
    EXPECT_EQ(program.state.config, Config::defaults());
    EXPECT_FALSE(program.called("register hotkeys"));
    EXPECT_TRUE(program.shell.calls.empty());
}

// The locale starts as "en" in each row, so every expected code is a visible change. The last row
// goes from "system" to the code it would resolve to, and the texts are still reloaded because the
// setting itself changed.
TEST(ApplySettings, ANewLanguageReloadsTheLocaleThePinLabelsAndTheTrayTexts) {
    const struct {
        const char* from;
        const char* to;
        const char* code;  // the user's interface language is German
    } cases[] = {{"system", "fr", "fr"}, {"en", "system", "de"}, {"system", "de", "de"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        FakeProgram program;
        program.state.config.general.language = c.from;
        Config sent = program.state.config_snapshot();
        sent.general.language = c.to;
        ASSERT_TRUE(program.apply(sent));
        EXPECT_EQ(program.state.locale.code(), c.code);
        // Read after the application, so this is the label in the new language, which the pin
        // windows must have been given.
        const std::string close = program.state.t("pin.close");
        EXPECT_TRUE(program.called("pin labels " + close));
        const auto& tray = program.shell.trays.at(std::string(tray::kTrayId));
        EXPECT_EQ(tray.tooltip, program.state.t("tray.tooltip"));
        ASSERT_FALSE(tray.menu.entries().empty());
        // Compares only the beginning of the first entry, which leaves room for further text after
        // the label.
        EXPECT_EQ(tray.menu.entries().front().text.rfind(program.state.t("tray.region"), 0), 0u);
    }
}

// The lowered limit brings the history call into the list too, so this shows the full order:
// retention, service, hot keys, tray, and the pages last, when the new settings are already in
// effect.
TEST(ApplySettings, ChangedHotKeysAreRegisteredOnceBeforeTheWindowAndTray) {
    FakeProgram program;
    Config sent = program.state.config_snapshot();
    sent.hotkeys.region = "Ctrl+F9";
    sent.history.keep = 100;
    ASSERT_TRUE(program.apply(sent));
    EXPECT_EQ(program.calls(),
              (std::vector<std::string>{"retention 100", "service settings", "register hotkeys",
                                        "build tray menu", "emit config:changed null"}));
}

// An unknown theme name such as "sepia" falls back to System and is not an error. The taskbar and
// topmost settings are checked on the main window alone; the editor is checked for its theme.
TEST(ApplySettings, TheOpenMainWindowTakesTaskbarTopmostAndThemeAndTheOpenEditorTheTheme) {
    const struct {
        const char* theme;
        shell::Theme expected;
    } cases[] = {{"dark", shell::Theme::Dark},
                 {"light", shell::Theme::Light},
                 {"system", shell::Theme::System},
                 {"sepia", shell::Theme::System}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        FakeProgram program;
        program.shell.frames["main"].options.theme = shell::Theme::Light;
        // The subscript creates the entry, which stands for an open editor; the main window is
        // there from the start. Light as the starting value makes a missed change to Dark or
        // System show up.
        program.shell.frames["editor"].options.theme = shell::Theme::Light;
        Config sent = program.state.config_snapshot();
        sent.general.theme = c.theme;
        sent.general.show_in_taskbar = false;
        sent.general.always_on_top = true;
        ASSERT_TRUE(program.apply(sent));
        const auto& options = program.shell.frames.at("main").options;
        EXPECT_EQ(options.theme, c.expected);
        EXPECT_EQ(program.shell.frames.at("editor").options.theme, c.expected);
        EXPECT_FALSE(options.taskbar_button);
        EXPECT_TRUE(options.always_on_top);
    }
}

TEST(ApplySettings, WithTheMainWindowClosedNoWindowIsTouchedOrMade) {
    FakeProgram program;
    // Without any frame the window steps must be skipped, not answered by making a window. The
    // tray is still updated.
    program.shell.frames.clear();
    Config sent = program.state.config_snapshot();
    sent.general.always_on_top = true;
    ASSERT_TRUE(program.apply(sent));
    EXPECT_TRUE(program.shell.frames.empty());
    EXPECT_EQ(program.shell.calls,
              (std::vector<std::string>{"tray-menu mv-tray", "tray-tooltip mv-tray Mirvane"}));
}

// The failed menu does not fail the application: it still reports success and goes on to the
// tooltip, and the shell is never handed a menu.
TEST(ApplySettings, ATrayMenuThatCannotBeBuiltKeepsTheOldOneAndTheTooltipIsStillSet) {
    FakeProgram program;
    ApplyHooks hooks = program.hooks();
    hooks.build_tray_menu = []() -> mv_core::Result<shell::TrayMenu> {
        return mv_core::Error::other("CreatePopupMenu failed (8)");
    };
    ASSERT_TRUE(apply_settings(program.state, program.state.config_snapshot(), hooks));
    EXPECT_EQ(program.shell.calls.back(), "tray-tooltip mv-tray Mirvane");
    EXPECT_EQ(
        std::count(program.shell.calls.begin(), program.shell.calls.end(), "tray-menu mv-tray"), 0);
}

// A capture writes its region the way the pipeline does: under the write
// lock, saving before it lets go.
void write_last_region(state::AppState& state, int i) {
    std::unique_lock lock(state.config_lock);
    // The index makes each region recognizable: 7 gives {7, 7, 17, 17}, the value the next test
    // looks for.
    state.config.state.last_region = mv_core::Rect{i, i, i + 10, i + 10};
    (void)Config::save(state.config_path, state.config);
}

TEST(ApplySettings, ACaptureRegionWrittenWhileApplyingSurvivesInMemoryAndOnDisk) {
    FakeProgram program;
    ApplyHooks hooks = program.hooks();
    // The capture lands after the application looked at the old settings
    // and before it swaps them.
    hooks.autostart_enabled = [&program] {
        write_last_region(program.state, 7);
        return false;
    };
    // The snapshot is taken before the capture lands, so it carries the older region; the merge
    // has to use the region present at the moment of the swap.
    Config sent = program.state.config_snapshot();
    sent.output.file_pattern = "shot_{n}";
    ASSERT_TRUE(apply_settings(program.state, sent, hooks));
    for (const Config& held : {program.state.config, program.file()}) {
        EXPECT_EQ(held.state.last_region, (mv_core::Rect{7, 7, 17, 17}));
        EXPECT_EQ(held.output.file_pattern, "shot_{n}");
    }
}

// A hundred applications and a hundred captures run against each other. Afterwards the memory must
// hold the last region written and both fields of one single application, and the file must match
// the memory.
TEST(ApplySettings, ConcurrentApplicationsAndCapturesNeverLeaveAMix) {
    FakeProgram program;
    ApplyHooks hooks = program.hooks();
    hooks.shell = nullptr;  // the recording shell is not for many threads
    // The order of the swaps: the record follows under the apply lock.
    std::string last_swapped;
    // A plain string is enough here because the applications run one at a time. The last one to
    // pass leaves its pattern behind, which is compared with the final settings.
    hooks.replace_service_settings = [&](mv_core::capture_service::ServiceSettings) {
        last_swapped = program.state.config_snapshot().output.file_pattern;
    };
    // Taken once on this thread first, as the setup sequence does: under
    // MinGW a shared mutex that many threads take for the first time at
    // once can let two writers in.
    (void)program.state.config_snapshot();
    constexpr int kEach = 100;
    // Set while config_lock is held, so it always names the capture that wrote the region last.
    std::atomic<int> latest_region{-1};
    // Holds all threads back until the last one exists, so that they overlap instead of finishing
    // one by one.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kEach; ++i) {
        // The index is captured by value because the loop variable moves on. The rest is captured
        // by reference, which works because all threads are joined before those objects go away.
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            Config sent = Config::defaults();
            // Two fields that must always come from the same application.
            sent.output.file_pattern = "shot_" + std::to_string(i);
            sent.privacy.excluded_apps = {"app" + std::to_string(i) + ".exe"};
            // A region that no capture writes; if it appeared in the result, the sender's state
            // section would have been taken over.
            sent.state.last_region = mv_core::Rect{-1, -1, 1, 1};
            EXPECT_TRUE(apply_settings(program.state, sent, hooks));
        });
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            // Region, record and file are written under one lock. Saving after letting go could
            // put an older version over a newer file.
            std::unique_lock lock(program.state.config_lock);
            program.state.config.state.last_region = mv_core::Rect{i, i, i + 10, i + 10};
            latest_region = i;
            (void)Config::save(program.state.config_path, program.state.config);
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();

    // All threads are joined by now, so memory and file are at rest and can be compared directly.
    const Config held = program.state.config_snapshot();
    EXPECT_EQ(program.file(), held);
    const int last = latest_region;
    EXPECT_EQ(held.state.last_region, (mv_core::Rect{last, last, last + 10, last + 10}));
    EXPECT_EQ(held.output.file_pattern, last_swapped);
    // Drops the five characters of "shot_": "shot_42" leaves "42", and the excluded program must
    // then be "app42.exe". Another number there would mean that two applications were mixed.
    const std::string suffix = held.output.file_pattern.substr(5);
    ASSERT_EQ(held.privacy.excluded_apps.size(), 1u);
    EXPECT_EQ(held.privacy.excluded_apps[0], "app" + suffix + ".exe");

    // One more application after the storm is what the file holds.
    Config last_sent = held;
    last_sent.output.file_pattern = "final";
    ASSERT_TRUE(apply_settings(program.state, last_sent, hooks));
    EXPECT_EQ(program.file().output.file_pattern, "final");
    // The region of the last capture must also survive this application, since the state section
    // is not taken from the sender.
    EXPECT_EQ(program.file().state.last_region, held.state.last_region);
}

}  // namespace
}  // namespace mirvane_lib::settings
