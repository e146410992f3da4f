/*
 * Runs the application's message loop with real windows and checks its order of events, its calls
 * between threads and the state of its frames. Set-up work runs inside the loop's own run call and
 * starts a controller thread, which then acts on the program from outside while the loop is
 * turning. What happens is noted in local variables, and most of it is checked after the run has
 * returned and the controller has been joined. The tests share one guard name within the process,
 * so an application has to give the guard up before the next can be first.
 */
#include "app/src/win/shell/application.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "app/src/page_windows/window_options.h"
#include "app/src/shell/placement.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;
using sh::test::RecordingView;

// Set while the program's globals are initialised, before a test can make a window, because
// windows take the awareness in force when they are made. The tests do not depend on the result.
const bool kDpiAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

sh::ShellIdentity test_identity() {
    sh::ShellIdentity identity;
    // Its own guard name, so that no other run of the tests answers.
    identity.identifier = "mirvane-shell-test-" + std::to_string(GetCurrentProcessId());
    return identity;
}

// The three windows exactly as the program asks for them.
sh::FrameOptions main_options() {
    return mirvane_lib::page_windows::main_window_options(mv_core::config::Config::defaults(),
                                                          std::string("general"), {});
}

sh::FrameOptions editor_options() {
    return mirvane_lib::page_windows::editor_window_options("capture=1", "Mirvane Editor", {});
}

sh::FrameOptions preview_options() {
    return mirvane_lib::page_windows::preview_window_options("id=1", {});
}

bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::wstring beside_tests(const wchar_t* name) {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    // Cuts the path just after its last backslash: in "C:\out\tests.exe" that is index 6, so 7
    // characters stay, "C:\out\", and the name is added to them.
    std::wstring path = own;
    path.resize(path.rfind(L'\\') + 1);
    return path + name;
}

// Runs a program to its end; its exit code, or -1.
int run_program(const std::wstring& path, const std::wstring& arguments) {
    // The quotes keep a path with spaces as one argument. The command line is a string of its own
    // because CreateProcessW may write into the buffer it is given.
    std::wstring command = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
        return -1;
    }
    // Both handles have owners from here on, so they are closed on each way out, including the one
    // after 30 seconds without an end.
    mv_core::win::UniqueKernelHandle thread(info.hThread);
    mv_core::win::UniqueKernelHandle process(info.hProcess);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

