#include "app/src/page_windows/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/page_windows/window_options.h"
#include "app/tests/captured_log.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::page_windows {
namespace {

namespace sh = mirvane_lib::shell;
using Calls = std::vector<std::string>;

constexpr char kOrigin[] = "http://127.0.0.1:49152";

// A shell whose frames have a native window, and which can refuse to
// create one; with `keeps_pages`, it parks frames as a shell whose view
// draws the pages does, and `refuse_renewal` makes it fail to renew one.
class TestShell : public sh::test::RecordingShell {
public:
    std::uintptr_t handle = 0;
    bool refuse_creation = false;
    bool keeps_pages = false;
    bool refuse_renewal = false;
    std::vector<std::string> parked;

    mv_core::Status<> park(const std::string& label) override {
        if (!keeps_pages) return RecordingShell::park(label);
        calls.push_back("park " + label);
        if (!frames.count(label)) return mv_core::Error::other("no window labelled " + label);
        frames[label].visible = false;
        if (!is_parked(label)) parked.push_back(label);
        return {};
    }
    bool is_parked(const std::string& label) override {
        return std::find(parked.begin(), parked.end(), label) != parked.end();
    }
    mv_core::Status<> renew(const std::string& label, const std::string& address) override {
        calls.push_back("renew " + label + " " + address);
        if (!is_parked(label) || refuse_renewal) return mv_core::Error::other("not parked");
        parked.erase(std::find(parked.begin(), parked.end(), label));
        frames[label].options.address = address;
        return {};
    }

