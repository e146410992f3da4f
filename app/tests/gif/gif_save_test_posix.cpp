// gif_save_as over an existing file when the disk refuses the write
// half-way: the old file stays whole and no partial file is left.

#include <gtest/gtest.h>

#include "app/tests/gif/gif_commands_fixture.h"
#include "test-support/src/file_size_limit_posix.h"

namespace mirvane_lib::gif {
namespace {

using GifSaveAs = testing::GifCommandsTest;

TEST_F(GifSaveAs, FailingHalfWayKeepsTheFileItReplaces) {
    const auto record = keep(2, 40000);
    const auto before = record->saved_path_copy();
    std::ofstream(local("loop.gif")) << "last week's recording";
    grant("loop.gif");
    mv_core::json::OrderedTree args = mv_core::json::OrderedTree::object();
    args["id"] = 2;
    args["path"] = page_path("loop.gif");
    {
        test_support::FileSizeLimit limit(4096);
        EXPECT_EQ(call("gif_save_as", args.dump()), "error: error.save");
    }
    EXPECT_EQ(read_all(local("loop.gif")), "last week's recording");
    EXPECT_EQ(files_in_folder(), 1u) << "no partial file is left beside it";
    EXPECT_EQ(record->saved_path_copy(), before) << "the record is unchanged";

    grant("loop.gif");
    const std::string answer = call("gif_save_as", args.dump());
    EXPECT_NE(answer.find(R"("bytes":40000)"), std::string::npos) << answer;
    EXPECT_EQ(read_all(local("loop.gif")), bytes_of(*record));
}

}  // namespace
}  // namespace mirvane_lib::gif