TEST(ShellRun, OpensFramesAndTrayCarriesWorkOverAndExitsWithTheCodeAsked) {
    ASSERT_TRUE(kDpiAware || true);
    RecordingView view;
    Application app(test_identity(), view);
    std::vector<std::string> order;  // main thread only
    // A request without a code is refused and the loop goes on; one with a code is let through.
    // This lets the test close every frame and still choose its own exit code.
    app.set_exit_handler([&](std::optional<int> code) {
        order.push_back(code ? "exit " + std::to_string(*code) : std::string("exit none"));
        return code ? ExitDecision::Allow : ExitDecision::Prevent;
    });
    std::optional<sh::ForwardedStart> forwarded;
    auto role = app.claim_single_instance({{"Mirvane.exe"}, "C:\\"}, [&](sh::ForwardedStart start) {
        order.push_back("forwarded");
        forwarded = std::move(start);
    });
    ASSERT_TRUE(role);
    ASSERT_EQ(*role, Application::InstanceRole::First);
    // Queued before the loop runs, this task must wait until the set-up is done, as the order
    // checked below shows.
    ASSERT_TRUE(app.run_on_main([&] { order.push_back("early task"); }));

    constexpr int kThreads = 8, kCallsEach = 125;
    // A plain int is enough here, because the counting is carried to one thread. The two counters
    // below are atomic since the workers add to the first at the same time.
    int counted_on_main = 0;  // touched only on the main thread
    std::atomic<int> answered{0}, wrong_thread{0};
    int helper_exit = -1;
    std::thread controller;

    auto result = app.run([&]() -> mv_core::Status<> {
        order.push_back("setup");
        for (const auto& options : {main_options(), editor_options(), preview_options()}) {
            auto shown = app.show_or_create(options, nullptr);
            if (!shown) return shown.error();
            EXPECT_EQ(*shown, sh::FrameShow::Created) << options.label;
        }
        auto menu = sh::TrayMenu::build({sh::MenuEntry::item("exit", "Exit")});
        if (!menu) return menu.error();
        auto tray = app.create_tray({"mv-tray", "Mirvane", *menu, false, {}, nullptr, nullptr});
        if (!tray) return tray;
        // The set-up runs on the main thread, so this is the number each carried call must see. It
        // is captured by value because this variable is gone once the set-up returns, while the
        // threads are still using it.
        const DWORD main_thread = GetCurrentThreadId();
        // The calls wait for the main thread to answer, and it can do so only after the set-up has
        // returned to the loop. They therefore come from other threads.
        controller = std::thread([&, main_thread] {
            std::vector<std::thread> workers;
            for (int t = 0; t < kThreads; ++t) {
                workers.emplace_back([&, main_thread] {
                    for (int i = 0; i < kCallsEach; ++i) {
                        auto value =
                            app.call_on_main<int>([&, main_thread]() -> mv_core::Result<int> {
                                if (GetCurrentThreadId() != main_thread) ++wrong_thread;
                                return ++counted_on_main;
                            });
                        if (value) ++answered;
                    }
                });
            }
            // All 1000 calls, 8 threads times 125, are finished before the second program starts
            // and long before the exit is asked for.
            for (auto& worker : workers) worker.join();
            // The second start runs while the loop is still turning, so that the first program can
            // receive what it forwards. The first argument tells it the guard name to use.
            helper_exit = run_program(beside_tests(L"mirvane-lib-second-start.exe"),
                                      mv_core::win::to_utf16(app.identity().identifier) +
                                          L" --settings --url x capture region --evil");
            // Closing every frame makes a code-less request, which the
            // handler refuses; then the program's own exit.
            for (const char* label : {"main", "editor", "preview"}) (void)app.destroy(label);
            app.exit(7);
        });
        return {};
    });
    // Joined before the first ASSERT: one that fails returns from the test, and destroying a
    // thread that is still joinable ends the whole process.
    controller.join();

    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(*result, 7);
    EXPECT_EQ(answered.load(), kThreads * kCallsEach);
    // An exact 1000 also shows that no two calls ran at once, since the counter has no protection
    // of its own.
    EXPECT_EQ(counted_on_main, kThreads * kCallsEach);
    EXPECT_EQ(wrong_thread.load(), 0);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "setup");
    EXPECT_EQ(order[1], "early task");
    EXPECT_TRUE(contains(order, "forwarded"));
    EXPECT_EQ(order.back(), "exit 7");
    // The refused request from closing the last frame comes just before the exit with code 7.
    EXPECT_EQ(order[order.size() - 2], "exit none");

    EXPECT_EQ(helper_exit, 0);
    ASSERT_TRUE(forwarded);
    ASSERT_EQ(forwarded->args.size(), 4u);
    EXPECT_NE(forwarded->args[0].find("mirvane-lib-second-start"), std::string::npos);
    const std::vector<std::string> options(forwarded->args.begin() + 1, forwarded->args.end());
    // Of the helper's arguments, "--url" with its value "x" and "--evil" do not arrive; the other
    // three keep their order after the program's path.
    EXPECT_EQ(options, (std::vector<std::string>{"--settings", "capture", "region"}));
    // The helper was started without a folder of its own, so it inherits this process's current
    // one, and that is what it must forward.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(forwarded->working_folder, mv_core::win::to_utf8(folder));

    const auto calls = view.calls();
    for (const char* call : {"open main index.html#general", "open editor editor.html?capture=1",
                             "open preview preview.html?id=1", "shown main", "hidden preview",
                             "close main", "close editor", "close preview"}) {
        EXPECT_TRUE(contains(calls, call)) << call;
    }

    // A late call from a worker fails at once rather than waiting out its
    // minute.
    std::optional<mv_core::Result<int>> late;
    bool posted = true;
    std::thread([&] {
        late = app.call_on_main<int>([]() -> mv_core::Result<int> { return 1; },
                                     std::chrono::minutes(1));
        posted = app.run_on_main([] {});
    }).join();
    // The outer value shows that the worker got an answer, the inner one that this answer is an
    // error.
    ASSERT_TRUE(late && !*late);
    EXPECT_EQ(late->error().text(), "main thread loop has ended");
    EXPECT_FALSE(posted);
}

TEST(ShellRun, AFailedSetupEndsTheRunWithItsErrorAndReleasesTheGuard) {
    RecordingView view;
    const sh::ShellIdentity identity = test_identity();
    {
        // The inner scope destroys the first application, which must free the guard before the
        // next one claims the same name.
        Application app(identity, view);
        auto role = app.claim_single_instance({{"a.exe"}, "C:\\"}, nullptr);
        ASSERT_TRUE(role && *role == Application::InstanceRole::First);
        bool task_ran = false;
        app.run_on_main([&] { task_ran = true; });
        auto result =
            app.run([]() -> mv_core::Status<> { return mv_core::Error::other("no data folder"); });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), "no data folder");
        // The task was queued before the run, but a failed set-up must drop it rather than run it
        // on the way out.
        EXPECT_FALSE(task_ran);
        EXPECT_FALSE(app.run_on_main([] {}));
    }
    Application next(identity, view);
    auto role = next.claim_single_instance({{"b.exe"}, "C:\\"}, nullptr);
    ASSERT_TRUE(role);
    EXPECT_EQ(*role, Application::InstanceRole::First);
}

