/*
 * Runs the capture commands by name and JSON arguments and checks that the answer, the capture
 * record, its row in the history library and the requests made to fake_ agree. A usual test adds a
 * capture, gives it a history row where the library matters, runs a command and reads these back.
 * capture_save writes real files below dir_, while capture_save_as leaves its bytes in fake_.files
 * under the granted path. Switches in fake_ make the clipboard, a write, a delete or a pin fail,
 * to show what each failure may leave changed.
 */
#include "app/src/capture/capture_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/capture/commands_fixture.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::capture::test {
namespace {

using CaptureCommands = CommandsTest;

TEST_F(CaptureCommands, EveryIdCommandAnswersUnknownForAnIdNoLongerKept) {
    const auto old = add_capture();
    // Eight newer captures are enough to drop the first. The pointer held by the test keeps its id
    // readable.
    for (int i = 0; i < 8; ++i) add_capture();  // pushes `old` out
    // With the path granted, capture_save_as can be refused only because of the id.
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\a.png"));
    const std::string old_id = std::to_string(old->id);
    for (const char* name : {"capture_copy", "capture_save", "capture_save_as",
                             "capture_delete_file", "capture_pin"}) {
        for (const std::string& id : {old_id, std::string("999")}) {
            SCOPED_TRACE(std::string(name) + " " + id);
            // All five commands get the same arguments, though not all of them need a path. The
            // four backslashes here are two in the JSON and one in the path.
            EXPECT_EQ(run(name, "{\"id\":" + id + ",\"path\":\"C:\\\\Shots\\\\a.png\"}"),
                      "error: error.unknown");
        }
    }
    // get_capture differs from the others: an id that is no longer kept gives null, not an error.
    EXPECT_EQ(run("get_capture", "{\"id\":" + old_id + "}"), "null");
    EXPECT_TRUE(fake_.copies.empty());
    EXPECT_TRUE(fake_.pins.empty());
    EXPECT_TRUE(fake_.files.empty());
}

TEST_F(CaptureCommands, ArgumentsOfTheWrongShapeAreRefusedBeforeAnythingRuns) {
    add_capture();
    // The delay must be a whole number that is not negative and fits 32 bits: 4294967296 is one
    // more than the largest such value. Leaving out mode is refused too, whereas seconds may be
    // left out.
    const struct {
        const char* name;
        const char* args;
    } cases[] = {
        {"capture_copy", "{}"},
        {"capture_copy", "{\"id\":-1}"},
        {"capture_save_as", "{\"id\":1}"},
        {"capture_save_as", "{\"id\":1,\"path\":7}"},
        {"copy_text", "{\"text\":null}"},
        {"capture_delayed", "{}"},
        {"capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":-1}"},
        {"capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":1.5}"},
        {"capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":\"3\"}"},
        {"capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":4294967296}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the argument's name and the reason open.
        EXPECT_EQ(run(c.name, c.args).rfind("error: invalid args `", 0), 0u);
    }
    EXPECT_TRUE(fake_.copies.empty());
    EXPECT_TRUE(fake_.texts.empty());
    EXPECT_TRUE(fake_.delayed.empty());
}

TEST_F(CaptureCommands, GetCaptureAnswersTheView) {
    const auto record = add_capture();
    const OrderedTree view = json_of(run("get_capture", id_args(*record)));
    EXPECT_EQ(view["id"], record->id);
    EXPECT_TRUE(view["savedPath"].is_null());
}

TEST_F(CaptureCommands, CopyPutsTheImageWhenTheSettingSaysNothingAndNeverThePath) {
    // The None setting still copies the image, so this command never ends without a copy. The
    // other settings are followed as they stand.
    const struct {
        mv_core::config::ClipboardMode setting;
        const char* copied_as;
    } cases[] = {
        {mv_core::config::ClipboardMode::None, "image"},
        {mv_core::config::ClipboardMode::Image, "image"},
        {mv_core::config::ClipboardMode::File, "file"},
        {mv_core::config::ClipboardMode::Both, "both"},
    };
    // Switched on to show that it has no effect here: it concerns saving, and each copy below must
    // leave exactly one entry.
    state_.config.output.copy_path_after_save = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied_as);
        state_.config.output.clipboard = c.setting;
        // One fake_ serves all rows, so the entry of the row before has to go first.
        fake_.copies.clear();
        const auto record = add_capture();
        const OrderedTree view = json_of(run("capture_copy", id_args(*record)));
        EXPECT_EQ(view["copied"], true);
        EXPECT_EQ(fake_.copies, std::vector<std::string>{c.copied_as});
    }
}

