/*
 * Checks the window queries against live windows: the test process's own painted ones and those of
 * helper processes, whose position, size and title are passed on the command line. A helper is
 * found by its class and title, so helpers running together need different titles. The tests then
 * read back titles, names and frames, or look up a handle in the candidate list to check order,
 * clipping and exclusion.
 */
#include "mv-core/src/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mv-core/src/win/utf16.h"
#include "mv-core/tests/win/helper_process.h"
#include "mv-core/tests/win/test_window.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::window {
namespace {

constexpr wchar_t kHelperClass[] = L"MirvaneTestHelper";

// The helper's window with this title.
HWND find_helper_window(const std::wstring& title) {
    // Up to 50 tries, each followed by 20 ms of pumping, so about a second passes before null is
    // returned. Pumping rather than sleeping keeps this thread's own windows responsive.
    for (int i = 0; i < 50; ++i) {
        if (HWND found = FindWindowW(kHelperClass, title.c_str())) return found;
        test_support::win::pump_messages_for(20);
    }
    return nullptr;
}

// The index doubles as the Z-order rank: a smaller one is nearer the front, and -1 means the
// window is not listed.
std::ptrdiff_t position_of(const std::vector<WindowCandidate>& list, HWND hwnd) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const WindowCandidate& c) { return c.hwnd == hwnd; });
    return it == list.end() ? -1 : it - list.begin();
}

TEST(WindowInformation, ReportsAnotherProgramsWindow) {
    // The title holds é and a check mark as UTF-8 bytes. It goes out as UTF-16 and must come back
    // as the same bytes; the quotes below keep its spaces within one argument.
    const std::string title = "Helper caf\xc3\xa9 \xe2\x9c\x93";
    test::HelperProcess helper(L"window", L"150 120 300 200 \"" + to_utf16(title) + L"\"");
    ASSERT_TRUE(helper.ready());
    HWND hwnd = find_helper_window(to_utf16(title));
    ASSERT_TRUE(hwnd);

    const WindowInfo info = window_info(hwnd);
    EXPECT_EQ(info.title, title);
    EXPECT_EQ(info.class_name, "MirvaneTestHelper");
    EXPECT_EQ(info.process, "mv-core-test-helper.exe");
    EXPECT_EQ(frame_rect(hwnd), (Rect{150, 120, 300, 200}));
}

TEST(WindowInformation, CutsLongTitlesAndKeepsNonAscii) {
    test::PaintedWindow window({10, 10, 50, 50});
    ASSERT_TRUE(window.get());
    // The 600-character title must come back as its first 511. In the second case the emoji is a
    // surrogate pair in UTF-16 and must become one four-byte UTF-8 sequence.
    const struct {
        std::wstring title;
        std::string expected;
    } cases[] = {
        {std::wstring(600, L'x'), std::string(511, 'x')},
        {L"\u00e9t\u00e9 \U0001F600", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 20));
        SetWindowTextW(window.get(), c.title.c_str());
        const WindowInfo info = window_info(window.get());
        EXPECT_EQ(info.title, c.expected);
        EXPECT_EQ(info.class_name, "MirvaneTestPainted");
        EXPECT_EQ(info.process, "mv-core-tests.exe");
    }
}

TEST(WindowInformation, CandidatesAreOtherProgramsWindowsInZOrder) {
    // Topmost and well inside the bounds, so its absence from the list comes down to belonging to
    // this process.
    test::PaintedWindow own({200, 200, 300, 300});
    test::HelperProcess back(L"window", L"100 100 300 300 back");
    test::HelperProcess front(L"window", L"250 250 300 300 front topmost");
    test::HelperProcess sliver(L"window", L"1917 500 100 100 sliver topmost");
    ASSERT_TRUE(own.get());
    ASSERT_TRUE(back.ready());
    ASSERT_TRUE(front.ready());
    ASSERT_TRUE(sliver.ready());
    HWND back_window = find_helper_window(L"back");
    HWND front_window = find_helper_window(L"front");
    ASSERT_TRUE(back_window && front_window);

    const Rect bounds{0, 0, 1920, 1080};
    const std::vector<WindowCandidate> list = snapping_candidates(bounds);
    const std::ptrdiff_t back_at = position_of(list, back_window);
    const std::ptrdiff_t front_at = position_of(list, front_window);
    // These asserts guard the indexing below: -1 cast to size_t would be far out of range.
    ASSERT_GE(back_at, 0);
    ASSERT_GE(front_at, 0);
    // The topmost helper must be listed before the ordinary one.
    EXPECT_LT(front_at, back_at);
    EXPECT_EQ(list[static_cast<std::size_t>(front_at)].rect, (Rect{250, 250, 300, 300}));
    EXPECT_EQ(position_of(list, own.get()), -1);
    // Only 3 pixels of it lie within the bounds.
    EXPECT_EQ(position_of(list, find_helper_window(L"sliver")), -1);

    // Clipped to smaller bounds.
    const std::vector<WindowCandidate> clipped = snapping_candidates({0, 0, 200, 200});
    const std::ptrdiff_t at = position_of(clipped, back_window);
    ASSERT_GE(at, 0);
    // The window spans 100 to 400 on both axes; cut at 200, it keeps 100 by 100 pixels.
    EXPECT_EQ(clipped[static_cast<std::size_t>(at)].rect, (Rect{100, 100, 100, 100}));
    // This one starts at 250, beyond the smaller bounds, so nothing of it is left.
    EXPECT_EQ(position_of(clipped, front_window), -1);
}

TEST(WindowInformation, MinimisedAndClickThroughWindowsAreNoCandidates) {
    test::HelperProcess helper(L"window", L"300 300 200 200 hidden-later");
    ASSERT_TRUE(helper.ready());
    HWND hwnd = find_helper_window(L"hidden-later");
    ASSERT_TRUE(hwnd);
    const Rect bounds{0, 0, 1920, 1080};
    // The window has to be listed first, or the later -1 results would prove nothing.
    ASSERT_GE(position_of(snapping_candidates(bounds), hwnd), 0);

    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    EXPECT_EQ(position_of(snapping_candidates(bounds), hwnd), -1);
    // Taking the style off again and finding the window listed ensures that the last check fails
    // it for being minimised, not for being click-through.
    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    EXPECT_GE(position_of(snapping_candidates(bounds), hwnd), 0);
    ShowWindow(hwnd, SW_MINIMIZE);
    // The window belongs to another process, so it gets some time to carry out the change.
    test_support::win::pump_messages_for(100);
    EXPECT_EQ(position_of(snapping_candidates(bounds), hwnd), -1);
}

TEST(WindowInformation, ForegroundWindowIsTheActiveRootWithItsFrame) {
    // An extended style of 0 makes this window not topmost, so it has to come forward by
    // activation.
    test::PaintedWindow window({400, 300, 240, 160}, {}, 0);
    ASSERT_TRUE(window.get());
    SetForegroundWindow(window.get());
    test_support::win::pump_messages_for(100);
    const auto foreground = foreground_window();
    ASSERT_TRUE(foreground);
    EXPECT_EQ(foreground->first, window.get());
    EXPECT_EQ(foreground->second, (Rect{400, 300, 240, 160}));
}

}  // namespace
}  // namespace mv_core::win::window
