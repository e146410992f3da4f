// Real X input on a frame that draws its page: its drag regions move the
// window, the rest reaches the page, hot keys and clipboard keys stay out.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/src/page_windows/window_options.h"
#include "app/src/win/shell/application.h"
#include "app/tests/win/shell/page_frames_support.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/window_class.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::shell {
namespace {

using namespace mirvane_lib::win::shell::test;

RECT window_rect(HWND hwnd) {
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    return outer;
}

// Searches the recorded text, so it matches a key press as well as a mouse press: both carry the
// action "down". Moves and releases don't count, and an empty record gives false.
bool has_press(const std::vector<std::string>& inputs) {
    for (const auto& line : inputs) {
        if (line.find("\"action\":\"down\"") != std::string::npos) return true;
    }
    return false;
}

// Real X input, as the user drags and double-clicks the page's header.
TEST(FrameInput, MoveAndMaximiseByThePagesDragRegionWhichThePageNeverSeesPressed) {
    // The view is declared before the application that is given it, so it is destroyed after it.
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto shown = app.show_or_create(
                mirvane_lib::page_windows::editor_window_options("capture=1", "Editor", {}),
                nullptr);
            if (!shown) return shown.error();
            // The header, less a button in it.
            return app.set_drag_regions("editor", {{{0, 0, 1180, 52}}, {{100, 10, 28, 28}}});
        },
        [&] {
            // A failed ASSERT in this lambda leaves only the lambda, not the test function around
            // it.
            const HWND hwnd = drawn_in_front(app, view, "editor");
            ASSERT_TRUE(hwnd);
            const auto bounds = view.bounds("editor");
            ASSERT_TRUE(bounds);
            // Drag regions are in CSS pixels while window coordinates are physical, so points are
            // scaled first. At 144 DPI the scale is 1.5 and the point (300, 20) becomes (450, 30)
            // in the client area.
            const double scale = GetDpiForWindow(hwnd) / 96.0;
            auto at = [&](double x, double y) {
                POINT point{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
                ClientToScreen(hwnd, &point);
                return point;
            };
            // Asks the window the question the system asks before it treats a press as one on a
            // caption. SendMessageW returns only once the window procedure has answered, and the
            // point must be in screen coordinates.
            auto hit = [&](POINT point) {
                return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
            };
            // The region covers y from 0 up to 52, and the hole in it covers x 100 to 128 and y 10
            // to 38. So (300, 20) is caption, (110, 20) lies in the hole and (300, 60) is below
            // the header.
            EXPECT_EQ(hit(at(300, 20)), HTCAPTION);
            EXPECT_EQ(hit(at(110, 20)), HTCLIENT);
            EXPECT_EQ(hit(at(300, 60)), HTCLIENT);
            EXPECT_EQ(hit(at(300, -5)), HTCAPTION);  // the frame's own title bar

            const RECT start = window_rect(hwnd);
            POINT from = at(300, 20);
            ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
            // Clears the record just before the drag, so that the later check for presses covers
            // the drag and both double clicks and nothing earlier.
            view.forget_inputs();
            ASSERT_TRUE(test_support::win::xdotool("mousedown 1"));
            // Each step is counted from the starting point, not from the last position, so the
            // eighth ends exactly 80 pixels to the left and 40 down. The window has to have moved
            // by the same amounts.
            for (int step = 1; step <= 8; ++step) {
                ASSERT_TRUE(test_support::win::xdotool("mousemove " +
                                                       std::to_string(from.x - 10 * step) + " " +
                                                       std::to_string(from.y + 5 * step)));
            }
            ASSERT_TRUE(test_support::win::xdotool("mouseup 1"));
            // The window follows the pointer asynchronously, so its position is polled instead of
            // read once. On failure the message reads the rectangle afresh.
            ASSERT_TRUE(eventually([&] {
                const RECT now = window_rect(hwnd);
                return now.left == start.left - 80 && now.top == start.top + 40;
            })) << window_rect(hwnd).left
                << "," << window_rect(hwnd).top;
            // A drag must keep the size, and the view must have been told the new place too, or
            // its bounds would still hold the old x.
            const RECT moved = window_rect(hwnd);
            EXPECT_EQ(moved.right - moved.left, start.right - start.left);
            EXPECT_EQ(view.bounds("editor")->x, bounds->x - 80);

            for (const bool maximised : {true, false}) {
                SCOPED_TRACE(maximised ? "maximise" : "restore");
                // Worked out again in each round, because maximising moves the client area on the
                // screen and the old point could miss the header.
                from = at(300, 20);
                ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
                ASSERT_TRUE(test_support::win::xdotool("click --repeat 2 --delay 80 1"));
                ASSERT_TRUE(eventually([&] { return (IsZoomed(hwnd) != FALSE) == maximised; }));
            }
            const RECT restored = window_rect(hwnd);
            // Restoring must bring back the rectangle from after the drag, not the one the window
            // started with.
            EXPECT_TRUE(EqualRect(&moved, &restored));
            // Gives a late press time to arrive; without the wait the check that there is none
            // could pass too early.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(has_press(view.inputs()));

            // Outside the region the page has its presses as before.
            from = at(110, 20);
            // This point is in the hole. The press that arrives here also shows that the record
            // does catch presses, so its emptiness before meant something.
            ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
            ASSERT_TRUE(test_support::win::xdotool("click 1"));
            EXPECT_TRUE(eventually([&] { return has_press(view.inputs()); }));
        });
}