TEST_F(CaptureCommands, AFailedCopyAnswersTheClipboardKeyAndLeavesTheRecord) {
    const auto record = add_capture();
    fake_.clipboard_fails = true;
    EXPECT_EQ(run("capture_copy", id_args(*record)), "error: error.clipboard");
    // The record may be marked as copied only after the clipboard has accepted the image.
    EXPECT_FALSE(record->copied);
}

TEST_F(CaptureCommands, SaveWritesOneFileAndCarriesItsPathIntoTheLibrary) {
    const auto record = add_capture();
    // Ties a library row to this record, so that the path can be followed into the library as
    // well.
    const std::int64_t row = add_history_row(*record);
    const OrderedTree first = json_of(run("capture_save", id_args(*record)));
    ASSERT_TRUE(first["savedPath"].is_string()) << first.dump();
    const std::string path = first["savedPath"].get<std::string>();
    // The file must hold the PNG bytes of the record unchanged.
    EXPECT_EQ(mv_core::test::read_bytes(mv_core::files::path_from_utf8(path)),
              std::string(record->png.begin(), record->png.end()));
    EXPECT_EQ(first["savedName"], "Screenshot_20250307_090501.png");
    EXPECT_EQ(history_item(row).saved_path, path);

    // A second save keeps the one file.
    const OrderedTree second = json_of(run("capture_save", id_args(*record)));
    // A record that already has a path answers with it and writes nothing. A second file would
    // make the count below 2.
    EXPECT_EQ(second["savedPath"], path);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                            std::filesystem::directory_iterator()),
              1);

    // After deleting, a save writes a fresh file again.
    EXPECT_TRUE(json_of(run("capture_delete_file", id_args(*record)))["savedPath"].is_null());
    // Deleting has to clear three places together: the path in the record, the file and the path
    // in the library.
    EXPECT_FALSE(std::filesystem::exists(mv_core::files::path_from_utf8(path)));
    EXPECT_EQ(history_item(row).saved_path, std::nullopt);
    const OrderedTree third = json_of(run("capture_save", id_args(*record)));
    // The deleted file has freed its name, so the new save gets the first path again and not a
    // variant of it.
    EXPECT_EQ(third["savedPath"], path);
    EXPECT_TRUE(std::filesystem::exists(mv_core::files::path_from_utf8(path)));
}

TEST_F(CaptureCommands, ASaveThatCannotCreateItsFolderAnswersSaveAndChangesNothing) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    // A plain file cannot hold a folder, so creating blocked/out must fail. The temporary stream
    // closes at once, which leaves the file in place for the command.
    std::ofstream(dir_ / "blocked") << "a file where the folder should be";
    state_.config.output.save_dir = mv_core::files::path_text(dir_ / "blocked" / "out");
    EXPECT_EQ(run("capture_save", id_args(*record)), "error: error.save");
    EXPECT_EQ(record->saved_path_copy(), std::nullopt);
    EXPECT_EQ(history_item(row).saved_path, std::nullopt);
}

