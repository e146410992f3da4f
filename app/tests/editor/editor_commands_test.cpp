/*
 * Runs the editor_open and editor_export commands against the fakes of CommandsTest and checks the
 * answers together with what reached the clipboard, the pins, the disk and the history. An export
 * carries a PNG as its raw body, while x-mv- headers choose the action, the target path and the
 * history row. Answers are compared as text: JSON for success, "error: " and a key for failure.
 * The tests also fix what must not happen after a refusal, such as a leftover file or a changed
 * config.
 */
#include "app/src/editor/editor_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/src/editor/export_headers.h"
#include "app/tests/capture/commands_fixture.h"

namespace mirvane_lib::capture::test {
namespace {

class EditorCommands : public CommandsTest {
protected:
    // A real 4 by 3 PNG, kept as a string because that is the type of a call's body. The size
    // returns in the tests below as "_4x3" and in the pin positions.
    std::string body_ = [] {
        const std::vector<std::uint8_t> png = png_of(4, 3);
        return std::string(png.begin(), png.end());
    }();

    // Sends the body as raw bytes. Leaving it out means body_, whereas an empty string would be
    // sent as an empty body.
    std::string export_with(editor::Headers headers, std::optional<std::string> body = {}) {
        CommandCall call;
        call.name = "editor_export";
        call.label = "editor";
        call.raw = true;
        call.body = body ? *body : body_;
        call.headers = std::move(headers);
        return run(call);
    }

