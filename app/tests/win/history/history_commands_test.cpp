// The history commands with the real clipboard, pin thread and files.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/src/history/pin_place.h"
#include "app/src/win/history/system.h"
#include "app/tests/history/support.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/screen.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::history::test {
namespace {

namespace fs = std::filesystem;

// Polls every 10 ms for about ten seconds. The condition is tested before the clock, so it runs at
// least once and a success on the last round still counts. The tests need this because the pointer
// and the pin thread act in their own time.
bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The Windows pieces in place of the stand-ins (the grants stay fakes).
void use_windows(Library& library) {
    // The hook is stored in the library it refers to, so the reference stays good as long as the
    // library itself is not moved.
    library.adjust = [&library](HistorySystem& system, commands::Services& services) {
        // The fake claim_write is handed on to the real system, which is how the grants stay under
        // the test's control while the clipboard, cursor, pins and monitors come from Windows.
        HistorySystem real =
            win::history::windows_history_system(library.state, system.claim_write);
        system.put_clipboard = real.put_clipboard;
        system.cursor = real.cursor;
        system.show_pin = real.show_pin;
        services.monitors = [] { return mv_core::win::screen::list_monitors(); };
    };
}

// Copies the whole global block of a format, and gives an empty string when the format is absent.
// "not opened" makes a clipboard held by another window visible in the failed comparison. The
// handle belongs to the clipboard, so it is locked and unlocked here but not freed.
std::string clipboard_bytes(UINT format) {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return "not opened";
    if (HANDLE data = GetClipboardData(format)) {
        const auto* p = static_cast<const char*>(GlobalLock(data));
        if (p) bytes.assign(p, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

TEST(HistoryOnWindows, CopyLeavesTheBitmapAndTheStoredPngOnTheClipboard) {
    Library library;
    use_windows(library);
    Shot shot;
    shot.width = 6;
    shot.height = 4;
    library.add(shot);
    ASSERT_EQ(library.call("history_copy", R"({"id": 1})"), "null");

    const UINT png = RegisterClipboardFormatW(L"PNG");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(png));
    const std::string stored = *mv_core::files::read_file(library.file_of(1));
    // The global block may be rounded up past the bytes put in.
    EXPECT_EQ(clipboard_bytes(png).substr(0, stored.size()), stored);
    const std::string dib = clipboard_bytes(CF_DIB);
    // Has to stop the test when too short, since the cast below reads a full header from these
    // bytes.
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    EXPECT_EQ(header->biWidth, 6);
    // A bitmap's height is negative when its rows run from the top down, so the sign is left out.
    EXPECT_EQ(std::abs(header->biHeight), 4);
    EXPECT_EQ(library.item(1)->copied, 1);
}

TEST(HistoryOnWindows, PinOpensAPinWindowNearTheCursorInsideTheWorkArea) {
    Library library;
    use_windows(library);
    Shot shot;
    shot.width = 400;
    shot.height = 300;
    library.add(shot);
    const auto monitors = mv_core::win::screen::list_monitors();
    ASSERT_FALSE(monitors.empty());
    const mv_core::Rect work = monitors.front().work;
    // The pin is centred on the cursor, then pushed back into the work area. In the middle, a 400
    // by 300 image starts 200 pixels left of the cursor and 150 above it. Ten pixels from the
    // lower right corner, centring would put it 190 pixels past the right edge and 140 past the
    // bottom, so it ends flush with both edges instead.
    const struct {
        const char* name;
        mv_core::Point cursor;
        mv_core::Point at;
    } cases[] = {
        {"middle",
         {work.x + work.w / 2, work.y + work.h / 2},
         {work.x + work.w / 2 - 200, work.y + work.h / 2 - 150}},
        {"near the corner",
         {work.x + work.w - 10, work.y + work.h - 10},
         {work.x + work.w - 400, work.y + work.h - 300}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // The real pointer, moved as the user would: a pointer set only from
        // inside can be put back by a late motion report of the display.
        ASSERT_TRUE(test_support::win::move_mouse(c.cursor.x, c.cursor.y));
        // history_pin places the pin by the cursor, so it may only be called once Windows reports
        // the new position.
        ASSERT_TRUE(eventually([&] {
            POINT point{};
            return GetCursorPos(&point) && point.x == c.cursor.x && point.y == c.cursor.y;
        }));
        ASSERT_EQ(library.call("history_pin", R"({"id": 1})"), "null");
        ASSERT_TRUE(library.state.pins);
        // No round closes its pin, so the first waits for one open pin and the second for two.
        ASSERT_TRUE(eventually([&] { return library.state.pins->open_count() == i + 1; }));
        // One of the open pins lies there, its one-pixel frame around the image.
        // The pin thread places its window after counting it: wait for it.
        std::string seen;
        const bool found = eventually([&] {
            // Cleared on every poll, so a failure message lists the positions of the last look
            // only.
            seen.clear();
            for (const HWND window : library.state.pins->shared()->windows()) {
                RECT rect{};
                GetWindowRect(window, &rect);
                seen += std::to_string(rect.left) + "," + std::to_string(rect.top) + " ";
                // The frame makes the window start one pixel up and left of the image: an image
                // due at x 560 needs a window whose left is 559.
                if (rect.left + 1 == c.at.x && rect.top + 1 == c.at.y && IsWindowVisible(window)) {
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(found) << "pins at " << seen;
    }
    // Both rounds pinned the same history item, and its count goes up with each pin.
    EXPECT_EQ(library.item(1)->pinned, 2);
    EXPECT_TRUE(library.state.config.state.onboarding.pinned);
}

TEST(HistoryOnWindows, SaveAsCompletesTheNameCopiesTheBytesAndRecordsTheFinalPath) {
    Library library;
    library.add();
    const std::string stored = *mv_core::files::read_file(library.file_of(1));
    const std::string folder = mv_core::files::path_text(library.dir.path());
    // Grants exactly the path as typed, before the command completes it. Saving "shot" therefore
    // writes shot.png under the grant given for "shot".
    auto save = [&](const std::string& path) {
        library.granted.insert(path);
        mv_core::json::Tree args = {{"id", 1}, {"path", path}};
        return library.call("history_save_as", args.dump());
    };
    auto saved_path = [&] { return library.item(1)->saved_path.value_or(""); };

    EXPECT_EQ(save(folder + "\\shot"), "null");
    EXPECT_EQ(*mv_core::files::read_file(library.dir / "shot.png"), stored);
    EXPECT_EQ(saved_path(), folder + "\\shot.png");
    // shot.png exists by now, and as the command itself added the extension it takes the next free
    // name, shot_1.png, and does not overwrite.
    EXPECT_EQ(save(folder + "\\shot"), "null");
    EXPECT_EQ(saved_path(), folder + "\\shot_1.png");
    // A foreign extension is not swapped but kept as part of the name, with .png added after it.
    EXPECT_EQ(save(folder + "\\shot.jpg"), "null");
    EXPECT_EQ(saved_path(), folder + "\\shot.jpg.png");
    // A capital extension stays, and the file of that name is replaced.
    ASSERT_TRUE(mv_core::files::write_file(library.dir / "OLD.PNG", "old"));
    EXPECT_EQ(save(folder + "\\OLD.PNG"), "null");
    EXPECT_EQ(*mv_core::files::read_file(library.dir / "OLD.PNG"), stored);
    EXPECT_EQ(saved_path(), folder + "\\OLD.PNG");

    // Never into the library, even where a grant covers it.
    const std::string inside = mv_core::files::path_text(library.state.library_dir) + "\\x.png";
    EXPECT_EQ(save(inside), "error: error.save");
    EXPECT_FALSE(fs::exists(library.state.library_dir / "x.png"));
    // The library's file gone: nothing written, the saved path kept.
    fs::remove(library.file_of(1));
    EXPECT_EQ(save(folder + "\\again.png"), "error: error.save");
    EXPECT_FALSE(fs::exists(library.dir / "again.png"));
    EXPECT_EQ(saved_path(), folder + "\\OLD.PNG");
    // Neither the completed saves nor the refused ones may leave a file with .mvtmp in its name
    // behind.
    for (const auto& entry : fs::directory_iterator(library.dir.path())) {
        EXPECT_EQ(entry.path().string().find(".mvtmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace mirvane_lib::history::test