// Counts the hot key's presses; main thread.
std::atomic<int> g_hot_keys{0};
LRESULT CALLBACK hot_key_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    if (msg == WM_HOTKEY) ++g_hot_keys;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(FrameInput, PassRealInputToThePageAndLeaveTheHotKeysAndClipboardShortcutsOut) {
    DrawingView view;
    Application app(test_identity(), view);
    // Kept outside the start callback so that the window, and the hot key bound to it, last for
    // the whole run.
    mv_core::win::UniqueWindow hot_key_window;
    constexpr int kHotKey = 41;
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            mv_core::win::register_window_class({L"MirvanePageFramesHotKey", hot_key_proc});
            // A message-only window is never visible and takes no focus from the frame. It is
            // created in the same callback that registers the hot key, since Windows refuses a hot
            // key for a window of another thread.
            hot_key_window.reset(CreateWindowExW(0, L"MirvanePageFramesHotKey", L"", 0, 0, 0, 0, 0,
                                                 HWND_MESSAGE, nullptr, nullptr, nullptr));
            if (!RegisterHotKey(hot_key_window.get(), kHotKey, MOD_CONTROL | MOD_ALT, 'K')) {
                return mv_core::Error::other("the hot key is taken");
            }
            return open_main(app);
        },
        [&] {
            const HWND hwnd = drawn_in_front(app, view, "main");
            ASSERT_TRUE(hwnd);
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            ASSERT_TRUE(test_support::win::move_mouse(origin.x + 40, origin.y + 30));
            // Waits until the pointer's move has been recorded before clearing; otherwise it could
            // still arrive among the inputs under test.
            ASSERT_TRUE(eventually([&] { return !view.inputs().empty(); }));
            view.forget_inputs();

            ASSERT_TRUE(test_support::win::xdotool("click 1"));
            ASSERT_TRUE(test_support::win::xdotool("click --repeat 2 --delay 50 1"));
            // Button 5 is the X server's wheel-down button, so this must reach the page as a wheel
            // input and not as a press.
            ASSERT_TRUE(test_support::win::xdotool("click 5"));
            ASSERT_TRUE(test_support::win::press_key("shift+a"));
            ASSERT_TRUE(test_support::win::press_key("ctrl+alt+k"));
            // Set before ctrl+v is pressed, because the paste entry checked below has to carry
            // this text.
            view.deliver_clipboard("pasted \u00e9");
            ASSERT_TRUE(test_support::win::press_key("ctrl+v"));
            ASSERT_TRUE(test_support::win::press_key("ctrl+c"));
            ASSERT_TRUE(test_support::win::press_key("Return"));
            // Enter is pressed last, so once its release is the newest entry the earlier keys have
            // been dealt with. The checks for absent keys below rely on that.
            ASSERT_TRUE(eventually([&] {
                const auto got = view.inputs();
                return !got.empty() && got.back().find("\"Enter\"") != std::string::npos &&
                       got.back().find("\"up\"") != std::string::npos;
            }));
            EXPECT_EQ(g_hot_keys.load(), 1);
            const auto got = view.inputs();
            std::string all;
            for (const auto& line : got) all += line + "\n";
            SCOPED_TRACE(all);
            auto has = [&](const std::string& part) { return all.find(part) != std::string::npos; };
            // Moves on by one character after each match, so it counts every occurrence, where
            // has() only tells whether there is one.
            auto count = [&](const std::string& part) {
                std::size_t n = 0;
                for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
                    ++n;
                return n;
            };
            // The same offsets the pointer was moved to. In the entries below, buttons is 1 while
            // the left button is held and already 0 in its release.
            const std::string at = "\"x\":40,\"y\":30,";
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"down\"," + at +
                            "\"button\":\"left\",\"buttons\":1,\"clickCount\":1,\"modifiers\":0}"));
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"up\"," + at +
                            "\"button\":\"left\",\"buttons\":0,\"clickCount\":1,\"modifiers\":0}"));
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"down\"," + at +
                            "\"button\":\"left\",\"buttons\":1,\"clickCount\":2,\"modifiers\":0}"));
            EXPECT_TRUE(
                has("{\"type\":\"wheel\",\"x\":40,\"y\":30,\"deltaX\":0.0,\"deltaY\":100.0"));
            // The press of Shift already carries its own modifier, 8, as does the A typed while it
            // is held.
            EXPECT_TRUE(
                has("\"action\":\"down\",\"key\":\"Shift\",\"code\":\"ShiftLeft\","
                    "\"keyCode\":16,\"modifiers\":8,\"repeat\":false,\"location\":1}"));
            EXPECT_TRUE(
                has("\"action\":\"down\",\"key\":\"A\",\"code\":\"KeyA\",\"keyCode\":65,"
                    "\"modifiers\":8,\"repeat\":false,\"location\":0}"));
            // An exact count, so it also proves that ctrl+alt+k, ctrl+v and ctrl+c produced no
            // character.
            EXPECT_EQ(count("{\"type\":\"char\""), 2u);  // "A" and Enter
            EXPECT_TRUE(has("{\"type\":\"char\",\"text\":\"A\",\"modifiers\":8}"));
            EXPECT_TRUE(has("{\"type\":\"char\",\"text\":\"\\r\",\"modifiers\":0}"));
            EXPECT_TRUE(has("main {\"type\":\"paste\",\"text\":\"pasted \u00e9\"}"));
            EXPECT_TRUE(has("main {\"type\":\"copy\"}"));
            // The hot key and the shortcuts' own keys never reach the page.
            EXPECT_FALSE(has("\"code\":\"KeyK\""));
            EXPECT_FALSE(has("\"code\":\"KeyV\""));
            EXPECT_FALSE(has("\"code\":\"KeyC\""));
            // Only the letter keys of the shortcuts are held back; the page still sees Control
            // itself go down.
            EXPECT_TRUE(has("\"key\":\"Control\",\"code\":\"ControlLeft\""));
        });
    // Done while the window still exists, as it is destroyed only when the test returns.
    UnregisterHotKey(hot_key_window.get(), kHotKey);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