    // The error_code overloads turn a missing "out" folder into an empty list instead of an
    // exception, which the tests that expect no saved file need.
    std::vector<std::filesystem::path> saved_files() {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(dir_ / "out", error), end; !error && it != end;
             it.increment(error)) {
            files.push_back(it->path());
        }
        return files;
    }
};

// The answer of an export that worked but neither saved a file nor stored a row, such as a copy or
// a pin.
constexpr const char* kNothing = R"({"savedPath":null,"savedName":null,"historyId":null})";

// A capture number wins when both are given, and null counts as absent. With neither, the call
// fails and no editor is opened.
TEST_F(EditorCommands, OpenNamesTheCaptureElseTheHistoryRow) {
    const struct {
        const char* args;
        const char* answer;
        const char* query;
    } cases[] = {
        {R"({"capture":5})", "null", "capture=5"},
        {R"({"history":-2})", "null", "history=-2"},
        {R"({"capture":5,"history":9})", "null", "capture=5"},
        {R"({"capture":null,"history":9})", "null", "history=9"},
        {R"({})", "error: error.unknown", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fake_.editor_queries.clear();
        EXPECT_EQ(run("editor_open", c.args), c.answer);
        EXPECT_EQ(fake_.editor_queries,
                  c.query ? std::vector<std::string>{c.query} : std::vector<std::string>{});
    }
    // A capture number may not be negative, although a history number may, as -2 above shows.
    // Fractions and numbers written as strings are refused too.
    for (const char* args : {R"({"capture":-1})", R"({"capture":1.5})", R"({"history":"3"})"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run("editor_open", args).rfind("error: invalid args `", 0), 0u);
    }
}

// A call without a raw body is refused like one whose bytes are no PNG. The body one byte over the
// limit is no PNG either, yet it answers tooLarge, so the size is checked before the image is
// decoded.
TEST_F(EditorCommands, BodiesThatAreNoUsablePngAreRefusedBeforeAnyAction) {
    CommandCall json;
    json.name = "editor_export";
    json.args = mv_core::json::Tree::parse("{}");
    EXPECT_EQ(run(json), "error: error.invalidImage");
    EXPECT_EQ(export_with({}, std::string("not a png")), "error: error.invalidImage");
    EXPECT_EQ(export_with({}, std::string(editor::kExportBodyLimit + 1, '\0')),
              "error: error.tooLarge");
    EXPECT_TRUE(fake_.images.empty());
}

TEST_F(EditorCommands, CopyIsTheDefaultAndPutsTheBitmapAndTheBodyAsItCame) {
    // A missing action means copy, and so does a value with a control character in it, which is
    // treated as if the header were absent.
    for (const editor::Headers& headers :
         {editor::Headers{}, editor::Headers{{"x-mv-action", "copy"}},
          editor::Headers{{"x-mv-action", "co\x01py"}}}) {
        fake_.images.clear();
        EXPECT_EQ(export_with(headers), kNothing);
        ASSERT_EQ(fake_.images.size(), 1u);
        EXPECT_EQ(std::string(fake_.images[0].second.begin(), fake_.images[0].second.end()), body_);
        // 40 header bytes, then three rows of 4 × 3 bytes padded to 12.
        EXPECT_EQ(fake_.images[0].first.size(), 40u + 3 * 12);
    }
    fake_.clipboard_fails = true;
    EXPECT_EQ(export_with({}), "error: error.clipboard");
}

// An empty action is not the same as a missing one and does not fall back to copy. The history
// header is sent along to show that a refused action stores no row: even the library folder is not
// created.
TEST_F(EditorCommands, AnEmptyOrUnknownActionDoesNothing) {
    for (const char* action : {"", "Copy", "delete", "save "}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(export_with({{"x-mv-action", action}, {"x-mv-history", "1"}}),
                  "error: error.unknown");
    }
    EXPECT_TRUE(fake_.images.empty());
    EXPECT_TRUE(saved_files().empty());
    EXPECT_FALSE(std::filesystem::exists(state_.library_dir));
}

TEST_F(EditorCommands, SaveNamesTheFileByThePatternAndKeepsEarlierOnes) {
    const OrderedTree first = json_of(export_with({{"x-mv-action", "save"}}));
    EXPECT_EQ(first["savedName"], "Screenshot_20250307_090501.png");
    ASSERT_TRUE(first["savedPath"].is_string());
    EXPECT_EQ(mv_core::test::read_bytes(
                  mv_core::files::path_from_utf8(first["savedPath"].get<std::string>())),
              body_);
    EXPECT_TRUE(first["historyId"].is_null());

    // An edited image has no capture mode of its own, so {mode} becomes "edited", and {w}x{h}
    // comes from the PNG as 4x3. The third save uses the same pattern again and must get another
    // path.
    state_.config.output.file_pattern = "{mode}_{app}_{w}x{h}";
    const OrderedTree second = json_of(export_with({{"x-mv-action", "save"}}));
    EXPECT_EQ(second["savedName"].get<std::string>().rfind("edited_", 0), 0u);
    EXPECT_NE(second["savedName"].get<std::string>().find("_4x3"), std::string::npos);
    const OrderedTree third = json_of(export_with({{"x-mv-action", "save"}}));
    EXPECT_NE(third["savedPath"], second["savedPath"]);
    EXPECT_EQ(saved_files().size(), 3u);
}

TEST_F(EditorCommands, ASaveThatFailsHalfWayLeavesNoPartialFile) {
    // Stops the write after part of the bytes, so there is something to remove before the error is
    // answered.
    fake_.save_fails_after_half = true;
    EXPECT_EQ(export_with({{"x-mv-action", "save"}}), "error: error.save");
    EXPECT_TRUE(saved_files().empty());
}

TEST_F(EditorCommands, SaveAsWritesOnlyADecodedPathTheDialogGranted) {
    // The order of the rows below matters. A grant is good for one save, so the third row, which
    // repeats the path of the first, fails. A granted name without an extension is written with
    // .png added, while an existing .PNG keeps its case.
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\edit.PNG"));
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\plain"));
    const struct {
        const char* header;  // none: no x-mv-path
        const char* answer;
        const char* written;
    } cases[] = {
        {"C%3A%5CShots%5Cedit.PNG",
         R"({"savedPath":"C:\\Shots\\edit.PNG","savedName":"edit.PNG","historyId":null})",
         "C:\\Shots\\edit.PNG"},
        {"C%3A%5CShots%5Cplain",
         R"({"savedPath":"C:\\Shots\\plain.png","savedName":"plain.png","historyId":null})",
         "C:\\Shots\\plain.png"},
        // Used up, never granted, relative, cut short by a NUL, or missing.
        {"C%3A%5CShots%5Cedit.PNG", "error: error.save", nullptr},
        {"C%3A%5CWindows%5Cedit.png", "error: error.save", nullptr},
        {"edit.png", "error: error.save", nullptr},
        {"C%3A%5CShots%5Cplain.png%00.txt", "error: error.save", nullptr},
        {nullptr, "error: error.save", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header ? c.header : "no header");
        // Files written by the row before would hide whether this row wrote anything.
        fake_.files.clear();
        editor::Headers headers{{"x-mv-action", "saveAs"}};
        if (c.header) headers.emplace_back("x-mv-path", c.header);
        EXPECT_EQ(export_with(headers), c.answer);
        if (c.written) {
            ASSERT_EQ(fake_.files.count(c.written), 1u);
            EXPECT_EQ(std::string(fake_.files[c.written].begin(), fake_.files[c.written].end()),
                      body_);
        } else {
            EXPECT_TRUE(fake_.files.empty());
        }
    }
    // A fresh grant makes sure that the error comes from the failing write and not from a missing
    // permission.
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\full.png"));
    fake_.write_fails = true;
    EXPECT_EQ(export_with({{"x-mv-action", "saveAs"}, {"x-mv-path", "C%3A%5CShots%5Cfull.png"}}),
              "error: error.save");
}

TEST_F(EditorCommands, PinCentresOnTheCursorInsideTheWorkArea) {
    // The first work area ends at 1040, 40 short of the monitor, so the last case shows which of
    // the two limits a pin: 1040 - 3 = 1037, not 1077.
    fake_.monitors = {
        mv_core::screen::MonitorInfo{
            "\\\\.\\DISPLAY1", 0, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
        mv_core::screen::MonitorInfo{
            "\\\\.\\DISPLAY2", 1, {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, 96, false}};
    // The corner is the cursor less half the size in whole pixels, then moved into the work area.
    // For 4 by 3 at (500, 500) that is 500 - 2 = 498 and 500 - 1 = 499. At (1918, 1039) y would be
    // 1038 and is pulled up to 1037. An image 2500 wide would start at 100 - 1250 = -1150 and is
    // set to the left edge, 0.
    const struct {
        mv_core::Point cursor;
        std::uint32_t width;
        std::uint32_t height;
        std::int32_t x;
        std::int32_t y;
    } cases[] = {
        {{500, 500}, 4, 3, 498, 499},
        {{1918, 1039}, 4, 3, 1916, 1037},  // the bottom-right corner of the work area
        {{2000, 10}, 4, 3, 1998, 9},       // the second monitor
        {{100, 100}, 2500, 20, 0, 90},     // wider than the work area
        {{-50, 2000}, 4, 3, 0, 1037},      // off every monitor: the nearest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor.x) + "," + std::to_string(c.cursor.y));
        fake_.pins.clear();
        fake_.cursor = c.cursor;
        const std::vector<std::uint8_t> png = png_of(c.width, c.height);
        EXPECT_EQ(export_with({{"x-mv-action", "pin"}}, std::string(png.begin(), png.end())),
                  kNothing);
        ASSERT_EQ(fake_.pins.size(), 1u);
        EXPECT_EQ(fake_.pins[0].x, c.x);
        EXPECT_EQ(fake_.pins[0].y, c.y);
        EXPECT_EQ(fake_.pins[0].width, c.width);
        // Pins get four bytes for each pixel, so the 4 by 3 image arrives as 48 bytes.
        EXPECT_EQ(fake_.pins[0].pixels.size(), std::size_t(c.width) * c.height * 4);
    }
    // A pin that worked also ticks the onboarding step and writes the config to disk.
    EXPECT_TRUE(state_.config.state.onboarding.pinned);
    EXPECT_TRUE(std::filesystem::exists(state_.config_path));
}

// With no monitor to choose, the virtual screen sets the limits. The cursor gives x = -99 - 2 =
// -101, which is moved to the left edge at -100, and y = 1 - 1 = 0.
TEST_F(EditorCommands, PinWithoutMonitorsStaysOnTheVirtualScreen) {
    fake_.virtual_screen = {-100, 0, 800, 600};
    fake_.cursor = {-99, 1};
    EXPECT_EQ(export_with({{"x-mv-action", "pin"}}), kNothing);
    ASSERT_EQ(fake_.pins.size(), 1u);
    EXPECT_EQ(fake_.pins[0].x, -100);
    EXPECT_EQ(fake_.pins[0].y, 0);
}

// The onboarding step may be marked only after the pin exists, so a failure leaves the flag unset
// and no config file behind.
TEST_F(EditorCommands, AFailedPinAnswersUnknownAndLeavesOnboarding) {
    fake_.pin_fails = true;
    EXPECT_EQ(export_with({{"x-mv-action", "pin"}}), "error: error.unknown");
    EXPECT_FALSE(state_.config.state.onboarding.pinned);
    EXPECT_FALSE(std::filesystem::exists(state_.config_path));
}

TEST_F(EditorCommands, HistoryStoresAnEditedRowOnlyForExactlyOne) {
    const OrderedTree stored =
        json_of(export_with({{"x-mv-action", "save"}, {"x-mv-history", "1"}}));
    ASSERT_TRUE(stored["historyId"].is_number_integer()) << stored.dump();
    const mv_history::store::HistoryItem item =
        history_item(stored["historyId"].get<std::int64_t>());
    EXPECT_EQ(item.source, "edited");
    EXPECT_EQ(item.app, "");
    EXPECT_EQ(item.title, "");
    EXPECT_EQ(item.local_time, "2025-03-07 09:05:01");
    // The same moment as the local time above, read as UTC, with 42 milliseconds: 09:05:01.042.
    EXPECT_EQ(item.created_ms, 1741338301042);
    EXPECT_EQ(item.saved_path, stored["savedPath"].get<std::string>());
    EXPECT_EQ(item.width, 4u);

    // Any value other than exactly "1" stores no row, but the export itself still succeeds. The
    // same holds below when history is switched off.
    for (const char* value : {"true", "01", "1 ", ""}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(export_with({{"x-mv-history", value}}), kNothing);
    }
    state_.config.history.enabled = false;
    EXPECT_EQ(export_with({{"x-mv-history", "1"}}), kNothing);
}

TEST_F(EditorCommands, AFailedRetentionStillAnswersTheStoredRow) {
    // With a limit of one row, the first export fills the history and the second one has to delete
    // the older row.
    state_.config.history.keep = 1;
    ASSERT_TRUE(json_of(export_with({{"x-mv-action", "save"}, {"x-mv-history", "1"}}))["historyId"]
                    .is_number_integer());
    {
        // Deletions fail from here on, so the keep limit cannot be met.
        std::lock_guard lock(state_.history_lock);
        // The trigger aborts each delete on the table, while inserts still work. So the new row is
        // stored and only the clean-up after it fails. The block ends the lock before the next
        // export runs.
        ASSERT_TRUE(state_.history->connection().execute(
            "CREATE TRIGGER refuse BEFORE DELETE ON captures BEGIN SELECT RAISE(ABORT, 'locked'); "
            "END"));
    }
    const OrderedTree stored =
        json_of(export_with({{"x-mv-action", "save"}, {"x-mv-history", "1"}}));
    ASSERT_TRUE(stored["historyId"].is_number_integer()) << stored.dump();
    EXPECT_EQ(history_item(stored["historyId"].get<std::int64_t>()).source, "edited");
}

TEST_F(EditorCommands, ASaveRecordsItsPathOnTheEditedRow) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    const std::string id = std::to_string(row);
    // Without an action this is a copy, so there is no path to record and the row keeps none.
    EXPECT_EQ(export_with({{"x-mv-history-id", id}}), kNothing);
    EXPECT_EQ(history_item(row).saved_path, std::nullopt);

    // The id is read as a number, so a leading plus is accepted. The existing row gets the path,
    // and historyId stays null because no new row was asked for.
    const OrderedTree saved =
        json_of(export_with({{"x-mv-action", "save"}, {"x-mv-history-id", "+" + id}}));
    EXPECT_EQ(history_item(row).saved_path, saved["savedPath"].get<std::string>());
    EXPECT_TRUE(saved["historyId"].is_null());
    // An id of no row is only logged.
    EXPECT_TRUE(
        json_of(export_with({{"x-mv-action", "save"}, {"x-mv-history-id", "4242"}}))["savedPath"]
            .is_string());
}

TEST_F(EditorCommands, AFailedHistoryInsertAnswersItsKeyButKeepsTheSavedFile) {
    // A regular file at the library's path keeps the folder from being made, so the insert fails.
    // The save comes before it and is not undone: the caller sees only error.history, but the
    // image stays on disk.
    std::ofstream(state_.library_dir) << "a file where the library should be";
    EXPECT_EQ(export_with({{"x-mv-action", "save"}, {"x-mv-history", "1"}}),
              "error: error.history");
    EXPECT_EQ(saved_files().size(), 1u);
}

}  // namespace
}  // namespace mirvane_lib::capture::test
