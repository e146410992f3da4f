/*
 * Drives a tray icon with real mouse input and checks what reaches the handlers. The application's
 * run call occupies the main thread, so a driver thread moves the pointer, clicks and picks menu
 * entries. The handlers turn an event or menu choice into a short text in Seen, and the driver
 * polls for the text it expects, which makes those strings the contract between the two threads.
 * The driver ends the run with app.exit, and after the join the test reports the steps by name.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "app/src/win/shell/application.h"
#include "app/tests/shell/recording_shell.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;

// Where the notification area shows its only icon: the system's answer,
// else the right end of Wine's taskbar, where the first icon sits.
std::optional<POINT> icon_point(HWND window, UINT number) {
    NOTIFYICONIDENTIFIER id{};
    id.cbSize = sizeof id;
    id.hWnd = window;
    id.uID = number;
    RECT rect{};
    if (SUCCEEDED(Shell_NotifyIconGetRect(&id, &rect))) {
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar || !GetWindowRect(taskbar, &rect)) return std::nullopt;
    // With a taskbar from y 740 to 768 and a right edge at 1024, this gives the point (1014, 754).
    return POINT{rect.right - 10, (rect.top + rect.bottom) / 2};
}

// What reached the handlers, from the main thread, read by the driver.
class Seen {
public:
    void add(std::string what) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(what));
    }
    // Searches everything recorded so far and removes nothing, so a text that already came once
    // satisfies a later wait at once.
    bool wait_for(const std::string& what, int ms = 5000) {
        const ULONGLONG end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            {
                // Held only for the search: were it kept through the sleep, add would stall the
                // main thread.
                std::lock_guard lock(mutex_);
                if (std::find(seen_.begin(), seen_.end(), what) != seen_.end()) return true;
            }
            Sleep(20);
        }
        return false;
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

// Waits for the popup menu and clicks its first entry.
bool click_first_menu_entry() {
    const ULONGLONG end = GetTickCount64() + 5000;
    while (GetTickCount64() < end) {
        // #32768 is the window class Windows gives popup menus.
        const HWND menu = FindWindowW(L"#32768", nullptr);
        RECT rect{};
        if (menu && IsWindowVisible(menu) && GetWindowRect(menu, &rect)) {
            Sleep(200);
            // Aims half a menu row plus 3 pixels below the top edge: a row height of 20 and a top
            // of 400 give y 413.
            const int x = rect.left + 30, y = rect.top + GetSystemMetrics(SM_CYMENUSIZE) / 2 + 3;
            return test_support::win::move_mouse(x, y) && test_support::win::xdotool("click 1");
        }
        Sleep(50);
    }
    return false;
}

std::string describe(const sh::TrayEvent& event) {
    // Both tables are indexed by enum value, so their order must follow the enums'. A released
    // left button on mv-tray becomes "mv-tray click left up", while enter, move and leave carry no
    // button.
    static const char* kKinds[] = {"click", "double", "enter", "move", "leave"};
    static const char* kButtons[] = {"left", "right", "middle"};
    std::string text = event.id + " " + kKinds[static_cast<int>(event.kind)];
    if (event.kind == sh::TrayEventKind::Click || event.kind == sh::TrayEventKind::DoubleClick) {
        text += std::string(" ") + kButtons[static_cast<int>(event.button)] +
                (event.state == sh::ButtonState::Up ? " up" : " down");
    }
    return text;
}

TEST(TrayIcon, RealClicksReachTheHandlersAndTheMenuAndSurviveAnExplorerRestart) {
    sh::test::RecordingView view;
    sh::ShellIdentity identity;
    identity.identifier = "mirvane-tray-test-" + std::to_string(GetCurrentProcessId());
    Application app(identity, view);
    Seen seen;
    // Written by the driver and read only after the join, so the flags need no lock. They start
    // false, so a step that is not reached counts as failed.
    bool steps_ok[6] = {};
    std::thread driver;

    auto result = app.run([&]() -> mv_core::Status<> {
        auto menu = sh::TrayMenu::build(
            {sh::MenuEntry::item("region", "Capture region\tPrintScreen"),
             sh::MenuEntry::item("last", "Repeat last region", sh::Enabled::No),
             sh::MenuEntry::separator(),
             sh::MenuEntry::check("startup", "Start with Windows", sh::Checked::Yes),
             sh::MenuEntry::item("exit", "Exit")});
        if (!menu) return menu.error();
        sh::TrayOptions options;
        options.id = "mv-tray";
        options.tooltip = "Mirvane";
        options.menu = *menu;
        options.on_menu = [&](const std::string& id) { seen.add("menu " + id); };
        options.on_event = [&](const sh::TrayEvent& event) { seen.add(describe(event)); };
        if (auto created = app.create_tray(std::move(options)); !created) return created;
        EXPECT_TRUE(app.has_tray("mv-tray"));
        // The id is taken, so a second icon under it must be refused.
        EXPECT_FALSE(app.create_tray({"mv-tray", "again", *menu, false, {}, nullptr, nullptr}));
        EXPECT_TRUE(app.set_tray_tooltip("mv-tray", "Mirvane (busy)"));
        EXPECT_FALSE(app.set_tray_tooltip("other", "x"));

        // This callback returns while the driver still runs, so the driver may use the test's own
        // variables by reference but none of the callback's.
        driver = std::thread([&] {
            const HWND tray = FindWindowW(L"MirvaneTray", nullptr);
            const auto at = icon_point(tray, 1);
            if (tray && at && test_support::win::move_mouse(at->x, at->y)) {
                steps_ok[0] = seen.wait_for("mv-tray enter") && seen.wait_for("mv-tray move");
                test_support::win::xdotool("click 1");
                steps_ok[1] = seen.wait_for("mv-tray click left up") &&
                              seen.wait_for("mv-tray click left down");
                // The right button opens the menu.
                test_support::win::xdotool("click 3");
                steps_ok[2] = click_first_menu_entry() && seen.wait_for("menu region");
                // A replaced menu is the one that opens next.
                auto replaced = sh::TrayMenu::build({sh::MenuEntry::item("open", "Open Mirvane")});
                steps_ok[3] = replaced && app.set_tray_menu("mv-tray", *replaced);
                // Choosing the entry left the pointer on the menu, so it has to return to the
                // icon.
                test_support::win::move_mouse(at->x, at->y);
                test_support::win::xdotool("click 3");
                steps_ok[3] = steps_ok[3] && click_first_menu_entry() && seen.wait_for("menu open");
                // Explorer forgetting its icons, then announcing itself.
                app.run_on_main([tray] {
                    NOTIFYICONDATAW data{};
                    data.cbSize = sizeof data;
                    data.hWnd = tray;
                    data.uID = 1;
                    // Removes the icon without telling the application, which must add it again
                    // when the message below arrives.
                    Shell_NotifyIconW(NIM_DELETE, &data);
                    SendMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
                });
                Sleep(500);
                // One command moves and clicks twice, which keeps the clicks close enough to form
                // a double click.
                test_support::win::xdotool("mousemove " + std::to_string(at->x - 3) + " " +
                                           std::to_string(at->y) + " click --repeat 2 1");
                steps_ok[4] = seen.wait_for("mv-tray double left up");
                test_support::win::move_mouse(900, 500);
                steps_ok[5] = seen.wait_for("mv-tray leave");
            }
            // Outside the if, so the run ends even when the icon was not found.
            app.exit(0);
        });
        return {};
    });
    driver.join();
    ASSERT_TRUE(result) << result.error().display();
    const char* steps[] = {"enter and move",
                           "left click",
                           "menu entry",
                           "replaced menu",
                           "icon back after the restart",
                           "leave"};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(steps_ok[i]) << steps[i];
    // The left button never opened the menu.
    const auto all = seen.all();
    EXPECT_EQ(std::count(all.begin(), all.end(), "menu region"), 1);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
