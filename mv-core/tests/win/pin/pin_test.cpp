// The pin thread and its windows, driven through the service's commands and
// the windows' own messages, with real input where it matters.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/pin/window.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/tests/win/test_window.h"
#include "test-support/src/win/input_helper.h"

namespace mv_core::win::pin {
namespace {

// Polls until `done` holds or about five seconds pass.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        Sleep(10);
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return done();
}

// 0xRRGGBB as blue, green, red, fourth byte.
void put_pixel(std::vector<std::uint8_t>& pixels, std::size_t at, std::uint32_t rgb) {
    // The casts keep the low byte of each shifted value: 0xFF0000 is stored as 00 00 FF FF.
    pixels[at * 4 + 0] = static_cast<std::uint8_t>(rgb);
    pixels[at * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
    pixels[at * 4 + 2] = static_cast<std::uint8_t>(rgb >> 16);
    pixels[at * 4 + 3] = 0xFF;
}

// Left half red, right half green, with a blue top-left pixel.
PinCommand::Show image_at(std::int32_t x, std::int32_t y, std::uint32_t width = 40,
                          std::uint32_t height = 30) {
    // Widening the width first makes the whole product a size_t, so it cannot wrap at 32 bits.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            // With the default width of 40, columns 0 to 19 are red and 20 to 39 green. An odd
            // width gives the extra column to green: 5 / 2 leaves two red ones.
            put_pixel(pixels, std::size_t{row} * width + column,
                      column < width / 2 ? 0xFF0000 : 0x00FF00);
        }
    }
    // Done after the fill, which would overwrite it. The single blue pixel lets a test tell the
    // image's first pixel from the rest, on the screen or in a copied bitmap.
    put_pixel(pixels, 0, 0x0000FF);
    return {std::move(pixels), width, height, x, y};
}

RECT rect_of(HWND window) {
    // The window rectangle in screen coordinates, frame included: an unscaled image placed at x
    // has its window's left edge at x - 1.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

BYTE alpha_of(HWND window) {
    // On the layered window scale, where 0 is invisible and 255 opaque. It starts at 0, a value no
    // test expects, in case the query fails.
    BYTE alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
    return alpha;
}

bool click_through(HWND window) {
    // On a layered window this style lets mouse input fall through to whatever lies below.
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
}

// 0xRRGGBB of one screen pixel.
std::uint32_t screen_pixel(int x, int y) {
    auto grab = screen::grab_rect({x, y, 1, 1}, screen::IncludeCursor::No);
    // The set top byte keeps a failed grab from equalling any 24-bit colour a test waits for.
    if (!grab) return 0xFFFFFFFF;
    const std::uint8_t* p = grab->bits();
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

class PinService : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh service for each test, so pins and counts start from nothing. A fatal failure
        // here makes gtest skip the test body.
        auto started = start(PinLabels::defaults());
        ASSERT_TRUE(started) << started.error().display();
        service_.emplace(std::move(*started));
    }
    // Harmless when the test has already reset or stopped the service itself.
    void TearDown() override { service_.reset(); }

    // Shows one pin and returns its window once it exists.
    HWND show(PinCommand::Show command) {
        // The command is handled on the pin thread, so the new window shows up as a rise of one in
        // the count. Taking the last handle as the new pin relies on windows being listed in
        // creation order and on no other show or close being under way. A timeout gives null,
        // which callers must check.
        const std::uint64_t before = service_->open_count();
        service_->send({std::move(command)});
        if (!eventually([&] { return service_->open_count() == before + 1; })) return nullptr;
        return service_->shared()->windows().back();
    }
    // SendMessage crosses to the pin thread and returns once the handler has run, so tests can
    // check most effects straight away without polling.
    LRESULT command(HWND window, UINT id) { return SendMessageW(window, WM_COMMAND, id, 0); }

    // Empty until SetUp has a started service to move in, and emptied early by the test that
    // watches the shutdown.
    std::optional<pin::PinService> service_;
};