TEST_F(CaptureCommands, SaveAsWritesTheGrantedPathCompletedWithItsExtension) {
    // The extension is added only where it is missing, and its case does not matter, so report.PNG
    // stays as it is. Forward slashes and a small drive letter are brought into one form, and that
    // form is what the file, the record and the library get.
    const struct {
        const char* granted;
        const char* written;
    } cases[] = {
        {"C:\\Shots\\report", "C:\\Shots\\report.png"},
        {"C:\\Shots\\report.PNG", "C:\\Shots\\report.PNG"},
        {"c:/Shots/report.png", "C:\\Shots\\report.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.granted);
        fake_.files.clear();
        const auto record = add_capture();
        const std::int64_t row = add_history_row(*record);
        // A grant serves one save only, so each row needs its own.
        ASSERT_TRUE(fake_.grants.grant_file(c.granted));
        // Dumping the path as JSON adds the quotes and doubles the backslashes, which plain
        // joining would not do.
        const OrderedTree view =
            json_of(run("capture_save_as", "{\"id\":" + std::to_string(record->id) + ",\"path\":" +
                                               OrderedTree(std::string(c.granted)).dump() + "}"));
        EXPECT_EQ(view["savedPath"], c.written);
        // Checked first, because reading files with [] would add an empty entry for a missing
        // name.
        ASSERT_EQ(fake_.files.count(c.written), 1u);
        EXPECT_EQ(fake_.files[c.written], record->png);
        EXPECT_EQ(history_item(row).saved_path, c.written);
    }
}

TEST_F(CaptureCommands, SaveAsRefusesAPathTheDialogDidNotGrantAndWritesNothing) {
    const auto record = add_capture();
    const std::string saved = "C:\\Shots\\first.png";
    ASSERT_TRUE(fake_.grants.grant_file(saved));
    // Left open at the end: each call below adds its own path and the closing brace.
    const std::string args = "{\"id\":" + std::to_string(record->id) + ",\"path\":";
    ASSERT_EQ(json_of(run("capture_save_as", args + "\"C:\\\\Shots\\\\first.png\"}"))["savedPath"],
              saved);
    // A grant is used once; others were never given; a relative path cannot be.
    for (const char* path :
         {"C:\\\\Shots\\\\first.png", "C:\\\\Windows\\\\evil.png", "report.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run("capture_save_as", args + "\"" + path + "\"}"), "error: error.save");
    }
    // Still the single file of the first save. The three refusals have added nothing and left the
    // record's path alone.
    EXPECT_EQ(fake_.files.size(), 1u);
    EXPECT_EQ(record->saved_path_copy(), mv_core::files::path_from_utf8(saved));
}

TEST_F(CaptureCommands, AFailedSaveAsKeepsTheEarlierFileAndPath) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\first.png"));
    // Granted as well, so that the second save gets past the check of the grant and fails at the
    // write.
    ASSERT_TRUE(fake_.grants.grant_file("C:\\Shots\\second.png"));
    const std::string args = "{\"id\":" + std::to_string(record->id) + ",\"path\":";
    run("capture_save_as", args + "\"C:\\\\Shots\\\\first.png\"}");
    fake_.write_fails = true;
    EXPECT_EQ(run("capture_save_as", args + "\"C:\\\\Shots\\\\second.png\"}"), "error: error.save");
    // The new path may replace the old one only after the write has succeeded. Otherwise the
    // record and the library would point to a file that does not exist.
    EXPECT_EQ(record->saved_path_copy(), mv_core::files::path_from_utf8("C:\\Shots\\first.png"));
    EXPECT_EQ(history_item(row).saved_path, "C:\\Shots\\first.png");
    EXPECT_EQ(fake_.files.count("C:\\Shots\\first.png"), 1u);
}

