/*
 * Checks the GIF commands through their text answers, the record's saved path and the files on
 * disk. The saved path is the state that links them: save-as sets it, copy and reveal need it, and
 * delete clears it. Unless a test needs otherwise, a record is kept, paths are granted and
 * commands are called in sequence on one thread. One test holds a delete inside its file removal
 * while a save-as runs on a second thread.
 */
#include "app/src/gif/gif_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "app/tests/gif/gif_commands_fixture.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::gif {
namespace {

using GifCommands = testing::GifCommandsTest;

std::string id_args(std::uint64_t id) { return R"({"id":)" + std::to_string(id) + "}"; }

// Built as JSON and dumped, so that characters such as backslashes in the path are escaped.
std::string save_args(std::uint64_t id, const std::string& path) {
    mv_core::json::OrderedTree args = mv_core::json::OrderedTree::object();
    args["id"] = id;
    args["path"] = path;
    return args.dump();
}

TEST_F(GifCommands, ARecordingNoLongerRecentIsUnknown) {
    const auto first = keep(1);
    first->set_saved_path(local("first.gif"));
    std::ofstream(local("first.gif")) << "kept";
    // Five more recordings push the first one out of the recent list, although the test still
    // holds its record.
    for (std::uint64_t id = 2; id <= 6; ++id) keep(id);
    // With the path granted, the save-as below can only fail because of the forgotten id.
    grant("again.gif");

    // Ids 0 and 99 were never kept. The last case uses id 2, which is still recent, so the missing
    // path is its only fault.
    const struct {
        const char* name;
        std::string args;
        std::string answer;
    } cases[] = {
        {"gif_copy", id_args(1), "error: error.unknown"},
        {"gif_save_as", save_args(1, page_path("again.gif")), "error: error.unknown"},
        {"gif_delete", id_args(1), "error: error.unknown"},
        {"gif_reveal", id_args(1), "error: error.unknown"},
        {"gif_copy", id_args(0), "error: error.unknown"},
        {"gif_reveal", id_args(99), "error: error.unknown"},
        {"gif_copy", "{}",
         "error: invalid args `id` for command `gif_copy`: command gif_copy missing required "
         "key id"},
        {"gif_save_as", id_args(2),
         "error: invalid args `path` for command `gif_save_as`: command gif_save_as missing "
         "required key path"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.name, c.args), c.answer) << c.name << " " << c.args;
    }
    EXPECT_TRUE(clipboard_.empty());
    EXPECT_TRUE(reveals_.empty());
    EXPECT_EQ(read_all(local("first.gif")), "kept") << "a forgotten record deletes nothing";
    EXPECT_FALSE(std::filesystem::exists(local("again.gif")));
}

