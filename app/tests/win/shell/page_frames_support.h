#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/src/shell/host/input_message.h"
#include "app/src/win/shell/application.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/win/screen.h"

// What the frame tests share: a viewer that draws into the frames, the
// shell's loop with a driving thread, and pictures to paint and compare.
namespace mirvane_lib::win::shell::test {

namespace sh = mirvane_lib::shell;
using mv_core::image::Image;

// A viewer that draws into the frames: it records the input the frames
// pass on (as the driver channel's JSON) and hands them pictures through
// the same handlers the host's routes call.
class DrawingView : public sh::test::RecordingView {
public:
    bool draws_in_frame() const override { return true; }
    void send_input(const std::string& label, const sh::PageInput& input) override {
        std::lock_guard lock(mutex_);
        inputs_.push_back(label + " " + mirvane_lib::shell::host::input_event_json(input).dump());
    }
    void set_surface_handlers(sh::PageSurfaceHandlers handlers) override {
        std::lock_guard lock(mutex_);
        handlers_ = std::move(handlers);
    }

    void deliver(const std::string& label, Image frame) {
        auto handler = handlers().frame;
        ASSERT_TRUE(handler);
        handler(label, std::move(frame));
    }
    void deliver_clipboard(const std::string& text) {
        auto handler = handlers().clipboard;
        ASSERT_TRUE(handler);
        handler(text);
    }
    std::vector<std::string> inputs() {
        std::lock_guard lock(mutex_);
        return inputs_;
    }
    void forget_inputs() {
        std::lock_guard lock(mutex_);
        inputs_.clear();
    }

private:
    sh::PageSurfaceHandlers handlers() {
        std::lock_guard lock(mutex_);
        return handlers_;
    }
    std::mutex mutex_;
    std::vector<std::string> inputs_;
    sh::PageSurfaceHandlers handlers_;
};

sh::ShellIdentity test_identity();

template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return check();
}

// A picture no two neighbouring pixels of which are alike.
Image pattern(int width, int height);
Image solid(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Runs the shell's loop: `start` inside it, then `drive` on a thread of
// its own; the loop ends when `drive` returns.
void run_shell(Application& app, std::function<mv_core::Status<>()> start,
               std::function<void()> drive);

HWND frame_handle(Application& app, const std::string& label);
bool visible(HWND hwnd);

// The screen under the client area, as the program's own captures see it.
std::optional<mv_core::win::screen::ScreenBitmap> grab_client(HWND hwnd);
// How many colour bytes differ by more than 2.
std::size_t differing(const mv_core::image::ImageView& a, const Image& b);
// Whether the client comes to show `picture` within three seconds.
bool comes_to_show(HWND hwnd, const Image& picture);

// Opens the preview card on capture 1; placed, it stands at (300, 200)
// with a 360 × 268 client.
mv_core::Status<> open_card(Application& app, bool placed);
// Opens the main window on its general settings.
mv_core::Status<> open_main(Application& app);
// The frame of `label` once it shows a first picture with the foreground;
// null, with the failure said, when it does not come to.
HWND drawn_in_front(Application& app, DrawingView& view, const std::string& label);

}  // namespace mirvane_lib::win::shell::test