LONG_PTR ex_style(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_EXSTYLE); }

TEST(Frames, AreMadeAsAskedAndReadBack) {
    RecordingView view;
    Application app(test_identity(), view);
    std::vector<std::string> events;
    app.set_frame_event_handler([&](const sh::FrameEvent& event) {
        static const char* kNames[] = {"close-requested", "destroyed", "focused", "blurred"};
        // The kind's number picks the name, so this list must keep the order of the event kinds.
        events.push_back(event.label + " " + kNames[static_cast<int>(event.kind)]);
        return event.label == "editor" ? CloseDecision::Keep : CloseDecision::Close;
    });
    std::vector<std::string> exits;
    // Here a request without a code is allowed, so closing the last frame ends the run, with 0 as
    // its result.
    app.set_exit_handler([&](std::optional<int> code) {
        exits.push_back(code ? std::to_string(*code) : "none");
        return ExitDecision::Allow;
    });
    std::atomic<int> created{0}, existing{0};
    bool editor_kept = false, editor_kept_for_view = false, main_closed = false;
    std::thread controller;

    auto result = app.run([&]() -> mv_core::Status<> {
        EXPECT_TRUE(app.show_or_create(main_options(), nullptr));
        EXPECT_TRUE(app.show_or_create(preview_options(), nullptr));
        const HWND main = reinterpret_cast<HWND>(*app.native_handle("main"));
        const HWND preview = reinterpret_cast<HWND>(*app.native_handle("preview"));

        // The main frame: centred at the monitor's DPI, with its taskbar
        // button and its minimum size.
        const UINT dpi = GetDpiForWindow(main);
        // The size is asked for in logical units and read back in pixels: 1040 by 700 stays the
        // same at 96 DPI and becomes 1560 by 1050 at 144.
        const sh::PhysicalSize inner = sh::to_physical(sh::LogicalSize{1040, 700}, dpi);
        EXPECT_EQ(*app.inner_size("main"), inner);
        // Adjusting an empty rectangle leaves just the borders, with left and top negative. They
        // are negated below to give widths: {-8, -31, 8, 8} becomes 8, 31, 8, 8.
        RECT adjust{0, 0, 0, 0};
        AdjustWindowRectExForDpi(&adjust, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE)),
                                 FALSE, static_cast<DWORD>(ex_style(main)), dpi);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        // The frame is centred in the work area, which leaves out the taskbar, and the borders
        // count towards its outer size.
        const sh::PhysicalRect expected = sh::centred_frame(
            inner, {-adjust.left, -adjust.top, adjust.right, adjust.bottom},
            {work.left, work.top, work.right - work.left, work.bottom - work.top});
        EXPECT_EQ(*app.outer_position("main"), (sh::PhysicalPosition{expected.x, expected.y}));
        EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
        EXPECT_TRUE(ex_style(main) & WS_EX_APPWINDOW);
        EXPECT_FALSE(ex_style(main) & WS_EX_TOPMOST);
        EXPECT_TRUE(*app.is_visible("main"));
        // Far below the minimum, so the frame must stop at 820 by 560 logical units instead.
        EXPECT_TRUE(app.set_inner_size("main", {100, 100}));
        const sh::PhysicalSize min = sh::to_physical(sh::LogicalSize{820, 560}, dpi);
        EXPECT_EQ(*app.inner_size("main"), min);

        // The card: hidden, topmost, owned (no taskbar button), without a
        // frame, with a shadow; shown, it leaves the focus where it was.
        EXPECT_FALSE(*app.is_visible("preview"));
        EXPECT_TRUE(ex_style(preview) & WS_EX_TOPMOST);
        EXPECT_NE(GetWindow(preview, GW_OWNER), nullptr);
        EXPECT_FALSE(ex_style(preview) & WS_EX_APPWINDOW);
        EXPECT_TRUE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_POPUP);
        EXPECT_FALSE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_THICKFRAME);
        EXPECT_TRUE(GetClassLongPtrW(preview, GCL_STYLE) & CS_DROPSHADOW);
        EXPECT_TRUE(app.set_inner_size("preview", {360, 268}));
        EXPECT_TRUE(app.set_outer_position("preview", {1544, 756}));
        // The main frame gets the focus first, so that finding it there after the card is shown
        // proves that the card did not take it.
        SetForegroundWindow(main);
        ShowWindow(preview, SW_SHOWNOACTIVATE);
        EXPECT_TRUE(*app.is_visible("preview"));
        EXPECT_EQ(GetForegroundWindow(), main);
        EXPECT_EQ(*app.inner_size("preview"), (sh::PhysicalSize{360, 268}));
        EXPECT_EQ(*app.outer_position("preview"), (sh::PhysicalPosition{1544, 756}));
        // The view must have followed the card's move and resize, and its bounds are in screen
        // coordinates like the frame's own.
        const auto bounds = view.bounds("preview");
        EXPECT_TRUE(bounds && bounds->x == 1544 && bounds->y == 756 && bounds->width == 360);

        // The setters.
        EXPECT_TRUE(app.set_taskbar_button("main", false));
        // A hidden owner, as on the card, is what keeps a window off the taskbar; the change must
        // not hide the window itself.
        EXPECT_NE(GetWindow(main, GW_OWNER), nullptr);
        EXPECT_FALSE(ex_style(main) & WS_EX_APPWINDOW);
        EXPECT_TRUE(*app.is_visible("main"));
        EXPECT_TRUE(app.set_taskbar_button("main", true));
        EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
        EXPECT_TRUE(app.set_always_on_top("main", true));
        EXPECT_TRUE(ex_style(main) & WS_EX_TOPMOST);
        EXPECT_TRUE(app.set_always_on_top("main", false));
        EXPECT_FALSE(ex_style(main) & WS_EX_TOPMOST);
        EXPECT_TRUE(app.set_theme("main", sh::Theme::Dark));
        EXPECT_TRUE(app.hide("main"));
        EXPECT_FALSE(*app.is_visible("main"));
        EXPECT_TRUE(app.show("main"));
        // Minimised through the system rather than the application, so is_minimized has to read
        // the window's real state.
        ShowWindow(main, SW_MINIMIZE);
        EXPECT_TRUE(*app.is_minimized("main"));
        EXPECT_TRUE(app.unminimize("main"));
        EXPECT_FALSE(*app.is_minimized("main"));
        EXPECT_FALSE(app.show("nothing"));
        // The result itself is tested, not the value in it: an unknown label is an error, not a
        // hidden frame.
        EXPECT_FALSE(app.is_visible("nothing"));

        controller = std::thread([&] {
            // Eight shows of one label at once make one frame.
            std::vector<std::thread> shows;
            for (int i = 0; i < 8; ++i) {
                shows.emplace_back([&] {
                    // One of the eight calls creates the frame. The other seven must find it and
                    // run the callback, which gives the counts 1 and 7 checked below.
                    auto shown = app.show_or_create(editor_options(), [&] { ++existing; });
                    if (shown && *shown == sh::FrameShow::Created) ++created;
                });
            }
            for (auto& show : shows) show.join();
            const HWND editor = reinterpret_cast<HWND>(*app.native_handle("editor"));
            // The handler keeps the editor on a close request, from the
            // frame or from the viewer, and lets the main frame go.
            SendMessageW(editor, WM_CLOSE, 0, 0);
            // SendMessageW returns only after the frame has handled the message, so the decision
            // has already been carried out here.
            editor_kept = app.has_frame("editor");
            view.ask_to_close("editor");
            editor_kept_for_view = app.has_frame("editor");
            view.ask_to_close("main");
            main_closed = !app.has_frame("main");
            (void)app.destroy("editor");
            (void)app.destroy("preview");  // the last: a code-less request
        });
        return {};
    });
    controller.join();
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(exits, (std::vector<std::string>{"none"}));
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(existing.load(), 7);
    EXPECT_TRUE(editor_kept);
    EXPECT_TRUE(editor_kept_for_view);
    EXPECT_TRUE(main_closed);
    const auto count = [&](const std::string& event) {
        return std::count(events.begin(), events.end(), event);
    };
    // One request came from the frame and one from the viewer. Destroying a frame directly asks
    // nothing, so the editor's count stays at 2 and the preview's at 0.
    EXPECT_EQ(count("editor close-requested"), 2);
    EXPECT_EQ(count("main close-requested"), 1);
    EXPECT_EQ(count("preview close-requested"), 0);
    for (const char* label : {"main", "editor", "preview"}) {
        // Each frame reports its end once, whether it was closed on request or destroyed directly.
        EXPECT_EQ(count(std::string(label) + " destroyed"), 1) << label;
    }
    EXPECT_GE(count("main focused"), 1);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
