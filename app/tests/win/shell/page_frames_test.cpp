/*
 * Drives a real Application and its native windows to check when a page frame shows, is parked and
 * renewed, how it stretches its picture and which input it passes on. The tests open their frame
 * in the start step of run_shell, inside the loop, and then act from a second thread: they hand
 * over pictures through DrawingView and look at the window, the screen and the recorded input.
 * Where something must happen they poll with eventually; where it must not, they sleep for a fixed
 * time and look once. The grabs read the screen itself, so nothing else may cover the window.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/src/page_windows/window_options.h"
#include "app/src/shell/host/input_message.h"
#include "app/src/win/shell/application.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/window_class.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;
using mv_core::image::Image;

// Set by an initialiser at namespace scope, so that it takes effect before a test makes its first
// window. Client sizes, mouse positions and grabs then all count in physical pixels and can be
// compared directly.
const bool kDpiAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

// A viewer that draws into the frames: it records the input the frames
// pass on (as the driver channel's JSON) and hands them pictures through
// the same handlers the host's routes call.
class DrawingView : public sh::test::RecordingView {
public:
    // The answer that sets this view apart from the plain RecordingView, whose frame the tests
    // expect not to be parked.
    bool draws_in_frame() const override { return true; }
    void send_input(const std::string& label, const sh::PageInput& input) override {
        std::lock_guard lock(mutex_);
        // One line per event, the label first, such as main {"type":"copy"}; the tests search
        // these lines as text, so the order of the JSON's fields matters to them.
        inputs_.push_back(label + " " + mirvane_lib::shell::host::input_event_json(input).dump());
    }
    void set_surface_handlers(sh::PageSurfaceHandlers handlers) override {
        std::lock_guard lock(mutex_);
        handlers_ = std::move(handlers);
    }

    void deliver(const std::string& label, Image frame) {
        // The handler is copied out under the lock and called after the lock is released. If it
        // were called with the mutex held, a call back into send_input on the same thread would
        // lock the mutex twice.
        auto handler = handlers().frame;
        // An empty handler means the shell has not set any yet; the failure is recorded and
        // deliver returns, but the caller goes on.
        ASSERT_TRUE(handler);
        handler(label, std::move(frame));
    }
    void deliver_clipboard(const std::string& text) {
        auto handler = handlers().clipboard;
        ASSERT_TRUE(handler);
        handler(text);
    }
    // Returns a copy, so a test can walk through the lines while the shell adds more.
    std::vector<std::string> inputs() {
        std::lock_guard lock(mutex_);
        return inputs_;
    }
    // Called just before the step under test, so that what the mouse did on its way there is not
    // taken for its result.
    void forget_inputs() {
        std::lock_guard lock(mutex_);
        inputs_.clear();
    }

private:
    sh::PageSurfaceHandlers handlers() {
        std::lock_guard lock(mutex_);
        return handlers_;
    }
    // Guards both fields below: the shell sets the handlers and adds input while the driving
    // thread reads them.
    std::mutex mutex_;
    std::vector<std::string> inputs_;
    sh::PageSurfaceHandlers handlers_;
};

sh::ShellIdentity test_identity() {
    sh::ShellIdentity identity;
    // The process id gives test processes that run side by side different identifiers.
    identity.identifier = "mirvane-page-frames-test-" + std::to_string(GetCurrentProcessId());
    return identity;
}

// Calls check about every 20 ms until it holds or the limit has passed. The check may keep what it
// found in a captured variable, as the grabs below do, so that the test can use the last result
// afterwards.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look after the deadline: something that came true during the final sleep still
    // counts, and a limit of zero still checks once.
    return check();
}

// A picture no two neighbouring pixels of which are alike.
Image pattern(int width, int height) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel at (10, 4) gets blue 30, green 20 and red (10 ^ 4) + 40 = 54. The bytes
            // wrap at 256, so at x = 86 blue is 258 - 256 = 2, still far from the 255 at x = 85.
            // Neighbours thus differ by more than differing() tolerates, and a shift of one pixel
            // shows.
            pixels.insert(pixels.end(), {std::uint8_t(x * 3), std::uint8_t(y * 5),
                                         std::uint8_t((x ^ y) + 40), 255});
        }
    }
    return Image::from_raw(width, height, std::move(pixels)).value();
}

// Having one colour everywhere, it looks the same at every size, which lets a stretched picture be
// compared exactly.
Image solid(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {blue, green, red, 255});
    return Image::from_raw(width, height, std::move(pixels)).value();
}

// Runs the shell's loop: `start` inside it, then `drive` on a thread of
// its own; the loop ends when `drive` returns.
void run_shell(Application& app, std::function<mv_core::Status<>()> start,
               std::function<void()> drive) {
    // Lives outside the start callback, which returns to the loop long before the driving thread
    // is done.
    std::thread driver;
    auto result = app.run([&]() -> mv_core::Status<> {
        auto started = start();
        // Returned before a thread is made: the loop gets the error, and there is nothing to join
        // below.
        if (!started) return started;
        driver = std::thread([&] {
            drive();
            // Reached also when an ASSERT inside drive fails, since that returns from drive alone.
            // Without this call the loop would go on and the test would hang.
            app.exit(0);
        });
        return {};
    });
    // The thread uses drive and app by reference, so it must end before this function returns.
    // Destroying a std::thread that is still joinable would also end the whole process.
    if (driver.joinable()) driver.join();
    ASSERT_TRUE(result) << result.error().display();
}

HWND frame_handle(Application& app, const std::string& label) {
    // The callers are on the driving thread, so the lookup runs on the loop's thread and needs the
    // loop to be running. The handle travels as an integer, and a failed lookup becomes a null
    // window.
    auto handle = app.call_on_main<std::uintptr_t>(
        [&]() -> mv_core::Result<std::uintptr_t> { return app.native_handle(label); });
    return handle ? reinterpret_cast<HWND>(*handle) : nullptr;
}

bool visible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

// The screen under the client area, as the program's own captures see it.
std::optional<mv_core::win::screen::ScreenBitmap> grab_client(HWND hwnd) {
    RECT client{};
    // A client rectangle starts at (0, 0), so right and bottom are already its width and height;
    // only its place on the screen has to be worked out, by ClientToScreen.
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    auto grabbed = mv_core::win::screen::grab_rect(
        mv_core::Rect{origin.x, origin.y, static_cast<std::uint32_t>(client.right),
                      static_cast<std::uint32_t>(client.bottom)},
        mv_core::win::screen::IncludeCursor::No);
    if (!grabbed) return std::nullopt;
    return std::move(grabbed).value();
}

// How many colour bytes differ by more than 2.
std::size_t differing(const mv_core::image::ImageView& a, const Image& b) {
    std::size_t count = 0;
    // Walks over the size of b, so a must be at least that large; of a larger a only the top left
    // part is compared.
    for (std::uint32_t y = 0; y < b.height(); ++y) {
        const auto row = a.row(y);
        for (std::uint32_t x = 0; x < b.width(); ++x) {
            // Three of the four bytes: alpha is left out of the comparison.
            for (int c = 0; c < 3; ++c) {
                const int got = row[x * 4 + c];
                const int want = b.pixels()[(std::size_t(y) * b.width() + x) * 4 + c];
                // Counts bytes and not pixels: a pixel wrong in all three colours adds 3. A
                // difference of exactly 2 still passes.
                if (std::abs(got - want) > 2) ++count;
            }
        }
    }
    return count;
}

TEST(PageFrames, ShowOnlyOnceTheFirstPictureIsPaintedAndCapturesSeeIt) {
    ASSERT_TRUE(kDpiAware || true);
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&] {
            // The loop wants a status without a value, so the result of show_or_create is reduced
            // to success or an error.
            return app.show_or_create(mirvane_lib::page_windows::main_window_options(
                                          mv_core::config::Config::defaults(), "general", {}),
                                      nullptr)
                           .has_value()
                       ? mv_core::Status<>{}
                       : mv_core::Status<>{mv_core::Error::other("no main window")};
        },
        [&] {
            const HWND hwnd = frame_handle(app, "main");
            ASSERT_TRUE(hwnd);
            const auto bounds = view.bounds("main");
            ASSERT_TRUE(bounds);
            RECT client{};
            GetClientRect(hwnd, &client);
            EXPECT_EQ(bounds->width, client.right);
            EXPECT_EQ(bounds->height, client.bottom);
            // A scale of 1.0 stands for 96 dpi; a window at 144 dpi is expected to report 1.5.
            EXPECT_EQ(bounds->scale, GetDpiForWindow(hwnd) / 96.0);
            // The viewer is told to draw it, but the window waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Staying hidden cannot be polled for, hence the fixed wait before it. The wait is
            // kept well below the second after which a page without a picture is shown anyway.
            EXPECT_FALSE(visible(hwnd));
            auto calls = view.calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "shown main"), calls.end());

            const Image picture = pattern(bounds->width, bounds->height);
            // A copy is sent, because the same picture is compared with the screen afterwards.
            view.deliver("main", Image(picture));
            ASSERT_TRUE(eventually([&] { return visible(hwnd); }));
            std::optional<mv_core::win::screen::ScreenBitmap> grabbed;
            // The window being visible does not yet mean that the picture is on the screen, so the
            // grab is repeated until no colour byte differs.
            ASSERT_TRUE(eventually(
                [&] {
                    grabbed = grab_client(hwnd);
                    return grabbed && differing(grabbed->view(), picture) == 0;
                },
                std::chrono::seconds(3)));

            // A smaller picture (of a size the page had before): stretched
            // over the client, no background shows; the frame stays as it is.
            view.deliver("main", solid(100, 50, 30, 160, 220));
            // Stretching one colour gives that colour again, so the screen must equal a solid
            // picture of the full client size. A picture left at 100 × 50 in a corner would leave
            // other pixels around it and fail.
            ASSERT_TRUE(eventually(
                [&] {
                    grabbed = grab_client(hwnd);
                    return grabbed &&
                           differing(grabbed->view(),
                                     solid(bounds->width, bounds->height, 30, 160, 220)) == 0;
                },
                std::chrono::seconds(3)));
            // Read again from the window, to show that the smaller picture did not resize it.
            GetClientRect(hwnd, &client);
            EXPECT_EQ(bounds->width, client.right);
            EXPECT_EQ(bounds->height, client.bottom);
        });
}

TEST(PageFrames, AHiddenCardShowsWithoutActivationOnItsFirstPictureAndAPageWithoutOneAfterASecond) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto card = app.show_or_create(
                mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
            if (!card) return card.error();
            auto placed = app.set_outer_position("preview", {300, 200});
            if (!placed) return placed;
            return app.set_inner_size("preview", {360, 268});
        },
        [&] {
            const HWND card = frame_handle(app, "preview");
            ASSERT_TRUE(card);
            // As the program shows the card: straight, without activation.
            const HWND before = GetForegroundWindow();
            // The async form only posts the request and does not wait for the window's thread. The
            // frame has no picture yet, so the request must be held back and not lost.
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(visible(card));
            // The same size as the client set in the start step. No second show request follows:
            // the picture alone has to bring up the card that was asked for before.
            view.deliver("preview", pattern(360, 268));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            // Two checks: the card itself did not come to the front, and the window that was there
            // before still is.
            EXPECT_NE(GetForegroundWindow(), card);
            EXPECT_EQ(GetForegroundWindow(), before);
            RECT outer{};
            GetWindowRect(card, &outer);
            // The position was set while the card was hidden and must survive its being shown.
            EXPECT_EQ(outer.left, 300);
            EXPECT_EQ(outer.top, 200);

            // A page that never sends a picture still shows, after a second.
            auto editor = app.call_on_main<bool>([&]() -> mv_core::Result<bool> {
                // Windows are made on the loop's thread, so the driving thread has to ask for it
                // there.
                auto shown = app.show_or_create(
                    mirvane_lib::page_windows::editor_window_options("capture=1", "Editor", {}),
                    nullptr);
                if (!shown) return shown.error();
                return true;
            });
            ASSERT_TRUE(editor);
            const HWND editor_window = frame_handle(app, "editor");
            // Looked at right after the window is made, before the second is over.
            EXPECT_FALSE(visible(editor_window));
            // The default limit of five seconds leaves ample room for the one second the frame
            // waits.
            EXPECT_TRUE(eventually([&] { return visible(editor_window); }));
        });
}

TEST(PageFrames, AParkedCardComesBackOnlyWithItsNewPageContentsPicture) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto card = app.show_or_create(
                mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
            if (!card) return card.error();
            auto placed = app.set_outer_position("preview", {300, 200});
            if (!placed) return placed;
            return app.set_inner_size("preview", {360, 268});
        },
        [&] {
            const HWND card = frame_handle(app, "preview");
            ASSERT_TRUE(card);
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            const Image first = pattern(360, 268);
            view.deliver("preview", Image(first));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            // Renewing is for parked frames only; on a card still in use it must be refused and
            // leave the card as it is.
            EXPECT_FALSE(app.renew("preview", "preview.html?id=2")) << "not parked yet";

            // Parking hides the window but keeps it, so the handle taken at the start stays good
            // for the rest of the test.
            ASSERT_TRUE(app.park("preview"));
            EXPECT_TRUE(eventually([&] { return !visible(card); }));
            EXPECT_TRUE(app.is_parked("preview"));
            EXPECT_EQ(frame_handle(app, "preview"), card) << "the same window, kept";

            // Renewing ends the parked state at once and passes the new address to the view, but
            // does not show the window; that takes a show request and a new picture.
            ASSERT_TRUE(app.renew("preview", "preview.html?id=2"));
            EXPECT_FALSE(app.is_parked("preview"));
            const auto calls = view.calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "renew preview preview.html?id=2"),
                      calls.end());
            // Shown again, it waits for a picture of the new content: the
            // old one is not painted, not even at first.
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The first picture was delivered before the parking. If it still counted, the card
            // would be visible by now.
            EXPECT_FALSE(visible(card));
            // One colour against the earlier pattern, so that remains of the old page on the
            // screen would be counted as differences.
            const Image second = solid(360, 268, 30, 160, 220);
            view.deliver("preview", Image(second));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            std::optional<mv_core::win::screen::ScreenBitmap> grabbed;
            EXPECT_TRUE(eventually(
                [&] {
                    grabbed = grab_client(card);
                    return grabbed && differing(grabbed->view(), second) == 0;
                },
                std::chrono::seconds(3)));
        });
}

TEST(PageFrames, AFrameWhoseViewDoesNotDrawItIsNotParked) {
    // The plain recording view, not DrawingView: it is the view that decides the outcome here, as
    // the card is opened just as in the other tests.
    sh::test::RecordingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto card = app.show_or_create(
                mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
            if (!card) return card.error();
            return {};
        },
        [&] {
            EXPECT_FALSE(app.park("preview"));
            EXPECT_FALSE(app.is_parked("preview"));
            // A label without a window is answered with false as well, not with a failure of the
            // call.
            EXPECT_FALSE(app.park("nothing"));
        });
}

// A viewer that shows its pages in windows of its own sends no pictures:
// such a card is closed, not kept, though its view could draw.
TEST(PageFrames, AFrameThatNeverGotAPictureIsNotParked) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto card = app.show_or_create(
                mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
            if (!card) return card.error();
            return {};
        },
        [&] {
            // The view does draw in frames, but deliver was not called. Being able to draw is thus
            // not enough to be parked; a picture must have come.
            EXPECT_FALSE(app.park("preview"));
            EXPECT_FALSE(app.is_parked("preview"));
        });
}

// Blue, green, red of a picture's left and right halves.
constexpr std::uint8_t kLeftHalf[3] = {220, 80, 20};
// The halves lie 200, 60 and 220 apart in blue, green and red, each far more than the 8 that
// off_halves allows, so a pixel from the wrong half is sure to be counted.
constexpr std::uint8_t kRightHalf[3] = {20, 140, 240};

Image halves(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The seam is at width / 2, rounded down: a width of 360 turns at column 180, and an
            // odd width gives its spare column to the right half.
            const std::uint8_t* c = x < width / 2 ? kLeftHalf : kRightHalf;
            pixels.insert(pixels.end(), {c[0], c[1], c[2], 255});
        }
    }
    return Image::from_raw(width, height, std::move(pixels)).value();
}

// How many pixels of the grab are not the colour of the half of the client
// they stand in (a few columns at the seam may blend).
std::size_t off_halves(const mv_core::win::screen::ScreenBitmap& grabbed) {
    // Signed, because the distance to the seam below is negative in the left half.
    const int width = static_cast<int>(grabbed.width());
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < grabbed.height(); ++y) {
        const auto row = grabbed.view().row(y);
        for (int x = 0; x < width; ++x) {
            // Leaves out the seam's column and three on either side; at a width of 560 these are
            // columns 277 to 283.
            if (std::abs(x - width / 2) <= 3) continue;
            const std::uint8_t* want = x < width / 2 ? kLeftHalf : kRightHalf;
            for (int c = 0; c < 3; ++c) {
                // More lenient than differing(), as these pictures have been scaled.
                if (std::abs(int(row[x * 4 + c]) - int(want[c])) > 8) {
                    ++count;
                    // One wrong colour is enough, so each pixel is counted at most once.
                    break;
                }
            }
        }
    }
    return count;
}

// Until the page draws the new size, its last picture covers the client
// stretched: no part of the page sits in a corner, none is cut off.
TEST(PageFrames, AResizedFrameStretchesItsLastPictureOverTheWholeClient) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            auto card = app.show_or_create(
                mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
            if (!card) return card.error();
            auto placed = app.set_outer_position("preview", {300, 200});
            if (!placed) return placed;
            return app.set_inner_size("preview", {360, 268});
        },
        [&] {
            const HWND card = frame_handle(app, "preview");
            ASSERT_TRUE(card);
            ShowWindowAsync(card, SW_SHOWNOACTIVATE);
            view.deliver("preview", halves(360, 268));
            ASSERT_TRUE(eventually([&] { return visible(card); }));
            // One size larger and one smaller than the picture of 360 × 268. Unstretched at 560,
            // it would have its seam at 180 in place of 280 and leave the columns from 360 bare.
            // Cut off at 200, its seam would again be at 180 in place of 100. Both give many
            // pixels off.
            for (const sh::PhysicalSize size : {sh::PhysicalSize{560, 420}, {200, 150}}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
                ASSERT_TRUE(app.set_inner_size("preview", size));
                std::optional<mv_core::win::screen::ScreenBitmap> grabbed;
                EXPECT_TRUE(eventually(
                    [&] {
                        grabbed = grab_client(card);
                        // The width is checked first because a grab taken before the resize would
                        // show two correct halves of the old size and pass too early.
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
TEST(PageFrames, APreparedWindowIsKeptOnceDrawnAndShowsOnlyWithAPictureAfterItsRenewal) {
    DrawingView view;
    Application app(test_identity(), view);
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            sh::FrameOptions options = mirvane_lib::page_windows::main_window_options(
                mv_core::config::Config::defaults(), std::nullopt, {});
            // Made hidden and marked for parking from the start, so the first picture finds no
            // request to show the window.
            options.visible = false;
            options.parked = true;
            auto made = app.show_or_create(options, nullptr);
            if (!made) return made.error();
            return {};
        },
        [&] {
            const HWND main = frame_handle(app, "main");
            ASSERT_TRUE(main);
            // Asking for it in the options is not enough: the window counts as parked only after
            // its page has sent a picture.
            EXPECT_FALSE(app.is_parked("main")) << "no picture yet";
            const auto size = app.inner_size("main");
            ASSERT_TRUE(size);
            view.deliver("main", pattern(size->width, size->height));
            // Polled, as the picture is delivered from this thread and need not have been dealt
            // with when deliver returns. The next check makes sure that the same picture did not
            // show the window.
            ASSERT_TRUE(eventually([&] { return app.is_parked("main"); }));
            EXPECT_FALSE(visible(main));

            ASSERT_TRUE(app.renew("main", "index.html"));
            // The request comes after the renewal and is held until a picture follows; the pattern
            // sent earlier no longer counts.
            ShowWindowAsync(main, SW_SHOW);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(visible(main)) << "the picture of before the renewal is not shown";
            const Image fresh = solid(size->width, size->height, 30, 160, 220);
            view.deliver("main", Image(fresh));
            ASSERT_TRUE(eventually([&] { return visible(main); }));
            std::optional<mv_core::win::screen::ScreenBitmap> grabbed;
            EXPECT_TRUE(eventually(
                [&] {
                    grabbed = grab_client(main);
                    return grabbed && differing(grabbed->view(), fresh) == 0;
                },
                std::chrono::seconds(3)));
            // Kept hidden again, it does not hold up the exit that follows.
            EXPECT_TRUE(app.park("main"));
        });
}

// The whole window in screen pixels, with its title bar and borders, unlike the client rectangle
// used for the pictures.
RECT window_rect(HWND hwnd) {
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    return outer;
}

bool has_press(const std::vector<std::string>& inputs) {
    for (const auto& line : inputs) {
        // Looks only at the action, so a key going down would match too. It serves where nothing
        // but the mouse is used.
        if (line.find("\"action\":\"down\"") != std::string::npos) return true;
    }
    return false;
}

// Real X input, as the user drags and double-clicks the page's header.
TEST(PageFrames, MoveAndMaximiseByThePagesDragRegionWhichThePageNeverSeesPressed) {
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
            const HWND hwnd = frame_handle(app, "editor");
            ASSERT_TRUE(hwnd);
            const auto bounds = view.bounds("editor");
            ASSERT_TRUE(bounds);
            view.deliver("editor", pattern(bounds->width, bounds->height));
            ASSERT_TRUE(eventually([&] { return visible(hwnd); }));
            ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == hwnd; }));
            // The drag regions are given in the page's own units, the mouse moves in physical
            // pixels; this factor leads from one to the other.
            const double scale = GetDpiForWindow(hwnd) / 96.0;
            // Turns a point of the page into one on the screen. At a scale of 1.5, (300, 20)
            // becomes (450, 30) in the client, and the client's place on the screen is added. That
            // place changes when the window moves, so points have to be worked out anew
            // afterwards.
            auto at = [&](double x, double y) {
                POINT point{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
                ClientToScreen(hwnd, &point);
                return point;
            };
            // Asks the window as the system does before it hands out a mouse press. SendMessageW
            // waits for the answer, which comes from the loop's thread.
            auto hit = [&](POINT point) {
                return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
            };
            // The header is 1180 wide and 52 high, so (300, 20) lies in it and counts as a title
            // bar. The next point, (110, 20), is inside the button, which spans 100 to 128 across
            // and 10 to 38 down, and y = 60 is below the header; both belong to the page.
            EXPECT_EQ(hit(at(300, 20)), HTCAPTION);
            EXPECT_EQ(hit(at(110, 20)), HTCLIENT);
            EXPECT_EQ(hit(at(300, 60)), HTCLIENT);
            EXPECT_EQ(hit(at(300, -5)), HTCAPTION);  // the frame's own title bar

            const RECT start = window_rect(hwnd);
            POINT from = at(300, 20);
            ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
            // From here until the check for presses the record is not cleared again, so it covers
            // the drag and both double clicks.
            view.forget_inputs();
            ASSERT_TRUE(test_support::win::xdotool("mousedown 1"));
            // Eight steps of 10 to the left and 5 down end 80 to the left and 40 down, the
            // distance the window must have moved. Small steps give the window a series of moves
            // to follow, as a hand would.
            for (int step = 1; step <= 8; ++step) {
                ASSERT_TRUE(test_support::win::xdotool("mousemove " +
                                                       std::to_string(from.x - 10 * step) + " " +
                                                       std::to_string(from.y + 5 * step)));
            }
            ASSERT_TRUE(test_support::win::xdotool("mouseup 1"));
            ASSERT_TRUE(eventually([&] {
                const RECT now = window_rect(hwnd);
                return now.left == start.left - 80 && now.top == start.top + 40;
            })) << window_rect(hwnd).left
                << "," << window_rect(hwnd).top;
            const RECT moved = window_rect(hwnd);
            // The width is unchanged, so the window was moved and not resized at its edge.
            EXPECT_EQ(moved.right - moved.left, start.right - start.left);
            // The view must have learnt of the new place too, not only the window.
            EXPECT_EQ(view.bounds("editor")->x, bounds->x - 80);

            for (const bool maximised : {true, false}) {
                SCOPED_TRACE(maximised ? "maximise" : "restore");
                // Worked out again on every round, since the header is somewhere else once the
                // window has moved or been maximised.
                from = at(300, 20);
                ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
                ASSERT_TRUE(test_support::win::xdotool("click --repeat 2 --delay 80 1"));
                // The first double click must maximise the window and the second must restore it.
                // Waiting here keeps the second from starting too early.
                ASSERT_TRUE(eventually([&] { return (IsZoomed(hwnd) != FALSE) == maximised; }));
            }
            const RECT restored = window_rect(hwnd);
            // Restoring leads back to where the drag had left the window, not to where it was
            // first opened.
            EXPECT_TRUE(EqualRect(&moved, &restored));
            // Gives a press that was wrongly passed on the time to arrive before the record is
            // read.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(has_press(view.inputs()));

            // Outside the region the page has its presses as before.
            from = at(110, 20);
            ASSERT_TRUE(test_support::win::move_mouse(from.x, from.y));
            ASSERT_TRUE(test_support::win::xdotool("click 1"));
            // The same search now has to find a press, which also proves that the empty result
            // above was not due to a record that takes in nothing.
            EXPECT_TRUE(eventually([&] { return has_press(view.inputs()); }));
        });
}

// Counts the hot key's presses; main thread.
std::atomic<int> g_hot_keys{0};
LRESULT CALLBACK hot_key_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    // Only counted here; the message still goes on to the default procedure.
    if (msg == WM_HOTKEY) ++g_hot_keys;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(PageFrames, PassRealInputToThePageAndLeaveTheHotKeysAndClipboardShortcutsOut) {
    DrawingView view;
    Application app(test_identity(), view);
    // Declared outside the loop's callbacks, because the window must outlive the start step and
    // still exist when the hot key is given back at the end.
    mv_core::win::UniqueWindow hot_key_window;
    constexpr int kHotKey = 41;
    run_shell(
        app,
        [&]() -> mv_core::Status<> {
            mv_core::win::register_window_class({L"MirvanePageFramesHotKey", hot_key_proc});
            // A window for messages only: it is never visible and cannot take the foreground from
            // the frame under test.
            hot_key_window.reset(CreateWindowExW(0, L"MirvanePageFramesHotKey", L"", 0, 0, 0, 0, 0,
                                                 HWND_MESSAGE, nullptr, nullptr, nullptr));
            // Done in the start step because a hot key can only be bound to a window of the
            // calling thread, and its message is then fetched by that thread's loop. It fails when
            // the combination is already registered elsewhere; the test then ends before it sends
            // any keys.
            if (!RegisterHotKey(hot_key_window.get(), kHotKey, MOD_CONTROL | MOD_ALT, 'K')) {
                return mv_core::Error::other("the hot key is taken");
            }
            auto shown = app.show_or_create(mirvane_lib::page_windows::main_window_options(
                                                mv_core::config::Config::defaults(), "general", {}),
                                            nullptr);
            if (!shown) return shown.error();
            return {};
        },
        [&] {
            const HWND hwnd = frame_handle(app, "main");
            ASSERT_TRUE(hwnd);
            const auto bounds = view.bounds("main");
            ASSERT_TRUE(bounds);
            view.deliver("main", pattern(bounds->width, bounds->height));
            ASSERT_TRUE(eventually([&] { return visible(hwnd); }));
            // Keys go to the window in front, so none may be sent before this holds.
            ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == hwnd; }));
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            // The point (40, 30) of the client comes back as x and y in the mouse events expected
            // below.
            ASSERT_TRUE(test_support::win::move_mouse(origin.x + 40, origin.y + 30));
            // The first recorded move shows that input gets through; it is then dropped, and the
            // record begins with the clicks.
            ASSERT_TRUE(eventually([&] { return !view.inputs().empty(); }));
            view.forget_inputs();

            ASSERT_TRUE(test_support::win::xdotool("click 1"));
            ASSERT_TRUE(test_support::win::xdotool("click --repeat 2 --delay 50 1"));
            // Button 5 is the wheel turned down by one notch, expected below as a deltaY of 100.
            ASSERT_TRUE(test_support::win::xdotool("click 5"));
            ASSERT_TRUE(test_support::win::press_key("shift+a"));
            ASSERT_TRUE(test_support::win::press_key("ctrl+alt+k"));
            // Handed over before Ctrl+V, whose paste event must carry this very text. The accented
            // letter checks that more than ASCII comes through.
            view.deliver_clipboard("pasted \u00e9");
            ASSERT_TRUE(test_support::win::press_key("ctrl+v"));
            ASSERT_TRUE(test_support::win::press_key("ctrl+c"));
            // Pressed last on purpose, as a marker: events are recorded in order, so once the
            // release of Enter is the last line, all that came before it is there too.
            ASSERT_TRUE(test_support::win::press_key("Return"));
            ASSERT_TRUE(eventually([&] {
                const auto got = view.inputs();
                return !got.empty() && got.back().find("\"Enter\"") != std::string::npos &&
                       got.back().find("\"up\"") != std::string::npos;
            }));
            // One press of the combination, one count.
            EXPECT_EQ(g_hot_keys.load(), 1);
            const auto got = view.inputs();
            // Joined into one text, so that a part can be looked for anywhere and the whole record
            // is printed if a check fails.
            std::string all;
            for (const auto& line : got) all += line + "\n";
            SCOPED_TRACE(all);
            auto has = [&](const std::string& part) { return all.find(part) != std::string::npos; };
            auto count = [&](const std::string& part) {
                std::size_t n = 0;
                // Goes on one character after each match, and ends when find returns npos.
                for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
                    ++n;
                return n;
            };
            const std::string at = "\"x\":40,\"y\":30,";
            // The field buttons tells what is held after the event: 1 when the left button goes
            // down, 0 when it is released.
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"down\"," + at +
                            "\"button\":\"left\",\"buttons\":1,\"clickCount\":1,\"modifiers\":0}"));
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"up\"," + at +
                            "\"button\":\"left\",\"buttons\":0,\"clickCount\":1,\"modifiers\":0}"));
            // A count of 2 can only come from the double click; the single click before it gives
            // 1.
            EXPECT_TRUE(has("main {\"type\":\"mouse\",\"action\":\"down\"," + at +
                            "\"button\":\"left\",\"buttons\":1,\"clickCount\":2,\"modifiers\":0}"));
            // Cut short after deltaY, so the fields behind it are not compared.
            EXPECT_TRUE(
                has("{\"type\":\"wheel\",\"x\":40,\"y\":30,\"deltaX\":0.0,\"deltaY\":100.0"));
            // Shift already counts as held in its own key event, hence the 8 in modifiers, which
            // the A that follows has as well.
            EXPECT_TRUE(
                has("\"action\":\"down\",\"key\":\"Shift\",\"code\":\"ShiftLeft\","
                    "\"keyCode\":16,\"modifiers\":8,\"repeat\":false,\"location\":1}"));
            EXPECT_TRUE(
                has("\"action\":\"down\",\"key\":\"A\",\"code\":\"KeyA\",\"keyCode\":65,"
                    "\"modifiers\":8,\"repeat\":false,\"location\":0}"));
            // Exactly two, so neither the hot key nor Ctrl+V and Ctrl+C produced a character.
            EXPECT_EQ(count("{\"type\":\"char\""), 2u);  // "A" and Enter
            EXPECT_TRUE(has("{\"type\":\"char\",\"text\":\"A\",\"modifiers\":8}"));
            EXPECT_TRUE(has("{\"type\":\"char\",\"text\":\"\\r\",\"modifiers\":0}"));
            EXPECT_TRUE(has("main {\"type\":\"paste\",\"text\":\"pasted \u00e9\"}"));
            EXPECT_TRUE(has("main {\"type\":\"copy\"}"));
            // The hot key and the shortcuts' own keys never reach the page.
            EXPECT_FALSE(has("\"code\":\"KeyK\""));
            // The page gets a paste and a copy event for these two, checked above, and not the
            // letters as well, or it would act on them twice.
            EXPECT_FALSE(has("\"code\":\"KeyV\""));
            EXPECT_FALSE(has("\"code\":\"KeyC\""));
            // Control itself is passed on: when it goes down, it is not yet known which key will
            // follow.
            EXPECT_TRUE(has("\"key\":\"Control\",\"code\":\"ControlLeft\""));
        });
    // After the loop has ended, but before hot_key_window goes out of scope and destroys the
    // window the hot key is bound to.
    UnregisterHotKey(hot_key_window.get(), kHotKey);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