// The saved path's states as the preview card walks through them.
TEST_F(GifCommands, TheSavedPathFollowsEachCommandsOutcome) {
    const auto record = keep(7);
    std::ofstream(local("first.gif")) << "recorded";
    record->set_saved_path(written("first.gif"));
    grant("second.gif");
    grant("third.gif");
    const std::string view_head =
        R"({"id":7,"width":320,"height":200,"frames":12,"durationMs":1200,"bytes":3000,)";
    // The path goes through the JSON writer to be escaped, while the name is inserted as it is and
    // so must need no escaping.
    const auto view = [&](const std::string& name) {
        return view_head + R"("savedPath":)" + mv_core::json::OrderedTree(page_path(name)).dump() +
               R"(,"savedName":")" + name + R"(","copied":false,"notice":null})";
    };
    const std::string unsaved =
        view_head + R"("savedPath":null,"savedName":null,"copied":false,"notice":null})";

    // Each step starts from the state the previous one left, so the order cannot be changed. The
    // grant for second.gif is spent by the first step, which is why the same path is refused two
    // steps later. A refused save leaves the saved path alone, and deleting with nothing saved
    // succeeds with the same view.
    const struct {
        const char* step;
        const char* name;
        std::string args;
        std::string answer;
        const char* saved;  // file name, or null when not saved
    } steps[] = {
        {"save as Q", "gif_save_as", save_args(7, page_path("second.gif")), view("second.gif"),
         "second.gif"},
        {"save as, not granted", "gif_save_as", save_args(7, page_path("other.gif")),
         "error: error.save", "second.gif"},
        {"save as, grant used up", "gif_save_as", save_args(7, page_path("second.gif")),
         "error: error.save", "second.gif"},
        {"copy while saved", "gif_copy", id_args(7), "null", "second.gif"},
        {"reveal while saved", "gif_reveal", id_args(7), "null", "second.gif"},
        {"delete", "gif_delete", id_args(7), unsaved, nullptr},
        {"delete again", "gif_delete", id_args(7), unsaved, nullptr},
        {"copy when not saved", "gif_copy", id_args(7), "error: error.save", nullptr},
        {"reveal when not saved", "gif_reveal", id_args(7), "error: error.save", nullptr},
        {"save as from not saved", "gif_save_as", save_args(7, page_path("third.gif")),
         view("third.gif"), "third.gif"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(call(s.name, s.args), s.answer) << s.step;
        // Checked after every step, so a refused command that changed the path would be caught at
        // once.
        const auto saved = record->saved_path_copy();
        if (s.saved) {
            EXPECT_EQ(saved, written(s.saved)) << s.step;
        } else {
            EXPECT_FALSE(saved) << s.step;
        }
    }
    EXPECT_EQ(read_all(local("first.gif")), "recorded") << "saving elsewhere keeps the old file";
    EXPECT_FALSE(std::filesystem::exists(local("second.gif"))) << "deleted";
    EXPECT_FALSE(std::filesystem::exists(local("other.gif"))) << "an ungranted path is not written";
    EXPECT_EQ(read_all(local("third.gif")), bytes_of(*record));
    EXPECT_EQ(std::filesystem::file_size(local("third.gif")), 3000u);
    // A single entry: the reveal without a saved path was refused before it reached Explorer.
    EXPECT_EQ(reveals_, std::vector<std::string>{page_path("second.gif")});
    EXPECT_EQ(files_in_folder(), 2u) << "first and third, and no partial file";
}

TEST_F(GifCommands, SaveAsCompletesTheNameLikeTheDialog) {
    const auto record = keep(3);
    std::ofstream(local("Loop.GIF")) << "an older recording";
    std::ofstream(local("taken.gif")) << "someone else's";
    const struct {
        const char* chosen;
        const char* file;  // written, or null when refused
    } cases[] = {
        {"Loop.GIF", "Loop.GIF"},      // replaced, the extension in capitals kept
        {"clip", "clip.gif"},          // the extension appended
        {"shot.png", "shot.png.gif"},  // appended after another extension
        {"taken", "taken_1.gif"},      // an appended name never replaces a file
    };
    // All saves use one record, so each success moves its saved path to the new file and leaves
    // the earlier files in place.
    for (const auto& c : cases) {
        grant(c.chosen);
        const std::string answer = call("gif_save_as", save_args(3, page_path(c.chosen)));
        // The quotes around the name make the match exact: taken.gif would not pass for
        // taken_1.gif.
        EXPECT_NE(answer.find(R"("savedName":")" + std::string(c.file) + "\""), std::string::npos)
            << c.chosen << ": " << answer;
        EXPECT_EQ(read_all(local(c.file)), bytes_of(*record)) << c.chosen;
    }
    EXPECT_EQ(read_all(local("taken.gif")), "someone else's");

    // A relative path, even one handed out, is refused before anything is written.
    {
        std::lock_guard lock(mutex_);
        // Inserted directly because grant() would turn the name into a full path. The claim itself
        // would succeed, so the refusal must come from the path being relative.
        granted_.insert("relative.gif");
    }
    EXPECT_EQ(call("gif_save_as", save_args(3, "relative.gif")), "error: error.save");
    // Still the last successful save, untouched by the refusal.
    EXPECT_EQ(record->saved_path_copy(), written("taken_1.gif"));
    // Loop.GIF, taken.gif, clip.gif, shot.png.gif and taken_1.gif.
    EXPECT_EQ(files_in_folder(), 5u);
}

TEST_F(GifCommands, CopyPutsTheSavedFileAloneOnTheClipboard) {
    const auto record = keep(4);
    // No such file is created: the command passes on the stored path, and the answer is still
    // null.
    record->set_saved_path(written("rec.gif"));
    EXPECT_EQ(call("gif_copy", id_args(4)), "null");
    EXPECT_EQ(clipboard_, std::vector<std::string>{page_path("rec.gif")});
    EXPECT_FALSE(record->copied) << "the recording's own flag is left as it was";

    clipboard_fails_ = true;
    EXPECT_EQ(call("gif_copy", id_args(4)), "error: error.clipboard");
}

