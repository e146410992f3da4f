/*
 * Checks where a pinned image is placed and what pinning or copying a stored row leaves behind.
 * pin_area chooses the work area for the cursor and pin_position places the image within it; the
 * pin test then meets the same placement through the command. The fixture records pins and
 * clipboard contents, and its switches make the pin thread or the clipboard fail. A row's count
 * may go up only when its image was really shown or copied, which the failing cases check.
 */
#include <gtest/gtest.h>

#include "app/src/history/pin_place.h"
#include "app/tests/history/support.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/png/decode.h"

namespace mirvane_lib::history::test {
namespace {

namespace fs = std::filesystem;
using mv_core::Point;
using mv_core::Rect;

// The pin starts at the cursor less half its size and is then pushed back into the area. In the
// middle that gives 960 - 200 = 760 and 520 - 150 = 370. Near the corner 1710 and 880 would stick
// out, so 1920 - 400 = 1520 and 1040 - 300 = 740 apply. Halves round down: 301 wide gives 960 -
// 150 = 810.
TEST(PinPlace, CentresOnTheCursorAndKeepsThePinInsideTheArea) {
    const Rect area{0, 0, 1920, 1040};
    // The last two numbers are width and height, so this area ends at x = 0. With the cursor at
    // -100 the pin would start at -300 and reach 100, so it moves to -400.
    const Rect left{-1920, 0, 1920, 1040};
    const struct {
        const char* name;
        Point cursor;
        Rect area;
        std::uint32_t w, h;
        // When the pin cannot fit, the area's top left corner wins, both for an image larger than
        // the area and for an area of no size.
        Point at;
    } cases[] = {
        {"middle", {960, 520}, area, 400, 300, {760, 370}},
        {"near the corner", {1910, 1030}, area, 400, 300, {1520, 740}},
        {"odd sizes lose the half", {960, 520}, area, 301, 201, {810, 420}},
        {"left monitor", {-100, 500}, left, 400, 300, {-400, 350}},
        {"larger than the area", {960, 520}, area, 4000, 3000, {0, 0}},
        {"near the top left", {5, 5}, area, 400, 300, {0, 0}},
        {"empty area", {5, 5}, Rect{10, 20, 0, 0}, 40, 30, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin_position(c.cursor, c.area, c.w, c.h), c.at);
    }
    // Halving and subtracting at the ends of the 32-bit range must not wrap around. The x is held
    // at the area's left edge, and the y at its bottom edge less the height of 10.
    EXPECT_EQ(pin_position({INT32_MIN, INT32_MAX}, {INT32_MIN, 0, INT32_MAX, INT32_MAX}, 10, 10),
              (Point{INT32_MIN, INT32_MAX - 10}));
}

TEST(PinPlace, TheAreaIsTheWorkAreaOfTheMonitorUnderTheCursor) {
    mv_core::screen::MonitorInfo main;
    main.rect = {0, 0, 1920, 1080};
    main.work = {0, 0, 1920, 1040};
    mv_core::screen::MonitorInfo left;
    left.rect = {-1920, 0, 1920, 1080};
    // The work areas are 1040 and 1050 high and both screens are 1080, so the result tells which
    // monitor was chosen and that its work area was used.
    left.work = {-1920, 0, 1920, 1050};
    const std::vector<mv_core::screen::MonitorInfo> both = {left, main};
    const Rect screen{-1920, 0, 3840, 1080};
    EXPECT_EQ(pin_area(both, {-5, 10}, screen), left.work);
    EXPECT_EQ(pin_area(both, {5000, 10}, screen), main.work);  // the nearest
    // Without any monitor, the screen rectangle passed in serves as the area.
    EXPECT_EQ(pin_area({}, {5, 10}, screen), screen);
}

// The row must exist for both helpers, as the item is read without a check.
std::int64_t pinned_of(Library& library, std::int64_t id) { return library.item(id)->pinned; }
std::int64_t copied_of(Library& library, std::int64_t id) { return library.item(id)->copied; }

TEST(HistoryPin, ShowsTheStoredImageNearTheCursorCountsItAndMarksTheFirstPin) {
    Library library;
    Shot shot;
    shot.width = 400;
    shot.height = 300;
    library.add(shot);
    mv_core::screen::MonitorInfo monitor;
    // Only the work area is set. With a single monitor it is the one chosen, wherever the cursor
    // is.
    monitor.work = {0, 0, 1920, 1040};
    library.monitors = {monitor};
    library.cursor = Point{1910, 1030};

    EXPECT_EQ(library.call("history_pin", R"({"id": 1})"), "null");
    ASSERT_EQ(library.pins.size(), 1u);
    EXPECT_EQ(library.pins[0].width, 400u);
    EXPECT_EQ(library.pins[0].height, 300u);
    EXPECT_EQ(library.pins[0].at, (Point{1520, 740}));
    EXPECT_EQ(pinned_of(library, 1), 1);
    EXPECT_TRUE(library.state.config.state.onboarding.pinned);
    // The first pin sets the flag and also saves the settings to disk.
    EXPECT_TRUE(fs::exists(library.state.config_path));

    // No cursor: the point (0, 0); the flag is set, so nothing is written.
    fs::remove(library.state.config_path);
    library.cursor.reset();
    EXPECT_EQ(library.call("history_pin", R"({"id": 1})"), "null");
    // Centred on (0, 0) the pin would start at (-200, -150); the area's corner holds it at (0, 0).
    EXPECT_EQ(library.pins.at(1).at, (Point{0, 0}));
    EXPECT_EQ(pinned_of(library, 1), 2);
    // The file was removed before this pin, so it would be back if the settings had been saved
    // again.
    EXPECT_FALSE(fs::exists(library.state.config_path));
}

TEST(HistoryPin, NothingShownIsNeitherCountedNorRemembered) {
    const struct {
        const char* name;
        bool pin_fails;
        const char* args;
        const char* answer;
    } cases[] = {
        {"no such row", false, R"({"id": 9})", "error: error.unknown"},
        // The pin thread could not start: an error, not a pin that never showed.
        {"no pin thread", true, R"({"id": 1})", "error: error.unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library library;
        library.add();
        library.pin_fails = c.pin_fails;
        EXPECT_EQ(library.call("history_pin", c.args), c.answer);
        EXPECT_TRUE(library.pins.empty());
        // Row 1 is looked at in both cases, also when the command named row 9, so a count on the
        // wrong row would show too.
        EXPECT_EQ(pinned_of(library, 1), 0);
        EXPECT_FALSE(library.state.config.state.onboarding.pinned);
        EXPECT_FALSE(fs::exists(library.state.config_path));
    }
}

TEST(HistoryCopy, PutsTheBitmapAndTheStoredPngBytesAndCountsTheCopy) {
    Library library;
    Shot shot;
    shot.width = 5;
    shot.height = 2;
    library.add(shot);
    EXPECT_EQ(library.call("history_copy", R"({"id": 1})"), "null");
    const std::string stored = *mv_core::files::read_file(library.file_of(1));
    // The stored file goes out byte for byte and is not encoded again.
    EXPECT_EQ(std::string(library.clipboard_png.begin(), library.clipboard_png.end()), stored);
    const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    auto image = mv_core::image::png::decode_png(bytes, 100);
    ASSERT_TRUE(image);
    // The expected bitmap is made here from the same stored file, so both clipboard forms must
    // show the same picture.
    EXPECT_EQ(library.clipboard_dib, mv_core::image::to_dib(image->view()));
    EXPECT_EQ(copied_of(library, 1), 1);
    // Copies and pins are counted apart.
    EXPECT_EQ(pinned_of(library, 1), 0);
}

TEST(HistoryCopy, AFailedLoadOrClipboardCopiesAndCountsNothing) {
    const struct {
        const char* name;
        // Upsets at most one thing in a fresh library that holds row 1. The answers differ by the
        // stage that failed: finding the row, reading its file, decoding it, or taking the
        // clipboard.
        std::function<void(Library&)> arrange;
        const char* answer;
    } cases[] = {
        {"no such row", [](Library&) {}, "error: error.unknown"},
        {"file removed", [](Library& l) { fs::remove(l.file_of(1)); }, "error: error.history"},
        {"not a png",
         [](Library& l) { ASSERT_TRUE(mv_core::files::write_file(l.file_of(1), "not a png")); },
         "error: error.invalidImage"},
        {"clipboard held", [](Library& l) { l.clipboard_fails = true; }, "error: error.clipboard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library library;
        library.add();
        c.arrange(library);
        // The case is recognised by its name, so renaming it in the table means changing it here
        // too.
        const std::string args =
            std::string(c.name) == "no such row" ? R"({"id": 5})" : R"({"id": 1})";
        EXPECT_EQ(library.call("history_copy", args), c.answer);
        EXPECT_TRUE(library.clipboard_png.empty());
        EXPECT_EQ(copied_of(library, 1), 0);
    }
}

}  // namespace
}  // namespace mirvane_lib::history::test