TEST_F(CaptureCommands, AFileThatCannotBeDeletedKeepsItsPathInTheRecordAndTheLibrary) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    const std::string path =
        json_of(run("capture_save", id_args(*record)))["savedPath"].get<std::string>();
    fake_.delete_fails = true;
    EXPECT_EQ(run("capture_delete_file", id_args(*record)), "error: error.save");
    // As long as the file exists, the record and the library must keep its path, or nothing would
    // lead to it any more.
    EXPECT_EQ(record->saved_path_copy(), mv_core::files::path_from_utf8(path));
    EXPECT_EQ(history_item(row).saved_path, path);
    EXPECT_TRUE(std::filesystem::exists(mv_core::files::path_from_utf8(path)));

    // The failure must leave nothing that blocks another try: the same command now succeeds and
    // clears both paths.
    fake_.delete_fails = false;
    EXPECT_TRUE(json_of(run("capture_delete_file", id_args(*record)))["savedPath"].is_null());
    EXPECT_EQ(history_item(row).saved_path, std::nullopt);
}

TEST_F(CaptureCommands, DeletingAFileRemovedByHandFailsOnceThenTheCaptureIsUnsaved) {
    const auto record = add_capture();
    const std::string path =
        json_of(run("capture_save", id_args(*record)))["savedPath"].get<std::string>();
    // Removed without the command's knowledge, so the record still holds the path.
    std::filesystem::remove(mv_core::files::path_from_utf8(path));
    // The first try reports that there was nothing to delete. The second answers without a path,
    // so the capture is not tied for good to a file that is gone.
    EXPECT_EQ(run("capture_delete_file", id_args(*record)), "error: error.save");
    EXPECT_TRUE(json_of(run("capture_delete_file", id_args(*record)))["savedPath"].is_null());
}

TEST_F(CaptureCommands, DeletingANeverSavedCaptureClearsTheLibraryPathAndSucceeds) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    // Gives the library a path that the record does not have, so the two disagree before the
    // command runs.
    ASSERT_TRUE(state::with_history(state_, [row](mv_history::store::HistoryStore& store) {
        return store.set_saved_path(row, std::string("C:\\old.png"));
    }));
    // Having no file to delete is not an error, and the library's path is cleared all the same,
    // which brings it in line with the record.
    EXPECT_TRUE(json_of(run("capture_delete_file", id_args(*record)))["savedPath"].is_null());
    EXPECT_EQ(history_item(row).saved_path, std::nullopt);
}

TEST_F(CaptureCommands, PinShowsTheImageWhereItWasTakenCountsItAndMarksOnboardingOnce) {
    // Width and height differ, so that swapping them would be noticed below.
    const auto record = add_capture(5, 2);
    const std::int64_t row = add_history_row(*record);
    EXPECT_EQ(run("capture_pin", id_args(*record)), "null");
    ASSERT_EQ(fake_.pins.size(), 1u);
    EXPECT_EQ(fake_.pins[0].width, 5u);
    EXPECT_EQ(fake_.pins[0].height, 2u);
    EXPECT_EQ(fake_.pins[0].x, 100);
    EXPECT_EQ(fake_.pins[0].y, 200);
    // The pin gets decoded pixels of four bytes each, not the PNG: 5 * 2 * 4 = 40 bytes.
    EXPECT_EQ(fake_.pins[0].pixels.size(), 5u * 2 * 4);
    EXPECT_TRUE(state_.config.state.onboarding.pinned);
    // The first pin changed the onboarding flag, which is what wrote this file. It must exist
    // before its time can be read.
    ASSERT_TRUE(std::filesystem::exists(state_.config_path));
    const auto written = std::filesystem::last_write_time(state_.config_path);

    // A later pin counts again but leaves the settings file alone.
    std::filesystem::last_write_time(state_.config_path, written - std::chrono::hours(1));
    EXPECT_EQ(run("capture_pin", id_args(*record)), "null");
    // Both pins are counted, although only the first one had a flag to set.
    EXPECT_EQ(history_item(row).pinned, 2);
    // The time was set back by an hour, so a rewrite would show even if it came within the same
    // clock tick as the first.
    EXPECT_EQ(std::filesystem::last_write_time(state_.config_path),
              written - std::chrono::hours(1));
}

