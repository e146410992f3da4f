// A frame that draws its page: shown only with a picture, kept hidden for
// renewal, stretching its last picture while the page catches up.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/src/page_windows/window_options.h"
#include "app/src/win/shell/application.h"
#include "app/tests/win/shell/page_frames_support.h"
#include "mv-core/src/win/screen.h"

namespace mirvane_lib::win::shell {
namespace {

using namespace mirvane_lib::win::shell::test;

// The card's frame, shown without activation as the program shows it.
HWND show_card(Application& app) {
    const HWND card = frame_handle(app, "preview");
    if (card) ShowWindowAsync(card, SW_SHOWNOACTIVATE);
    return card;
}

TEST(Frame, ShowOnlyOnceTheFirstPictureIsPaintedAndCapturesSeeIt) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_main(app); },
        [&] {
            const HWND hwnd = frame_handle(app, "main");
            ASSERT_TRUE(hwnd);
            const auto bounds = view.bounds("main");
            ASSERT_TRUE(bounds);
            RECT client{};
            GetClientRect(hwnd, &client);
            EXPECT_EQ(bounds->width, client.right);
            EXPECT_EQ(bounds->height, client.bottom);
            EXPECT_EQ(bounds->scale, GetDpiForWindow(hwnd) / 96.0);
            // The viewer is told to draw it, but the window waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(visible(hwnd));
            auto calls = view.calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "shown main"), calls.end());

            const Image picture = pattern(bounds->width, bounds->height);
            view.deliver("main", Image(picture));
            ASSERT_TRUE(eventually([&] { return visible(hwnd); }));
            ASSERT_TRUE(comes_to_show(hwnd, picture));

            // A smaller picture (of a size the page had before): stretched
            // over the client, no background shows; the frame stays as it is.
            view.deliver("main", solid(100, 50, 30, 160, 220));
            ASSERT_TRUE(comes_to_show(hwnd, solid(bounds->width, bounds->height, 30, 160, 220)));
            GetClientRect(hwnd, &client);
            EXPECT_EQ(bounds->width, client.right);
            EXPECT_EQ(bounds->height, client.bottom);
        });
}

TEST(Frame, AHiddenCardShowsWithoutActivationOnItsFirstPictureAndAPageWithoutOneAfterASecond) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_card(app, true); },
        [&] {
            const HWND card = frame_handle(app, "preview");
            ASSERT_TRUE(card);
            // As the program shows the card: straight, without activation.
            const HWND before = GetForegroundWindow();
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(visible(card));
            view.deliver("preview", pattern(360, 268));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            EXPECT_NE(GetForegroundWindow(), card);
            EXPECT_EQ(GetForegroundWindow(), before);
            RECT outer{};
            GetWindowRect(card, &outer);
            EXPECT_EQ(outer.left, 300);
            EXPECT_EQ(outer.top, 200);

            // A page that never sends a picture still shows, after a second.
            auto editor = app.call_on_main<bool>([&]() -> mv_core::Result<bool> {
                auto shown = app.show_or_create(
                    mirvane_lib::page_windows::editor_window_options("capture=1", "Editor", {}),
                    nullptr);
                if (!shown) return shown.error();
                return true;
            });
            ASSERT_TRUE(editor);
            const HWND editor_window = frame_handle(app, "editor");
            EXPECT_FALSE(visible(editor_window));
            EXPECT_TRUE(eventually([&] { return visible(editor_window); }));
        });
}

TEST(Frame, AParkedCardComesBackOnlyWithItsNewPageContentsPicture) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_card(app, true); },
        [&] {
            const HWND card = show_card(app);
            ASSERT_TRUE(card);
            const Image first = pattern(360, 268);
            view.deliver("preview", Image(first));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            EXPECT_FALSE(app.renew("preview", "preview.html?id=2")) << "not parked yet";

            ASSERT_TRUE(app.park("preview"));
            EXPECT_TRUE(eventually([&] { return !visible(card); }));
            EXPECT_TRUE(app.is_parked("preview"));
            EXPECT_EQ(frame_handle(app, "preview"), card) << "the same window, kept";

            ASSERT_TRUE(app.renew("preview", "preview.html?id=2"));
            EXPECT_FALSE(app.is_parked("preview"));
            const auto calls = view.calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "renew preview preview.html?id=2"),
                      calls.end());
            // Shown again, it waits for a picture of the new content: the
            // old one is not painted, not even at first.
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(visible(card));
            const Image second = solid(360, 268, 30, 160, 220);
            view.deliver("preview", Image(second));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            EXPECT_TRUE(comes_to_show(card, second));
        });
}

