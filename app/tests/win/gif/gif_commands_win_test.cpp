/*
 * Runs the GIF save and copy commands with the Windows system, then checks the written file and
 * the real clipboard.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "app/src/win/gif/gif_system.h"
#include "app/tests/gif/gif_commands_fixture.h"
#include "app/tests/win/clipboard_files.h"

namespace mirvane_lib::gif {
namespace {

class GifCommandsWin : public testing::GifCommandsTest {
protected:
    // The system is bound to grants_, so a grant added after this call still counts for the next
    // save.
    void use_windows() { system_ = win::gif::gif_system(grants_, services_); }

    std::string save_as(std::uint64_t id, const std::string& path) {
        mv_core::json::OrderedTree args = mv_core::json::OrderedTree::object();
        args["id"] = id;
        args["path"] = path;
        return call("gif_save_as", args.dump());
    }

    shell::PathGrants grants_;
};

TEST_F(GifCommandsWin, SavesOnlyWhereTheDialogGrantedThenCopiesTheFile) {
    const auto record = keep(1);
    use_windows();

    // No dialog handed these out: refused, and nothing is written.
    EXPECT_EQ(save_as(1, page_path("loop.gif")), "error: error.save");
    EXPECT_FALSE(std::filesystem::exists(local("loop.gif")));
    // The device form of a path has no grant either and must be refused in the same way.
    EXPECT_EQ(save_as(1, "\\\\.\\C:\\loop.gif"), "error: error.save");

    ASSERT_TRUE(grants_.grant_file(page_path("loop.gif")));
    const std::string saved = save_as(1, page_path("loop.gif"));
    EXPECT_NE(saved.find(R"("savedName":"loop.gif")"), std::string::npos) << saved;
    EXPECT_EQ(read_all(local("loop.gif")), bytes_of(*record));
    EXPECT_EQ(save_as(1, page_path("loop.gif")), "error: error.save") << "a grant is used once";

    // Emptied first, so that whatever is found on the clipboard afterwards was put there by
    // gif_copy and is not left from an earlier program or test.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(call("gif_copy", R"({"id":1})"), "null");
    // The list holds one entry, the saved path kept in the record, so the clipboard points at the
    // user's file.
    EXPECT_EQ(testing::clipboard_files(),
              std::vector<std::wstring>{record->saved_path_copy()->wstring()});
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB)) << "the file alone, no bitmap";
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"PNG")));
}

}  // namespace
}  // namespace mirvane_lib::gif