TEST_F(CaptureCommands, APinThatCouldNotStartAnswersUnknownAndCountsNothing) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    // Counting the pin, setting the flag and writing the settings all depend on the pin having
    // started, so none of them may happen here.
    fake_.pin_fails = true;
    EXPECT_EQ(run("capture_pin", id_args(*record)), "error: error.unknown");
    EXPECT_EQ(history_item(row).pinned, 0);
    EXPECT_FALSE(state_.config.state.onboarding.pinned);
    EXPECT_FALSE(std::filesystem::exists(state_.config_path));
}

TEST_F(CaptureCommands, APinOfAnUndecodablePngAnswersInvalidImage) {
    const auto record = add_capture();
    const std::int64_t row = add_history_row(*record);
    // Twenty bytes keep the PNG signature but end inside the header, after the width and before
    // the height, so the image cannot be decoded.
    record->png.resize(20);
    EXPECT_EQ(run("capture_pin", id_args(*record)), "error: error.invalidImage");
    // Decoding comes before the pin is shown, so a broken image never gets that far.
    EXPECT_TRUE(fake_.pins.empty());
    EXPECT_EQ(history_item(row).pinned, 0);
    EXPECT_FALSE(state_.config.state.onboarding.pinned);
}

TEST_F(CaptureCommands, CopyTextTakesAtMostTheLimitInBytes) {
    // The limit is 65536 bytes and includes that length; one byte more is refused. The last row
    // would pass if characters were counted, since 30000 is below the limit while 30000 * 3 bytes
    // is above it.
    const struct {
        std::string text;
        const char* answer;
    } cases[] = {
        {"", "null"},
        {std::string(65536, 'a'), "null"},
        {std::string(65537, 'a'), "error: too long"},
        // 30000 characters, but 90000 bytes.
        {[] {
             std::string text;
             for (int i = 0; i < 30000; ++i) text += "\xE2\x82\xAC";
             return text;
         }(),
         "error: too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        fake_.texts.clear();
        EXPECT_EQ(run("copy_text", "{\"text\":" + OrderedTree(c.text).dump() + "}"), c.answer);
        // An accepted text reaches the clipboard once, even when it is empty. A refused one does
        // not reach it at all.
        EXPECT_EQ(fake_.texts.size(), std::string(c.answer) == "null" ? 1u : 0u);
    }
    // One letter is well within the limit, so the error can come only from the clipboard.
    fake_.clipboard_fails = true;
    EXPECT_EQ(run("copy_text", "{\"text\":\"x\"}"), "error: error.clipboard");
}

TEST_F(CaptureCommands, TheSmallCommandsHandTheirRequestOn) {
    EXPECT_EQ(run("pins_release"), "null");
    EXPECT_EQ(run("pins_close_all"), "null");
    // Both commands report through one list, so the order shows that each passes on its own
    // action.
    EXPECT_EQ(fake_.pin_actions,
              (std::vector<PinsAction>{PinsAction::ReleaseAll, PinsAction::CloseAll}));
    EXPECT_EQ(run("close_preview"), "null");
    EXPECT_EQ(fake_.preview_closes, 1);

    // A delay left out and a delay of null mean the same and are passed on as none, so the
    // receiver can tell them from a number.
    EXPECT_EQ(run("capture_delayed", "{\"mode\":{\"kind\":\"region\"}}"), "null");
    EXPECT_EQ(run("capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":null}"), "null");
    EXPECT_EQ(run("capture_delayed", "{\"mode\":{\"kind\":\"region\"},\"seconds\":90}"), "null");
    ASSERT_EQ(fake_.delayed.size(), 3u);
    // The delay is the last word of the recorded text. Cutting from the last blank leaves out
    // whatever describes the mode.
    EXPECT_EQ(fake_.delayed[0].substr(fake_.delayed[0].rfind(' ')), " none");
    EXPECT_EQ(fake_.delayed[1].substr(fake_.delayed[1].rfind(' ')), " none");
    EXPECT_EQ(fake_.delayed[2].substr(fake_.delayed[2].rfind(' ')), " 90");
}

}  // namespace
}  // namespace mirvane_lib::capture::test
