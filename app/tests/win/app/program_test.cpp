// Mirvane.exe itself, started as a user starts it: its log, its settings
// file, its hot keys, its tray icon and menu, a second start and the exit.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/win/app/program_fixture.h"

namespace {

using namespace mirvane_lib::win::app::test;

TEST_F(ProgramTest, StartsIntoTheTrayAndAnswersItsHotKeysASecondStartAndExit) {
    // Another program holds Ctrl+PrintScreen, the full-screen hot key.
    ASSERT_TRUE(RegisterHotKey(nullptr, 77, MOD_CONTROL | MOD_NOREPEAT, VK_SNAPSHOT));
    Program program(L"--tray");
    ASSERT_TRUE(program.started());

    EXPECT_TRUE(log_has("INFO  [mirvane_lib::app] Mirvane 0.1.0 starting (os "));
    EXPECT_TRUE(log_has("Registered", 8)) << read_file(log_file());
    EXPECT_TRUE(log_has("hotkey Fullscreen: InUse")) << read_file(log_file());
    EXPECT_TRUE(eventually([&] { return window_of(program.pid(), L"MirvaneTray", false); }));
    EXPECT_TRUE(eventually([] {
        return read_file(data_dir() / "config.json").find("\"firstRunDone\": true") !=
               std::string::npos;
    }));
    // "--tray" shows no window.
    EXPECT_FALSE(program.window(L"MirvaneFrame"));
    UnregisterHotKey(nullptr, 77);

    // Print Screen is the region hot key.
    ASSERT_TRUE(test_support::win::press_key("Print"));
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // A second start hands its capture over to the first and ends.
    Program second(L"--capture=region");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exit_code(20s), 0u);
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // The tray menu's region entry opens the overlay too.
    ASSERT_TRUE(choose(kRegionEntry));
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    EXPECT_TRUE(cancel_overlay(program));

    // After the taskbar comes back, the icon is there again.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Sleep(500);
    const HWND menu = open_menu();
    ASSERT_TRUE(menu);
    // A click elsewhere closes the menu unchosen.
    ASSERT_TRUE(test_support::win::move_mouse(400, 5) && test_support::win::xdotool("click 1"));
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(menu); }, 5s));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
    EXPECT_TRUE(log_has("INFO  [mirvane_lib::app] exit"));
}
TEST_F(ProgramTest, ClosingTheMainWindowKeepsItInTheTrayAndTheStartupItemSwitchesTheRunValue) {
    Program program(L"");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    PostMessageW(program.window(L"MirvaneFrame"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(eventually([&] { return !program.window(L"MirvaneFrame"); }));
    // The hot keys are registered again once the window is gone; the
    // program stays.
    EXPECT_TRUE(log_has("hotkey Gif: Registered", 2));
    Sleep(500);
    EXPECT_TRUE(program.running());

    ASSERT_TRUE(choose(kStartupEntry));
    EXPECT_TRUE(eventually([] { return run_value().has_value(); }, 5s));
    const auto value = run_value();
    ASSERT_TRUE(value);
    EXPECT_NE(value->find(L"Mirvane.exe\" --tray"), std::wstring::npos);
    EXPECT_TRUE(eventually([] {
        return read_file(data_dir() / "config.json").find("\"launchAtStartup\": true") !=
               std::string::npos;
    }));
    Sleep(300);
    ASSERT_TRUE(choose(kStartupEntry));
    EXPECT_TRUE(eventually([] { return !run_value().has_value(); }, 5s));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
}
TEST_F(ProgramTest, WithCloseToTrayOffClosingTheMainWindowQuits) {
    write_config(R"({"general": {"closeToTray": false}})");
    Program program(L"--settings");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    PostMessageW(program.window(L"MirvaneFrame"), WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exit_code(15s), std::optional<DWORD>(0));
    const std::string log = read_file(log_file());
    EXPECT_NE(log.find("INFO  [mirvane_lib::app] exit"), std::string::npos);
    // Quitting came first, so the destroyed window registered nothing again.
    EXPECT_EQ(count_of(log, "hotkey Gif: "), 1u) << log;
}
TEST_F(ProgramTest, QuitDuringACountdownEndsWithinTheBound) {
    // A ten-second countdown before the capture.
    write_config(R"({"capture": {"delaySeconds": 10}, "state": {"firstRunDone": true}})");
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    ASSERT_TRUE(choose(kDelayEntry));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneCountdown"); }, 5s));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(choose(kExitEntry));
    // It ends before the countdown would have: quitting does not wait for
    // it (the stop wait's own bound is shorter, but a loaded machine adds
    // the menu's and the desktop's time to it).
    const auto code = program.exit_code(10s);
    EXPECT_EQ(code, std::optional<DWORD>(0));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    // The settings file the user wrote is left as it was.
    EXPECT_NE(read_file(data_dir() / "config.json").find("\"delaySeconds\": 10"),
              std::string::npos);
}
TEST_F(ProgramTest, CommandLineWithoutTrayShowsTheMainWindowAndSecondStartWithTrayToo) {
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    EXPECT_FALSE(program.window(L"MirvaneFrame"));
    Program second(L"--tray");
    EXPECT_EQ(second.exit_code(20s), 0u);
    // A second start with "--tray" alone still shows the main window.
    EXPECT_TRUE(eventually([&] { return program.window(L"MirvaneFrame"); }));
    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
}

}  // namespace