TEST_F(PinService, TenShowsGiveTenWindowsInTheOrderSent) {
    // All ten go out without waiting in between, so the order of the windows reflects the order of
    // the queue.
    for (int i = 0; i < 10; ++i) service_->send({image_at(100 + 50 * i, 100)});
    ASSERT_TRUE(eventually([&] { return service_->open_count() == 10; }));
    // A copy of the handles, needed after CloseAll to see that each window is really gone.
    const std::vector<HWND> windows = service_->shared()->windows();
    ASSERT_EQ(windows.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // One frame pixel left of the image: the first is at 100 - 1 = 99, the second at 149.
        EXPECT_EQ(rect_of(windows[i]).left, 99 + 50 * i);
        wchar_t name[32] = {};
        GetClassNameW(windows[i], name, 32);
        EXPECT_STREQ(name, kClassName);
        GetWindowTextW(windows[i], name, 32);
        EXPECT_STREQ(name, L"Mirvane Pin");
        // WS_EX_LAYERED (0x80000), WS_EX_TOOLWINDOW (0x80) and WS_EX_TOPMOST (0x8) must all be
        // set; other bits are ignored.
        EXPECT_EQ(GetWindowLongPtrW(windows[i], GWL_EXSTYLE) & 0x80088, 0x80088);
        EXPECT_TRUE(IsWindowVisible(windows[i]));
    }

    service_->send({PinCommand::CloseAll{}});
    ASSERT_TRUE(eventually([&] { return service_->open_count() == 0; }));
    // The count drops while the pin thread is still inside DestroyWindow.
    EXPECT_TRUE(eventually([&] {
        return std::none_of(windows.begin(), windows.end(), [](HWND w) { return IsWindow(w); });
    }));
    service_->send({PinCommand::CloseAll{}});  // with no pins: nothing happens
}

TEST_F(PinService, ASmallImageGetsTheMinimumSizeOneFramePixelOut) {
    HWND window = show(image_at(100, 200, 5, 3));
    ASSERT_NE(window, nullptr);
    const RECT rect = rect_of(window);
    EXPECT_EQ(rect.left, 99);
    EXPECT_EQ(rect.top, 199);
    // The image and its frame would need 5 + 2 by 3 + 2, that is 7 × 5; both sides are raised to
    // 10. The extra space goes right and down, since the corner stays at (99, 199).
    EXPECT_EQ(rect.right - rect.left, 10);
    EXPECT_EQ(rect.bottom - rect.top, 10);
}

TEST_F(PinService, TheScreenShowsThePixelsInsideAGreyFrame) {
    HWND window = show(image_at(300, 300));
    ASSERT_NE(window, nullptr);
    // The window exists before its pixels are on the screen, so the first colour is polled. Once
    // it is there, the others can be read directly.
    ASSERT_TRUE(eventually([] { return screen_pixel(300, 300) == 0x0000FF; }))
        << std::hex << screen_pixel(300, 300);
    EXPECT_EQ(screen_pixel(301, 300), 0xFF0000u);
    // The image covers 300 to 339 across and 300 to 329 down, so this is its last pixel and (340,
    // 330) is the frame's outer corner.
    EXPECT_EQ(screen_pixel(339, 329), 0x00FF00u);
    EXPECT_EQ(screen_pixel(299, 299), 0xA0A0A0u);  // frame, not active
    EXPECT_EQ(screen_pixel(340, 330), 0xA0A0A0u);
}

