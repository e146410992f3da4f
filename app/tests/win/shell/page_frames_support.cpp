/*
 * Runs the shell's loop with a second thread driving the test, and makes and compares the pictures
 * painted into its frames. run_shell starts the loop; on the driving thread a test finds its
 * window with frame_handle, hands a picture to the DrawingView and polls until the screen shows
 * it. Pictures are blue, green, red and alpha bytes, four to a pixel, row after row.
 * drawn_in_front joins these steps and needs the loop running and the frame already opened, for
 * instance by open_main.
 */
#include "app/tests/win/shell/page_frames_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/src/page_windows/window_options.h"

namespace mirvane_lib::win::shell::test {
namespace {

// Frames and grabs measure in physical pixels, as the program does.
[[maybe_unused]] const bool kDpiAware =
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

}  // namespace

sh::ShellIdentity test_identity() {
    sh::ShellIdentity identity;
    identity.identifier = "mirvane-page-frames-test-" + std::to_string(GetCurrentProcessId());
    return identity;
}

Image pattern(int width, int height) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel at (10, 4) gets blue 30, green 20 and red (10 ^ 4) + 40 = 54. A step right
            // changes blue by 3 and a step down changes green by 5, both beyond the 2 that
            // differing() lets pass, so a picture painted one pixel off is noticed.
            pixels.insert(pixels.end(), {std::uint8_t(x * 3), std::uint8_t(y * 5),
                                         std::uint8_t((x ^ y) + 40), 255});
        }
    }
    return Image::from_raw(width, height, std::move(pixels)).value();
}

Image solid(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {blue, green, red, 255});
    return Image::from_raw(width, height, std::move(pixels)).value();
}

void run_shell(Application& app, std::function<mv_core::Status<>()> start,
               std::function<void()> drive) {
    std::thread driver;
    auto result = app.run([&]() -> mv_core::Status<> {
        auto started = start();
        if (!started) return started;
        driver = std::thread([&] {
            drive();
            // Also reached when an ASSERT in drive fails, as that only returns from drive; the
            // loop would otherwise run on.
            app.exit(0);
        });
        return {};
    });
    // A failed start has made no thread, hence the test for joinable.
    if (driver.joinable()) driver.join();
    ASSERT_TRUE(result) << result.error().display();
}

HWND frame_handle(Application& app, const std::string& label) {
    // Called from the driving thread, so the lookup is handed to the loop's thread; a failure
    // comes back as null.
    auto handle = app.call_on_main<std::uintptr_t>(
        [&]() -> mv_core::Result<std::uintptr_t> { return app.native_handle(label); });
    return handle ? reinterpret_cast<HWND>(*handle) : nullptr;
}

bool visible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

std::optional<mv_core::win::screen::ScreenBitmap> grab_client(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height to
    // grab.
    auto grabbed = mv_core::win::screen::grab_rect(
        mv_core::Rect{origin.x, origin.y, static_cast<std::uint32_t>(client.right),
                      static_cast<std::uint32_t>(client.bottom)},
        mv_core::win::screen::IncludeCursor::No);
    if (!grabbed) return std::nullopt;
    return std::move(grabbed).value();
}

std::size_t differing(const mv_core::image::ImageView& a, const Image& b) {
    std::size_t count = 0;
    // The size of b sets the range, so a must be at least as large.
    for (std::uint32_t y = 0; y < b.height(); ++y) {
        const auto row = a.row(y);
        for (std::uint32_t x = 0; x < b.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                const int got = row[x * 4 + c];
                const int want = b.pixels()[(std::size_t(y) * b.width() + x) * 4 + c];
                if (std::abs(got - want) > 2) ++count;
            }
        }
    }
    return count;
}

bool comes_to_show(HWND hwnd, const Image& picture) {
    return eventually(
        [&] {
            const auto grabbed = grab_client(hwnd);
            // A failed grab counts as not yet shown and is tried again.
            return grabbed && differing(grabbed->view(), picture) == 0;
        },
        std::chrono::seconds(3));
}

mv_core::Status<> open_card(Application& app, bool placed) {
    auto card =
        app.show_or_create(mirvane_lib::page_windows::preview_window_options("id=1", {}), nullptr);
    if (!card) return card.error();
    if (!placed) return {};
    auto moved = app.set_outer_position("preview", {300, 200});
    if (!moved) return moved;
    return app.set_inner_size("preview", {360, 268});
}

mv_core::Status<> open_main(Application& app) {
    auto shown = app.show_or_create(mirvane_lib::page_windows::main_window_options(
                                        mv_core::config::Config::defaults(), "general", {}),
                                    nullptr);
    if (!shown) return shown.error();
    return {};
}

HWND drawn_in_front(Application& app, DrawingView& view, const std::string& label) {
    const HWND hwnd = frame_handle(app, label);
    const auto bounds = view.bounds(label);
    if (!hwnd || !bounds) {
        ADD_FAILURE() << "no frame " << label;
        return nullptr;
    }
    // The picture has the client's own size, and it must come before the wait below, since the
    // frame stays hidden until it has one.
    view.deliver(label, pattern(bounds->width, bounds->height));
    if (!eventually([&] { return visible(hwnd); })) {
        ADD_FAILURE() << label << " not shown";
        return nullptr;
    }
    if (!eventually([&] { return GetForegroundWindow() == hwnd; })) {
        ADD_FAILURE() << label << " not in front";
        return nullptr;
    }
    return hwnd;
}

}  // namespace mirvane_lib::win::shell::test