    mv_core::Result<sh::FrameShow> show_or_create(const sh::FrameOptions& options,
                                                  std::function<void()> when_existing) override {
        if (refuse_creation && !frames.count(options.label)) {
            return mv_core::Error::other("CreateWindowExW failed");
        }
        return RecordingShell::show_or_create(options, std::move(when_existing));
    }
    mv_core::Result<std::uintptr_t> native_handle(const std::string& label) override {
        if (!frames.count(label)) return mv_core::Error::other("no window labelled " + label);
        return handle;
    }
};

// Events and native shows go into the shell's call list, so that their
// order against the shell's requests shows.
Pages recording_pages(TestShell& shell) {
    return {kOrigin, [&shell](std::string_view event, const mv_core::json::OrderedTree& payload,
                              std::optional<std::string> label) {
                shell.calls.push_back("event " + std::string(event) + " " + payload.dump() + " " +
                                      label.value_or("*"));
            }};
}

PreviewSystem recording_system(TestShell& shell, std::vector<mv_core::screen::MonitorInfo> list) {
    return {[list] { return list; },
            [&shell](std::uintptr_t handle) {
                shell.calls.push_back("show-no-activate " + std::to_string(handle));
            }};
}

void open(TestShell& shell, const std::string& label, bool visible = true) {
    sh::FrameOptions options;
    options.label = label;
    shell.frames[label] = {options, visible, false, {}, {}, {}};
}

using testing_support::captured_log;
using testing_support::CapturedLog;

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

TEST(OpenEditor, ClosesTheCardFirstThenUpdatesOrCreatesTheEditor) {
    {
        SCOPED_TRACE("editor open");
        TestShell shell;
        open(shell, "preview");
        open(shell, "editor");
        open(shell, "main");
        open_editor(shell, recording_pages(shell), "history=12", "Mirvane Editor", sh::Theme::Dark);
        EXPECT_EQ(shell.calls, (Calls{"destroy preview", "event editor:open \"history=12\" editor",
                                      "unminimize editor", "show editor", "focus editor"}));
        EXPECT_FALSE(shell.frames.count("preview"));
    }
    {
        SCOPED_TRACE("editor missing");
        TestShell shell;
        open(shell, "preview");
        open_editor(shell, recording_pages(shell), "capture=3", "Éditeur Mirvane", sh::Theme::Dark);
        EXPECT_EQ(shell.calls, (Calls{"destroy preview", "create editor editor.html?capture=3"}));
        const sh::FrameOptions& made = shell.frames.at("editor").options;
        EXPECT_EQ(made.title, "Éditeur Mirvane");
        EXPECT_EQ(made.theme, sh::Theme::Dark);
        EXPECT_EQ(made.maximised, std::optional<bool>(false));
        EXPECT_EQ(made.inner_size->width, 1180);
        EXPECT_EQ(made.inner_size->height, 800);
        EXPECT_EQ(made.min_inner_size->width, 760);
        EXPECT_EQ(made.min_inner_size->height, 520);
        EXPECT_TRUE(made.visible && made.focused && made.centred && made.resizable);
        EXPECT_TRUE(made.navigation_filter("http://127.0.0.1:49152/editor.html?capture=3"));
    }
    {
        SCOPED_TRACE("no card");
        TestShell shell;
        open_editor(shell, recording_pages(shell), "capture=4", "Mirvane Editor", sh::Theme::Light);
        EXPECT_EQ(shell.calls, (Calls{"destroy preview", "create editor editor.html?capture=4"}));
        EXPECT_EQ(shell.frames.at("editor").options.theme, sh::Theme::Light);
    }
}

TEST(ShowPreview, MakesSizesPlacesAndShowsANewCardWithoutActivation) {
    mv_core::screen::MonitorInfo left, primary;
    left.work = {-1920, 0, 1920, 1040};
    left.dpi = 96;
    primary.work = {0, 0, 2560, 1400};
    primary.dpi = 144;
    primary.primary = true;
    const struct {
        const char* name;
        std::optional<std::uint64_t> monitor;
        std::uintptr_t handle;
        Calls expected;
    } cases[] = {
        {"on the named monitor",
         0,
         77,
         {"create preview preview.html?id=5", "position preview", "size preview",
          "show-no-activate 77"}},
        {"out of range: the primary",
         2,
         77,
         {"create preview preview.html?id=5", "position preview", "size preview",
          "show-no-activate 77"}},
        {"no native window: the plain show",
         std::nullopt,
         0,
         {"create preview preview.html?id=5", "position preview", "size preview", "show preview"}},
    };
    const sh::PhysicalSize sizes[] = {{360, 268}, {540, 402}, {540, 402}};
    const sh::PhysicalPosition places[] = {{-376, 756}, {1996, 974}, {1996, 974}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        TestShell shell;
        shell.handle = c.handle;
        show_preview(shell, recording_pages(shell), recording_system(shell, {left, primary}),
                     "id=5", c.monitor);
        EXPECT_EQ(shell.calls, c.expected);
        const auto& card = shell.frames.at("preview");
        EXPECT_EQ(card.size, sizes[i]);
        EXPECT_EQ(card.position, places[i]);
        const sh::FrameOptions& made = card.options;
        EXPECT_FALSE(made.visible || made.focused || made.decorations || made.resizable);
        EXPECT_TRUE(made.shadow && made.always_on_top && made.excluded_from_capture);
        EXPECT_FALSE(made.taskbar_button);
        EXPECT_FALSE(made.inner_size || made.min_inner_size);
        EXPECT_EQ(made.title, "Mirvane");
    }
}

TEST(ShowPreview, AnOpenCardTakesTheQueryAndStaysWhereItIs) {
    TestShell shell;
    shell.handle = 9;
    mv_core::screen::MonitorInfo other;
    other.work = {5000, 0, 1920, 1040};
    const PreviewSystem system = recording_system(shell, {other});
    show_preview(shell, recording_pages(shell), system, "id=1", std::nullopt);
    const auto place = shell.frames.at("preview").position;
    shell.calls.clear();
    show_preview(shell, recording_pages(shell), system, "gif=2", 0);
    EXPECT_EQ(shell.calls, (Calls{"event preview:show \"gif=2\" *", "show-no-activate 9"}));
    EXPECT_EQ(shell.frames.at("preview").position, place);
    EXPECT_EQ(shell.frames.at("preview").options.address, "preview.html?id=1");

    shell.calls.clear();
    emit_preview_show(recording_pages(shell), "id=1&view=text");
    EXPECT_EQ(shell.calls, Calls{"event preview:show \"id=1&view=text\" *"});
}

TEST(ClosePreview, KeepsTheCardHiddenWhereTheShellCanElseDestroysIt) {
    const struct {
        const char* name;
        bool keeps_pages;
        Calls calls;
        bool kept;
    } cases[] = {
        {"a shell that keeps pages", true, {"park preview", "park preview"}, true},
        {"a shell that keeps none", false, {"destroy preview", "destroy preview"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestShell shell;
        shell.keeps_pages = c.keeps_pages;
        open(shell, "preview");
        close_preview(shell);
        close_preview(shell);  // closed already: no harm
        EXPECT_EQ(shell.calls, c.calls);
        EXPECT_EQ(shell.frames.count("preview"), c.kept ? 1U : 0U);
        EXPECT_FALSE(preview_in_use(shell));
    }
    TestShell none;
    none.keeps_pages = true;
    close_preview(none);  // nothing to close: destroyed, which fails quietly
    EXPECT_EQ(none.calls, (Calls{"park preview", "destroy preview"}));
}

TEST(ShowPreview, AKeptCardComesBackForTheNewQueryPlacedAsANewOne) {
    mv_core::screen::MonitorInfo first, second;
    first.work = {0, 0, 1920, 1040};
    first.dpi = 96;
    first.primary = true;
    second.work = {1920, 0, 2560, 1400};
    second.dpi = 144;
    TestShell shell;
    shell.handle = 9;
    shell.keeps_pages = true;
    const PreviewSystem system = recording_system(shell, {first, second});
    show_preview(shell, recording_pages(shell), system, "id=1", 0);
    EXPECT_TRUE(preview_in_use(shell));
    close_preview(shell);
    shell.frames.at("preview").position = {5, 5};  // moved by the user before
    shell.calls.clear();

    show_preview(shell, recording_pages(shell), system, "id=2", 1);
    // Renewed before its page hears of the query, placed, then shown.
    EXPECT_EQ(shell.calls,
              (Calls{"renew preview preview.html?id=2", "event preview:show \"id=2\" *",
                     "position preview", "size preview", "show-no-activate 9"}));
    const auto& card = shell.frames.at("preview");
    EXPECT_EQ(card.size, (sh::PhysicalSize{540, 402}));
    EXPECT_EQ(card.position, (sh::PhysicalPosition{3916, 974}));
    EXPECT_TRUE(preview_in_use(shell));
}

TEST(ShowPreview, AKeptCardThatCannotBeRenewedMakesWayForANewOne) {
    TestShell shell;
    shell.keeps_pages = true;
    shell.refuse_renewal = true;
    show_preview(shell, recording_pages(shell), recording_system(shell, {}), "id=1", std::nullopt);
    close_preview(shell);
    shell.calls.clear();
    show_preview(shell, recording_pages(shell), recording_system(shell, {}), "id=2", std::nullopt);
    EXPECT_EQ(shell.calls, (Calls{"renew preview preview.html?id=2", "destroy preview",
                                  "create preview preview.html?id=2", "position preview",
                                  "size preview", "show preview"}));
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