TEST_F(PinService, PinsHaveAHiddenOwnerThatKeepsThemOffTheTaskbar) {
    HWND first = show(image_at(100, 100));
    HWND second = show(image_at(200, 100));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A window owned by a hidden one gets no taskbar button. Both pins must share the same owner,
    // which belongs to the pin thread.
    const HWND owner = GetWindow(first, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(GetWindow(second, GW_OWNER), owner);
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_EQ(GetWindowThreadProcessId(owner, nullptr), service_->thread_id());
    // Reset here rather than in TearDown, so the test can see the owner go with the service.
    service_.reset();
    EXPECT_FALSE(IsWindow(owner));
}

TEST_F(PinService, RaiseBringsThePinsBackOverAWindowShownLater) {
    HWND lower = show(image_at(300, 300));
    HWND upper = show(image_at(320, 310));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    ASSERT_TRUE(eventually([] { return screen_pixel(320, 310) == 0x0000FF; }));
    // An ordinary window shown and activated after them: Wine draws it over
    // the pins, though they stay first in the system's order.
    const mv_core::test::PaintedWindow cover({250, 250, 200, 200}, {}, 0);
    ASSERT_NE(cover.get(), nullptr);
    ShowWindow(cover.get(), SW_HIDE);
    ShowWindow(cover.get(), SW_SHOW);
    SetForegroundWindow(cover.get());
    // The cover belongs to this thread, so it is painted only while this thread handles messages.
    // At 200 × 200 from (250, 250) it hides both pins.
    test_support::win::pump_messages_for(300);

    service_->send({PinCommand::Raise{}});
    // The pins overlap at (320, 310): the lower one is green there, at its column 20, so blue
    // shows that the upper one is still in front.
    EXPECT_TRUE(eventually([] {
        return screen_pixel(300, 300) == 0x0000FF && screen_pixel(320, 310) == 0x0000FF;
    })) << std::hex
        << screen_pixel(300, 300) << " " << screen_pixel(320, 310);
    EXPECT_EQ(screen_pixel(345, 335), 0x00FF00u);   // the later pin stays above the earlier
    EXPECT_EQ(GetForegroundWindow(), cover.get());  // no pin took the focus
    EXPECT_NE(GetWindowLongPtrW(lower, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(PinService, ClickThroughLowersAlphaUntilReleaseAll) {
    HWND through = show(image_at(100, 400));
    HWND faded = show(image_at(200, 400));
    ASSERT_NE(through, nullptr);
    ASSERT_NE(faded, nullptr);
    // 255 × 0.6 = 153, already below the 200 that click-through sets on the other pin.
    command(faded, 22);  // 60 %
    command(through, 4);
    EXPECT_TRUE(click_through(through));
    EXPECT_EQ(alpha_of(through), 200);
    EXPECT_FALSE(click_through(faded));
    EXPECT_EQ(alpha_of(faded), 153);

    service_->send({PinCommand::ReleaseAll{}});
    // Releasing gives the mouse back but leaves the alpha at 200; it does not return to 255. The
    // faded pin, which was not click-through, must keep its own level.
    ASSERT_TRUE(eventually([&] { return !click_through(through); }));
    EXPECT_EQ(alpha_of(through), 200);
    EXPECT_EQ(pin_of(through)->click_through, false);
    EXPECT_FALSE(click_through(faded));
    EXPECT_EQ(alpha_of(faded), 153);
}

TEST_F(PinService, MenuCommandsThroughTheWindowsMessages) {
    HWND window = show(image_at(100, 200));
    ASSERT_NE(window, nullptr);
    // Alpha is the share of 255: 80 % is 204, 60 % is 153 and 40 % is 102. Full opacity comes
    // last, so the pin ends as it began.
    const struct {
        UINT id;
        BYTE alpha;
    } levels[] = {{21, 204}, {22, 153}, {23, 102}, {20, 255}};
    for (const auto& level : levels) {
        command(window, level.id);
        EXPECT_EQ(alpha_of(window), level.alpha) << level.id;
    }

    // (110, 210) is inside the image. Answering HTCAPTION makes the system move the window when
    // its body is dragged; HTCLIENT, the locked answer, turns that off. The same command toggles
    // the lock both ways.
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(110, 210)), HTCAPTION);
    command(window, 3);  // lock
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(110, 210)), HTCLIENT);
    command(window, 3);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(110, 210)), HTCAPTION);

    // One notch in, anchored on the first image pixel: the corner stays.
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 200));
    RECT rect = rect_of(window);
    EXPECT_EQ(rect.left, 99);
    EXPECT_EQ(rect.right - rect.left, 46);  // 40 × 1.1 + 2
    EXPECT_EQ(rect.bottom - rect.top, 35);  // 30 × 1.1 = 33, + 2
    // Each step multiplies the current scale, so the second gives 1.1 × 1.1 = 1.21 and not 1.2.
    SendMessageW(window, WM_KEYDOWN, VK_ADD, 0);
    EXPECT_FLOAT_EQ(pin_of(window)->scale, 1.21f);
    // Resets the scale to exactly 1 instead of dividing back down, so it can be compared exactly.
    // The window returns to 40 + 2 by 30 + 2 with its corner in place.
    command(window, 2);  // actual size
    rect = rect_of(window);
    EXPECT_EQ(pin_of(window)->scale, 1.0f);
    EXPECT_EQ(rect.left, 99);
    EXPECT_EQ(rect.top, 199);
    EXPECT_EQ(rect.right - rect.left, 42);
    EXPECT_EQ(rect.bottom - rect.top, 32);

    command(window, 5);  // close
    ASSERT_TRUE(eventually([&] { return service_->open_count() == 0; }));
    EXPECT_TRUE(eventually([&] { return !IsWindow(window); }));
}

