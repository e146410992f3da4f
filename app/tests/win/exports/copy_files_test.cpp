/*
 * Exercises the Windows side of exporting: stored files put on the real clipboard as a file list,
 * and target paths claimed against grants.
 */
#include <gtest/gtest.h>

#include "app/src/exports/selected_exports.h"
#include "app/src/win/exports/export_system.h"
#include "app/tests/exports/export_library.h"
#include "app/tests/win/clipboard_files.h"
#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::exports {
namespace {

using mirvane_lib::testing::clipboard_files;

class CopyFiles : public testing::ExportLibrary {};

TEST_F(CopyFiles, LeavesTheStoredFilesOnTheClipboardOldestFirst) {
    // The newer item is added first, so the expected order has to come from the times 1000 and
    // 2000 and not from the order of adding.
    const std::int64_t newer = add({2000, "2024-03-05 14:07:02", "Chrome.exe", "", 5, 2});
    const std::int64_t older = add({1000, "2024-03-05 14:07:01", "", "", 4, 2});
    shell::PathGrants grants;
    const ExportSystem system = win::exports::export_system(grants, state_.library_dir, {});
    // The newer id is given twice and the duplicate is kept: three files are counted and its path
    // is listed twice.
    auto copied = copy_files(state_, std::vector<std::int64_t>{newer, older, newer}, system);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(*copied, 3u);
    const std::vector<std::wstring> expected = {
        stored_file(older).wstring(), stored_file(newer).wstring(), stored_file(newer).wstring()};
    EXPECT_EQ(clipboard_files(), expected);
}

TEST_F(CopyFiles, TargetsNeedAGrantAndStayOutOfTheLibrary) {
    shell::PathGrants grants;
    const std::string library = mv_core::files::path_text(state_.library_dir);
    // This grant covers the whole library, so the two refusals that follow come from the library
    // rule and not from a missing grant.
    ASSERT_TRUE(grants.grant_folder(library));
    const ExportSystem system = win::exports::export_system(grants, state_.library_dir, {});
    EXPECT_EQ(system.claim_folder(library + "\\items"), std::nullopt);
    EXPECT_EQ(system.claim_file(library + "\\report.pdf"), std::nullopt);
    EXPECT_EQ(system.claim_file("C:\\elsewhere\\report.pdf"), std::nullopt);
    ASSERT_TRUE(grants.grant_file("C:\\elsewhere\\report.pdf"));
    // A grant matches despite the small drive letter and forward slashes, and the claim answers
    // with the path as it was granted.
    EXPECT_EQ(system.claim_file("c:/elsewhere/report.pdf"), "C:\\elsewhere\\report.pdf");
}

}  // namespace
}  // namespace mirvane_lib::exports
