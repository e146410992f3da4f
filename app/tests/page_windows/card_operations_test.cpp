#include <gtest/gtest.h>

#include <string>

#include "app/src/page_windows/operations.h"
#include "app/tests/page_windows/operations_fixture.h"

namespace mirvane_lib::page_windows {
namespace {

using namespace test;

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

}  // namespace
}  // namespace mirvane_lib::page_windows
