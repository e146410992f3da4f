#include "app/src/win/shell/drag_hit_test.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/window_class.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;

constexpr int kLeft = 100;
constexpr int kTop = 100;

// A header 40 CSS pixels high with a button at 300..360 x 8..32.
const sh::DragRegions kHeader{{{0, 0, 400, 40}}, {{300, 8, 60, 24}}};

// A window whose client area starts at (kLeft, kTop) on the screen.
mv_core::win::UniqueWindow client_at_known_place() {
    mv_core::win::register_window_class({L"MirvaneDragHitTest", DefWindowProcW});
    return mv_core::win::UniqueWindow(CreateWindowExW(0, L"MirvaneDragHitTest", L"", WS_POPUP,
                                                      kLeft, kTop, 800, 400, nullptr, nullptr,
                                                      GetModuleHandleW(nullptr), nullptr));
}

LPARAM screen(int client_x, int client_y) { return MAKELPARAM(kLeft + client_x, kTop + client_y); }

TEST(PageHitTest, MakesTheDragRegionsACaptionAtTheFramesDpi) {
    const auto window = client_at_known_place();
    ASSERT_TRUE(window);
    const struct {
        UINT dpi;
        int x;
        int y;
        LRESULT answer;
    } cases[] = {
        {96, 10, 10, HTCAPTION},
        {96, 399, 39, HTCAPTION},
        {96, 400, 10, HTCLIENT},
        {96, 10, 40, HTCLIENT},
        {96, 320, 20, HTCLIENT},
        {96, 350, 5, HTCAPTION},
        {96, 100, 50, HTCLIENT},
        // At 144 DPI the header is 60 pixels high, the button at 450..540.
        {144, 320, 20, HTCAPTION},
        {144, 100, 50, HTCAPTION},
        {144, 100, 60, HTCLIENT},
        {144, 460, 20, HTCLIENT},
        {144, 599, 5, HTCAPTION},
        {144, 600, 5, HTCLIENT},
        // A DPI the frame could not read counts as 96.
        {0, 320, 20, HTCLIENT},
        {0, 100, 50, HTCLIENT},
        {0, 10, 10, HTCAPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(page_hit_test(window.get(), screen(c.x, c.y), HTCLIENT, kHeader, c.dpi),
                  c.answer);
    }
}

TEST(PageHitTest, LeavesTheSystemsAnswerOutsideTheClientAreaAndWithoutRegions) {
    const auto window = client_at_known_place();
    ASSERT_TRUE(window);
    // The borders, the title bar and the buttons stay what the system says,
    // even where a region would reach.
    for (const LRESULT system : {HTLEFT, HTTOP, HTCAPTION, HTCLOSE, HTNOWHERE}) {
        EXPECT_EQ(page_hit_test(window.get(), screen(10, 10), system, kHeader, 96), system);
    }
    EXPECT_EQ(page_hit_test(window.get(), screen(10, 10), HTCLIENT, {}, 96), HTCLIENT);
    const sh::DragRegions holes_only{{}, {{0, 0, 400, 40}}};
    EXPECT_EQ(page_hit_test(window.get(), screen(10, 10), HTCLIENT, holes_only, 96), HTCLIENT);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