TEST(Frame, AFrameWhoseViewDoesNotDrawItIsNotParked) {
    sh::test::RecordingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_card(app, false); },
        [&] {
            EXPECT_FALSE(app.park("preview"));
            EXPECT_FALSE(app.is_parked("preview"));
            EXPECT_FALSE(app.park("nothing"));
        });
}

// A viewer that shows its pages in windows of its own sends no pictures:
// such a card is closed, not kept, though its view could draw.
TEST(Frame, AFrameThatNeverGotAPictureIsNotParked) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_card(app, false); },
        [&] {
            EXPECT_FALSE(app.park("preview"));
            EXPECT_FALSE(app.is_parked("preview"));
        });
}

// Blue, green, red of a picture's left and right halves.
constexpr std::uint8_t kLeftHalf[3] = {220, 80, 20};
constexpr std::uint8_t kRightHalf[3] = {20, 140, 240};

Image halves(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = x < width / 2 ? kLeftHalf : kRightHalf;
            pixels.insert(pixels.end(), {c[0], c[1], c[2], 255});
        }
    }
    return Image::from_raw(width, height, std::move(pixels)).value();
}

// How many pixels of the grab are not the colour of the half of the client
// they stand in (a few columns at the seam may blend).
std::size_t off_halves(const mv_core::win::screen::ScreenBitmap& grabbed) {
    const int width = static_cast<int>(grabbed.width());
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < grabbed.height(); ++y) {
        const auto row = grabbed.view().row(y);
        for (int x = 0; x < width; ++x) {
            if (std::abs(x - width / 2) <= 3) continue;
            const std::uint8_t* want = x < width / 2 ? kLeftHalf : kRightHalf;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(row[x * 4 + c]) - int(want[c])) > 8) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// Until the page draws the new size, its last picture covers the client
// stretched: no part of the page sits in a corner, none is cut off.
TEST(Frame, AResizedFrameStretchesItsLastPictureOverTheWholeClient) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app, [&] { return open_card(app, true); },
        [&] {
            const HWND card = show_card(app);
            ASSERT_TRUE(card);
            view.deliver("preview", halves(360, 268));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            for (const sh::PhysicalSize size : {sh::PhysicalSize{560, 420}, {200, 150}}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
                ASSERT_TRUE(app.set_inner_size("preview", size));
                std::optional<mv_core::win::screen::ScreenBitmap> grabbed;
                EXPECT_TRUE(eventually(
                    [&] {
                        grabbed = grab_client(card);
                        return grabbed && grabbed->width() == std::uint32_t(size.width) &&
                               off_halves(*grabbed) == 0;
                    },
                    std::chrono::seconds(3)))
                    << (grabbed ? off_halves(*grabbed) : 0) << " pixels off";
            }
        });
}

// A main window prepared hidden: kept once its page has sent a picture,
// never shown by that picture, and shown on its renewal only with a new one.
TEST(Frame, APreparedWindowIsKeptOnceDrawnAndShowsOnlyWithAPictureAfterItsRenewal) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            sh::FrameOptions options = mirvane_lib::page_windows::main_window_options(
                mv_core::config::Config::defaults(), std::nullopt, {});
            options.visible = false;
            options.parked = true;
            auto made = app.show_or_create(options, nullptr);
            if (!made) return made.error();
            return {};
        },
        [&] {
            const HWND main = frame_handle(app, "main");
            ASSERT_TRUE(main);
            EXPECT_FALSE(app.is_parked("main")) << "no picture yet";
            const auto size = app.inner_size("main");
            ASSERT_TRUE(size);
            view.deliver("main", pattern(size->width, size->height));
            ASSERT_TRUE(eventually([&] { return app.is_parked("main"); }));
            EXPECT_FALSE(visible(main));

            ASSERT_TRUE(app.renew("main", "index.html"));
            ShowWindowAsync(main, SW_SHOW);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(visible(main)) << "the picture of before the renewal is not shown";
            const Image fresh = solid(size->width, size->height, 30, 160, 220);
            view.deliver("main", Image(fresh));
            ASSERT_TRUE(eventually([&] { return visible(main); }));
            EXPECT_TRUE(comes_to_show(main, fresh));
            // Kept hidden again, it does not hold up the exit that follows.
            EXPECT_TRUE(app.park("main"));
        });
}

}  // namespace
}  // namespace mirvane_lib::win::shell