// The Copy command leaves the pin's pixels on the clipboard as a DIB and a
// PNG of the image's own size, whatever the zoom.
TEST_F(PinService, CopyPutsTheImageOnTheClipboard) {
    HWND window = show(image_at(100, 200));
    ASSERT_NE(window, nullptr);
    // Zoomed first so the two sizes differ: a copy of what is shown would be 44 × 33, not 40 × 30.
    SendMessageW(window, WM_KEYDOWN, VK_ADD, 0);
    // Emptied so that the formats found below can only come from the command.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    command(window, 1);  // copy; SendMessage returns once it is done

    ASSERT_TRUE(OpenClipboard(nullptr));
    // Registering a name again returns the same id throughout the session, so this matches the
    // format the pin side registered as PNG.
    const UINT png = RegisterClipboardFormatW(L"PNG");
    EXPECT_TRUE(IsClipboardFormatAvailable(png));
    // The clipboard keeps ownership of this block: it is locked and unlocked here but must not be
    // freed.
    HANDLE block = GetClipboardData(CF_DIB);
    ASSERT_NE(block, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 40);
    EXPECT_EQ(header->biHeight, 30);
    // Bottom-up rows of 120 bytes: the blue top-left pixel opens the last row.
    const auto* rows = reinterpret_cast<const std::uint8_t*>(header) + header->biSize;
    // 40 pixels of 3 bytes make 120, already a multiple of four, so rows have no padding. Row 29
    // is the last of the 30, and so the top of the picture.
    const std::uint8_t* top_left = rows + 29 * 120;
    EXPECT_EQ(top_left[0], 0xFF);
    EXPECT_EQ(top_left[1], 0x00);
    EXPECT_EQ(top_left[2], 0x00);
    GlobalUnlock(block);
    CloseClipboard();
}

