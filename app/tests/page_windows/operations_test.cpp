#include "app/src/page_windows/operations.h"

#include <gtest/gtest.h>

#include <string>

#include "app/src/page_windows/window_options.h"
#include "app/tests/page_windows/operations_fixture.h"

namespace mirvane_lib::page_windows {
namespace {

using namespace test;

TEST(ShowMainWindow, BringsAnOpenWindowForwardThenNavigatesEveryPage) {
    const struct {
        const char* name;
        std::optional<std::string> route;
        Calls expected;
    } cases[] = {
        {"route",
         "history",
         {"unminimize main", "show main", "focus main", "event nav \"history\" *"}},
        {"no route", std::nullopt, {"unminimize main", "show main", "focus main"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        open(shell, "main");
        show_main_window(shell, recording_pages(shell), {}, c.route);
        EXPECT_EQ(shell.calls, c.expected);
    }
}
TEST(ShowMainWindow, AWindowMadeAnewOpensOnItsRouteWithoutAnEvent) {
    const struct {
        std::optional<std::string> route;
        const char* address;
    } cases[] = {{"general", "index.html#general"},
                 {"steps", "index.html#steps"},
                 {std::nullopt, "index.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TestShell shell;
        show_main_window(shell, recording_pages(shell), {}, c.route);
        EXPECT_EQ(shell.calls, Calls{std::string("create main ") + c.address});
        const sh::FrameOptions& made = shell.frames.at("main").options;
        EXPECT_EQ(made.title, "Mirvane");
        EXPECT_TRUE(made.visible && made.focused && made.decorations && made.resizable);
        EXPECT_TRUE(made.centred);
        EXPECT_EQ(made.inner_size->width, 1040);
        EXPECT_EQ(made.inner_size->height, 700);
        EXPECT_EQ(made.min_inner_size->width, 820);
        EXPECT_EQ(made.min_inner_size->height, 560);
        ASSERT_TRUE(made.navigation_filter);
        EXPECT_TRUE(made.navigation_filter("http://127.0.0.1:49152/index.html"));
        EXPECT_FALSE(made.navigation_filter("http://127.0.0.1:49153/index.html"));
        EXPECT_FALSE(made.navigation_filter("https://example.com/"));
    }
}
TEST(ShowMainWindow, AKeptWindowIsRenewedForItsPageThenBroughtForward) {
    const struct {
        const char* name;
        std::optional<std::string> route;
        Calls expected;
    } cases[] = {
        {"no route",
         std::nullopt,
         {"renew main index.html", "unminimize main", "show main", "focus main"}},
        // The route reaches the page before it is drawn for the frame.
        {"route",
         "history",
         {"event nav \"history\" *", "renew main index.html", "unminimize main", "show main",
          "focus main"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        shell.keeps_pages = true;
        show_main_window(shell, recording_pages(shell), {}, std::nullopt);
        ASSERT_TRUE(park_main_window(shell, recording_pages(shell)));
        shell.calls.clear();
        show_main_window(shell, recording_pages(shell), {}, c.route);
        EXPECT_EQ(shell.calls, c.expected);
        EXPECT_FALSE(shell.is_parked("main"));
        EXPECT_TRUE(*shell.is_visible("main"));
    }
}
TEST(ShowMainWindow, AKeptWindowThatCannotBeRenewedMakesWayForANewOne) {
    TestShell shell;
    shell.keeps_pages = true;
    shell.refuse_renewal = true;
    show_main_window(shell, recording_pages(shell), {}, std::nullopt);
    ASSERT_TRUE(park_main_window(shell, recording_pages(shell)));
    shell.calls.clear();
    show_main_window(shell, recording_pages(shell), {}, std::string("general"));
    EXPECT_EQ(shell.calls, (Calls{"event nav \"general\" *", "renew main index.html",
                                  "destroy main", "create main index.html#general"}));
    EXPECT_TRUE(shell.frames.at("main").options.visible);
}
TEST(ParkMainWindow, KeepsTheWindowOnTheHomeViewWhereTheShellCanElseRefuses) {
    const struct {
        const char* name;
        bool keeps_pages;
        bool open;
        Calls calls;
        bool kept;
    } cases[] = {
        {"a shell that keeps pages", true, true, {"park main", "event nav \"home\" main"}, true},
        // Refused: the caller destroys the window as before.
        {"a shell that keeps none", false, true, {}, false},
        {"no window", true, false, {"park main"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        shell.keeps_pages = c.keeps_pages;
        if (c.open) open(shell, "main");
        EXPECT_EQ(park_main_window(shell, recording_pages(shell)), c.kept);
        EXPECT_EQ(shell.calls, c.calls);
        EXPECT_EQ(shell.is_parked("main"), c.kept);
        // Only a window still on the screen is hidden for a capture.
        EXPECT_EQ(hide_main_window(shell), c.open && !c.kept);
    }
}
TEST(PrepareMainWindow, MakesAHiddenWindowToBeKeptAndLeavesAnExistingOne) {
    mv_core::config::Config settings;
    settings.general.always_on_top = true;
    TestShell shell;
    prepare_main_window(shell, recording_pages(shell), settings);
    EXPECT_EQ(shell.calls, Calls{"create main index.html"});
    const sh::FrameOptions& made = shell.frames.at("main").options;
    EXPECT_FALSE(made.visible);
    EXPECT_TRUE(made.parked);
    EXPECT_TRUE(made.always_on_top);
    EXPECT_EQ(made.inner_size->width, 1040);
    ASSERT_TRUE(made.navigation_filter);
    EXPECT_TRUE(made.navigation_filter("http://127.0.0.1:49152/index.html"));
    EXPECT_FALSE(*shell.is_visible("main"));

    // Shown or prepared already: nothing is made, shown or hidden.
    shell.calls.clear();
    prepare_main_window(shell, recording_pages(shell), settings);
    open(shell, "main", true);
    prepare_main_window(shell, recording_pages(shell), settings);
    EXPECT_EQ(shell.calls, Calls{});
    EXPECT_TRUE(*shell.is_visible("main"));
}
TEST(ShowMainWindow, TakesTaskbarTopmostAndThemeFromTheSettings) {
    const struct {
        const char* theme;
        bool taskbar;
        bool on_top;
        sh::Theme expected;
    } cases[] = {
        {"dark", true, false, sh::Theme::Dark},    {"light", false, true, sh::Theme::Light},
        {"system", true, true, sh::Theme::System}, {"Dark", false, false, sh::Theme::System},
        {"", true, false, sh::Theme::System},      {"blue", true, false, sh::Theme::System}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        mv_core::config::Config settings;
        settings.general.theme = c.theme;
        settings.general.show_in_taskbar = c.taskbar;
        settings.general.always_on_top = c.on_top;
        TestShell shell;
        show_main_window(shell, recording_pages(shell), settings, std::nullopt);
        const sh::FrameOptions& made = shell.frames.at("main").options;
        EXPECT_EQ(made.theme, c.expected);
        EXPECT_EQ(made.taskbar_button, c.taskbar);
        EXPECT_EQ(made.always_on_top, c.on_top);
    }
}
TEST(HideMainWindow, HidesOnlyAWindowOnScreenAndNotMinimised) {
    const struct {
        const char* name;
        bool exists, visible, minimized, failing;
        bool answer;
        bool hidden_after;
    } cases[] = {
        {"visible", true, true, false, false, true, true},
        {"minimised", true, true, true, false, false, false},
        {"hidden already", true, false, false, false, false, true},
        {"no window", false, false, false, false, false, false},
        {"questions fail", true, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        if (c.exists) {
            open(shell, "main", c.visible);
            shell.frames["main"].minimized = c.minimized;
        }
        if (c.failing) shell.failing.push_back("main");
        EXPECT_EQ(hide_main_window(shell), c.answer);
        if (c.exists) {
            EXPECT_EQ(!shell.frames["main"].visible, c.hidden_after);
            EXPECT_EQ(shell.frames["main"].minimized, c.minimized);
        }
    }
}
TEST(PageWindows, AFailedCreationIsLoggedAndNothingElseHappens) {
    CapturedLog* log = captured_log();
    const struct {
        const char* name;
        std::function<void(TestShell&)> run;
        const char* line;
        Calls calls;
    } cases[] = {
        {"main",
         [](TestShell& s) { show_main_window(s, recording_pages(s), {}, std::string("general")); },
         "mirvane_lib::page_windows main window: CreateWindowExW failed",
         {}},
        {"editor",
         [](TestShell& s) {
             open_editor(s, recording_pages(s), "capture=1", "Mirvane Editor", sh::Theme::System);
         },
         "mirvane_lib::page_windows editor window: CreateWindowExW failed",
         {"destroy preview"}},
        {"preview",
         [](TestShell& s) {
             show_preview(s, recording_pages(s), recording_system(s, {}), "id=1", std::nullopt);
         },
         "mirvane_lib::page_windows preview window: CreateWindowExW failed",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        shell.refuse_creation = true;
        if (log) {
            std::lock_guard lock(log->mutex);
            log->lines.clear();
        }
        c.run(shell);
        EXPECT_EQ(shell.calls, c.calls);
        EXPECT_TRUE(shell.frames.empty());
        if (log) {
            std::lock_guard lock(log->mutex);
            EXPECT_EQ(log->lines, std::vector<std::string>{c.line});
        }
    }
}

}  // namespace
}  // namespace mirvane_lib::page_windows