// Unlike a clipboard failure, which becomes an error key, the text from the reveal hook reaches
// the page unchanged.
TEST_F(GifCommands, ExplorerFailuresAnswerTheirOwnText) {
    keep(5)->set_saved_path(written("rec.gif"));
    explorer_fails_ = true;
    EXPECT_EQ(call("gif_reveal", id_args(5)), "error: io error: explorer.exe was not found");
}

TEST_F(GifCommands, AFailedDeleteStillForgetsThePath) {
    const auto record = keep(6);
    record->set_saved_path(written("held.gif"));
    std::ofstream(local("held.gif")) << "open elsewhere";
    // Reports failure without touching the file. The path has been dropped all the same, so the
    // later copy answers error.save although held.gif still exists.
    system_.remove_file = [](const std::filesystem::path&) { return false; };
    EXPECT_EQ(call("gif_delete", id_args(6)), "error: error.save");
    EXPECT_FALSE(record->saved_path_copy());
    EXPECT_EQ(read_all(local("held.gif")), "open elsewhere");
    EXPECT_EQ(call("gif_copy", id_args(6)), "error: error.save");
}

// A save-as meeting a delete on one record: the delete lets go of the old
// path before the removal, so the save's new path, stored meanwhile, stays
// and the record ends up naming the new file.
TEST_F(GifCommands, ASaveAsDuringADeleteKeepsItsNewPath) {
    const auto record = keep(8);
    record->set_saved_path(written("old.gif"));
    std::ofstream(local("old.gif")) << "old";
    grant("new.gif");

    // The gate works in two steps: the delete reports through removing that it has reached the
    // removal, then waits there until the test sets release.
    std::mutex gate_lock;
    std::condition_variable gate;
    bool removing = false;
    bool release = false;
    system_.remove_file = [&](const std::filesystem::path& file) {
        std::unique_lock lock(gate_lock);
        removing = true;
        gate.notify_all();
        // Waiting gives up gate_lock, which lets the test thread take it and set release.
        gate.wait(lock, [&] { return release; });
        return std::filesystem::remove(file);
    };
    // Done here, after the hook is set and before the threads start, because call() registers on
    // first use without a guard.
    register_commands();

    std::string deleted;
    std::thread remover([&] { deleted = call("gif_delete", id_args(8)); });
    {
        // From here the delete is inside the removal and has already let go of old.gif.
        std::unique_lock lock(gate_lock);
        gate.wait(lock, [&] { return removing; });
    }
    std::string saved;
    std::thread saver([&] { saved = call("gif_save_as", save_args(8, page_path("new.gif"))); });
    // Gives the save time to store its path while the removal is held. This is likely but not
    // certain, and the checks below hold for either timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(gate_lock);
        // Changed under the lock so that the waiting thread cannot miss the wake-up.
        release = true;
    }
    gate.notify_all();
    // Both threads must end before their answers are read, since those strings are written without
    // a lock.
    remover.join();
    saver.join();

    // The delete's view is taken after the removal, so it may already show
    // the new file; it never names the one it deleted.
    EXPECT_EQ(deleted.find("old.gif"), std::string::npos) << deleted;
    // A search from the end limited to position 0 matches only at the start, so this says that the
    // answer is not an error.
    EXPECT_EQ(deleted.rfind("error", 0), std::string::npos) << deleted;
    EXPECT_NE(saved.find(R"("savedName":"new.gif")"), std::string::npos) << saved;
    EXPECT_EQ(record->saved_path_copy(), written("new.gif"));
    EXPECT_FALSE(std::filesystem::exists(local("old.gif")));
    EXPECT_EQ(read_all(local("new.gif")), bytes_of(*record));
}

TEST_F(GifCommands, StopSetsTheSharedFlag) {
    // Cleared first, so that the true seen afterwards can only come from the command.
    state_.gif_stop->store(false);
    EXPECT_EQ(call("gif_stop", "{}"), "null");
    EXPECT_TRUE(state_.gif_stop->load());
}

}  // namespace
}  // namespace mirvane_lib::gif