TEST_F(PinService, EscDoubleClickAndCloseAllEachCloseTheirPins) {
    HWND by_key = show(image_at(100, 100));
    HWND by_click = show(image_at(200, 100));
    HWND first = show(image_at(300, 100));
    HWND second = show(image_at(400, 100));
    // Also stands in for null checks on the four handles, since a failed show would leave the
    // count short.
    ASSERT_EQ(service_->open_count(), 4u);
    // The checks after this do not poll, so the pin must be gone by the time SendMessage returns.
    SendMessageW(by_key, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(by_key));
    EXPECT_EQ(service_->open_count(), 3u);
    SendMessageW(by_click, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_FALSE(IsWindow(by_click));
    EXPECT_EQ(service_->open_count(), 2u);
    // Sent to one pin, yet it must close the other as well.
    command(first, 6);  // close all
    ASSERT_TRUE(eventually([&] { return service_->open_count() == 0; }));
    // The count drops while the pin thread is still inside DestroyWindow.
    EXPECT_TRUE(eventually([&] { return !IsWindow(second); }));
}

TEST_F(PinService, ABufferOfTheWrongLengthIsRefused) {
    PinCommand::Show short_buffer = image_at(100, 100, 5, 3);
    // 5 × 3 × 4 is 60 bytes; this leaves 59.
    short_buffer.pixels.pop_back();
    service_->send({std::move(short_buffer)});
    // 65536 × 16384 × 4 is 2^32: zero in 32 bits, like this empty buffer.
    service_->send({PinCommand::Show{{}, 65536, 16384, 0, 0}});
    // Commands are handled in order, so once this window exists both bad ones have been dealt
    // with, and a count of one shows that neither made a pin.
    HWND good = show(image_at(100, 100, 5, 3));  // the thread goes on
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(service_->open_count(), 1u);
}

TEST_F(PinService, StopDestroysThePinsAndEndsTheThread) {
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i) windows.push_back(show(image_at(100 + 60 * i, 500)));
    ASSERT_EQ(service_->open_count(), 3u);
    const DWORD thread_id = service_->thread_id();
    // Nothing below polls: stop must return only after the pins are destroyed and the thread has
    // ended.
    service_->stop();
    EXPECT_EQ(service_->open_count(), 0u);
    for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, thread_id);
    // A null handle is accepted, as the system may already have dropped the thread object. If it
    // still opens, a wait of zero must find it signalled.
    if (thread != nullptr) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    service_->send({image_at(100, 100)});  // dropped without a word
    // Gives a pin that was wrongly accepted time to appear.
    Sleep(50);
    EXPECT_EQ(service_->open_count(), 0u);
    service_->stop();  // again: nothing left to do
}

TEST_F(PinService, AClickActivatesAPinAndEscClosesIt) {
    HWND window = show(image_at(600, 600));
    ASSERT_NE(window, nullptr);
    // Grey first, so that the blue seen later can only come from the click.
    ASSERT_TRUE(eventually([] { return screen_pixel(599, 599) == 0xA0A0A0; }));
    ASSERT_TRUE(test_support::win::xdotool("mousemove 620 615 click 1"));
    ASSERT_TRUE(eventually([] { return screen_pixel(599, 599) == 0x3B82F6; }))
        << std::hex << screen_pixel(599, 599);  // the active frame
    // A real key press goes to the window with the focus, so this works only because the click
    // activated the pin.
    ASSERT_TRUE(test_support::win::press_key("Escape"));
    ASSERT_TRUE(eventually([&] { return service_->open_count() == 0; }));
}

TEST_F(PinService, DraggingMovesAPinUnlessItIsLocked) {
    HWND window = show(image_at(700, 300));
    ASSERT_NE(window, nullptr);
    // A move of 100 right and 50 down takes the window's corner from (699, 299) to (799, 349).
    ASSERT_TRUE(test_support::win::drag(720, 315, 820, 365));
    ASSERT_TRUE(eventually([&] { return rect_of(window).left == 799; }))
        << rect_of(window).left << "," << rect_of(window).top;
    EXPECT_EQ(rect_of(window).top, 349);

    command(window, 3);  // lock
    // Starts inside the pin at its new place, so the button really goes down on it. No change is
    // expected, so there is nothing to poll and a fixed wait has to do.
    ASSERT_TRUE(test_support::win::drag(820, 365, 900, 400));
    Sleep(200);
    EXPECT_EQ(rect_of(window).left, 799);
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace mv_core::win::pin
