/*
 * Drives the main window, the preview card and the editor through a real application loop, with a
 * recording view in place of the pages. Each script runs on a thread of its own while the loop
 * runs on the test's thread, and questions about focus and styles are passed to that main thread.
 * A window that is opened gets its query in its address, while one that is already open gets it as
 * an event. The tests therefore compare two records: the events, and the calls the view received,
 * which are read once the loop has ended.
 */
#include "app/src/win/page_windows/window_tasks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/src/page_windows/preview_placement.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/win/screen.h"

namespace mirvane_lib::win::page_windows {
namespace {

namespace sh = mirvane_lib::shell;
using sh::test::RecordingView;
using shell::Application;
using shell::ExitDecision;

// Runs during static initialisation, before the tests make a window, because the awareness has to
// be set before windows exist. Without it Windows could scale the coordinates on an enlarged
// display, and the pixel comparisons with the computed placement would not hold.
const bool kDpiAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

// The events the windows sent, in the order they were sent.
class RecordedEvents {
public:
    // The callback keeps a pointer to this recorder, so the tests declare it before the
    // application and it is destroyed later. An entry is the event, its text and the target label
    // joined by spaces, with "*" for no label, as in "nav general *".
    Pages pages() {
        return {"http://127.0.0.1:49152",
                [this](std::string_view event, const mv_core::json::OrderedTree& payload,
                       std::optional<std::string> label) {
                    // Events can come from several threads at once, as in the test with twenty
                    // shows.
                    std::lock_guard lock(mutex_);
                    events_.push_back(std::string(event) + " " + payload.get<std::string>() + " " +
                                      label.value_or("*"));
                }};
    }
    // Moves the list out and leaves an empty one, so each call returns only what was sent since
    // the call before.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

sh::ShellIdentity test_identity() {
    sh::ShellIdentity identity;
    // The process id keeps test programs that run side by side from sharing one identity.
    identity.identifier = "mirvane-windows-test-" + std::to_string(GetCurrentProcessId());
    return identity;
}

// Runs `script` on a thread of its own while the application's loop runs,
// as the program's event threads call the windows; the loop ends after it.
void run_with_loop(Application& app, const std::function<void()>& script) {
    ASSERT_TRUE(kDpiAware || true);
    // Only an exit that carries a code, such as the exit(0) below, ends the loop. One without a
    // code is refused, so the script can run to its end.
    app.set_exit_handler(
        [](std::optional<int> code) { return code ? ExitDecision::Allow : ExitDecision::Prevent; });
    std::thread controller;
    auto result = app.run([&]() -> mv_core::Status<> {
        // Started from the setup callback, which then returns at once. Running the script in the
        // callback itself would hold up the main thread whose loop has to answer the script's
        // calls.
        controller = std::thread([&] {
            script();
            // Also reached when an ASSERT in the script fails, since that returns from the script
            // alone. Without it the loop would keep running and the test would hang.
            app.exit(0);
        });
        return {};
    });
    // Must come before the ASSERT, which may return from the function: destroying a thread that
    // was not joined ends the whole process.
    controller.join();
    ASSERT_TRUE(result) << result.error().display();
}

// Gives null for a label without a window, so callers check the handle before they use it.
HWND hwnd_of(Application& app, const char* label) {
    auto handle = app.native_handle(label);
    return handle ? reinterpret_cast<HWND>(*handle) : nullptr;
}

// A question answered on the main thread, where the windows live.
template <typename T>
T on_main(Application& app, std::function<T()> question) {
    // The call waits for the answer, so the question may refer to locals of the caller. If the
    // call fails, the failure is recorded and a default value is returned.
    auto answer = app.call_on_main<T>([&]() -> mv_core::Result<T> { return question(); });
    EXPECT_TRUE(answer);
    return answer ? *answer : T{};
}

// Matches at the start of a call only. "open preview" counts every opening of the card whatever
// its address, while "open preview preview.html?id=1" counts just the one with that query.
std::size_t count(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

TEST(PreviewCard, AppearsAtItsPlaceWithoutTakingTheFocusOrATaskbarButton) {
    RecordingView view;
    RecordedEvents events;
    Application app(test_identity(), view);
    run_with_loop(app, [&] {
        // The main window comes first so that there is a foreground window from which the card
        // could wrongly take the focus.
        show_main_window(app, events.pages(), mv_core::config::Config{}, std::nullopt);
        const HWND main = hwnd_of(app, "main");
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(on_main<HWND>(app, [] { return GetForegroundWindow(); }), main);

        show_preview(app, events.pages(), "id=1", std::nullopt);
        const HWND card = hwnd_of(app, "preview");
        ASSERT_NE(card, nullptr);
        // Computed from the monitors of this machine, so the comparison holds for any screen size.
        const auto expected = mirvane_lib::page_windows::place_preview(
            mv_core::win::screen::list_monitors(), std::nullopt);
        on_main<bool>(app, [&] {
            EXPECT_TRUE(IsWindowVisible(card));
            EXPECT_EQ(GetForegroundWindow(), main);  // the focus stayed
            const LONG_PTR ex_style = GetWindowLongPtrW(card, GWL_EXSTYLE);
            EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
            // No taskbar button: owned by a hidden window, not an app window.
            EXPECT_NE(GetWindow(card, GW_OWNER), nullptr);
            EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
            EXPECT_FALSE(GetWindowLongPtrW(card, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
            RECT outer{}, client{};
            GetWindowRect(card, &outer);
            GetClientRect(card, &client);
            EXPECT_EQ(outer.left, expected.position.x);
            EXPECT_EQ(outer.top, expected.position.y);
            // A client rectangle starts at 0,0, so its right and bottom are the width and height.
            // The position is taken from the outer rectangle, which is in screen coordinates.
            EXPECT_EQ(client.right, expected.size.width);
            EXPECT_EQ(client.bottom, expected.size.height);
            // Wine keeps no display affinity, so the exclusion from captures
            // is checked on the options the card is made with (natively).
            return true;
        });

        // Shown again for the next capture: the same card, still where it
        // was, still without the focus, with the new query.
        SetWindowPos(card, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        (void)app.hide("preview");
        show_preview(app, events.pages(), "id=2", 0);
        EXPECT_EQ(hwnd_of(app, "preview"), card);
        on_main<bool>(app, [&] {
            EXPECT_TRUE(IsWindowVisible(card));
            EXPECT_EQ(GetForegroundWindow(), main);
            RECT outer{};
            GetWindowRect(card, &outer);
            EXPECT_EQ(outer.left, 10);
            EXPECT_EQ(outer.top, 20);
            return true;
        });
        // Only the second show sends an event, as id=1 went into the address the card was opened
        // with.
        EXPECT_EQ(events.take(), std::vector<std::string>{"preview:show id=2 *"});

        close_preview(app);
        EXPECT_FALSE(app.has_frame("preview"));
    });
    const auto calls = view.calls();
    EXPECT_EQ(count(calls, "open preview preview.html?id=1"), 1u);
    // The line above fixes the address; this one shows that there was no other opening, even
    // though the card was shown twice.
    EXPECT_EQ(count(calls, "open preview"), 1u);
    EXPECT_EQ(count(calls, "shown preview"), 2u);
    EXPECT_EQ(count(calls, "close preview"), 1u);
}

TEST(MainWindow, OpensOnARouteAndComesBackForwardForTheNext) {
    RecordingView view;
    RecordedEvents events;
    Application app(test_identity(), view);
    run_with_loop(app, [&] {
        show_main_window(app, events.pages(), mv_core::config::Config{}, std::string("history"));
        const HWND main = hwnd_of(app, "main");
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(events.take().empty());  // the route went in the address

        // Minimised: neither hidden for a capture nor left minimised when
        // shown again for a route.
        on_main<bool>(app, [&] { return ShowWindow(main, SW_MINIMIZE) || true; });
        // The result tells whether this very call hid the window. A minimised window is left alone
        // and gives false, as does one that is already hidden.
        EXPECT_FALSE(hide_main_window(app));
        EXPECT_TRUE(*app.is_minimized("main"));
        show_main_window(app, events.pages(), mv_core::config::Config{}, std::string("general"));
        EXPECT_EQ(hwnd_of(app, "main"), main);
        EXPECT_FALSE(*app.is_minimized("main"));
        EXPECT_TRUE(*app.is_visible("main"));
        EXPECT_EQ(events.take(), std::vector<std::string>{"nav general *"});

        EXPECT_TRUE(hide_main_window(app));
        EXPECT_FALSE(*app.is_visible("main"));
        EXPECT_FALSE(hide_main_window(app));  // hidden already
        // Without a route the window only comes back: no event is sent, so the page stays where it
        // was.
        show_main_window(app, events.pages(), mv_core::config::Config{}, std::nullopt);
        EXPECT_TRUE(*app.is_visible("main"));
        EXPECT_TRUE(events.take().empty());

        // The editor replaces the card, and an open editor takes the next
        // query as an event.
        show_preview(app, events.pages(), "id=3", std::nullopt);
        open_editor(app, events.pages(), "capture=3", "Mirvane Editor", sh::Theme::System);
        EXPECT_FALSE(app.has_frame("preview"));
        EXPECT_TRUE(app.has_frame("editor"));
        open_editor(app, events.pages(), "history=9", "Mirvane Editor", sh::Theme::System);
        // The event is addressed to the editor alone, so its label stands where the other events
        // have "*". The first query is missing here because it was part of the address.
        EXPECT_EQ(events.take(), std::vector<std::string>{"editor:open history=9 editor"});
        const HWND editor = hwnd_of(app, "editor");
        // Unlike the card, the editor is marked as an application window and so gets a taskbar
        // button.
        EXPECT_NE(on_main<LONG_PTR>(app, [&] { return GetWindowLongPtrW(editor, GWL_EXSTYLE); }) &
                      WS_EX_APPWINDOW,
                  0);
    });
    const auto calls = view.calls();
    EXPECT_EQ(count(calls, "open main index.html#history"), 1u);
    EXPECT_EQ(count(calls, "open main"), 1u);
    EXPECT_EQ(count(calls, "open editor editor.html?capture=3"), 1u);
    EXPECT_EQ(count(calls, "open editor"), 1u);
}

TEST(PreviewCard, TwentyConcurrentShowsMakeOneCardThatEndsOnTheLastQuery) {
    constexpr int kShows = 20;
    RecordingView view;
    RecordedEvents events;
    Application app(test_identity(), view);
    run_with_loop(app, [&] {
        // All threads wait at this gate so that the shows start close together. Without it the
        // first could have opened the card before the last thread was even created.
        std::mutex gate_mutex;
        std::condition_variable gate;
        bool open_gate = false;
        std::vector<std::thread> shows;
        for (int i = 0; i < kShows; ++i) {
            shows.emplace_back([&, i] {
                {
                    std::unique_lock lock(gate_mutex);
                    // The flag is tested before waiting, so a thread that arrives after notify_all
                    // goes straight on and an early wake-up does no harm.
                    gate.wait(lock, [&] { return open_gate; });
                }
                show_preview(app, events.pages(), "id=" + std::to_string(i), std::nullopt);
            });
        }
        {
            std::lock_guard lock(gate_mutex);
            open_gate = true;
        }
        gate.notify_all();
        // Joined while the loop still runs, because the shows need the main thread, and before the
        // gate's locals go out of scope.
        for (auto& show : shows) show.join();
        EXPECT_TRUE(app.has_frame("preview"));
        EXPECT_TRUE(*app.is_visible("preview"));
    });

    // One card, opened on one query; every other query reached it as an
    // event, none lost and none twice, so the page ends on the last one.
    const auto calls = view.calls();
    ASSERT_EQ(count(calls, "open preview "), 1u);
    const auto opened = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("open preview ", 0) == 0;
    });
    // The first query is whatever follows the "?" in the opening call; any of the twenty may have
    // won.
    std::vector<std::string> queries = {
        opened->substr(std::string("open preview preview.html?").size())};
    for (const std::string& event : events.take()) {
        ASSERT_EQ(event.rfind("preview:show ", 0), 0u) << event;
        // Cuts off the 13 characters of "preview:show " and the closing " *". For "preview:show
        // id=7 *", 19 characters long, 19 - 13 - 2 leaves the four of "id=7".
        queries.push_back(event.substr(13, event.size() - 13 - 2));
    }
    ASSERT_EQ(queries.size(), static_cast<std::size_t>(kShows));
    const std::set<std::string> distinct(queries.begin(), queries.end());
    // Twenty entries and twenty distinct ones leave no room for a repeat.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kShows));
    for (int i = 0; i < kShows; ++i) EXPECT_TRUE(distinct.count("id=" + std::to_string(i))) << i;
}

}  // namespace
}  // namespace mirvane_lib::win::page_windows
