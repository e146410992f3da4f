/*
 * Checks how a GIF record is turned into the view sent to the page, and how the short list of
 * recent records is kept and searched. The view is compared as dumped text, so key order and null
 * values count as well as the contents. The list functions are called with a mutex and list of the
 * test's own, without an application state.
 */
#include "app/src/gif/gif_result.h"

#include <gtest/gtest.h>

#include "app/src/gif/recent_gifs.h"

namespace mirvane_lib::gif {
namespace {

std::shared_ptr<GifRecord> gif_with_id(std::uint64_t id) {
    auto record = std::make_shared<GifRecord>();
    record->id = id;
    // The view's bytes value is the length of this buffer, hence 4321 in the expected text.
    record->gif_bytes = std::make_shared<const std::vector<std::uint8_t>>(4321, 0x47);
    record->width = 400;
    record->height = 300;
    record->frames = 50;
    record->duration_ms = 5000;
    return record;
}

TEST(GifResult, WritesEveryKeyInItsOrder) {
    auto saved = gif_with_id(3);
    saved->copied = true;
    saved->notice = "gif.skipped:6";
    saved->set_saved_path(std::filesystem::path(u8"C:\\Shots\\Screenshot_gif.gif"));
    // In the raw string each doubled backslash is the JSON escape for a single one in the path.
    EXPECT_EQ(gif_result(*saved).serialize().dump(),
              R"({"id":3,"width":400,"height":300,"frames":50,"durationMs":5000,"bytes":4321,)"
              R"("savedPath":"C:\\Shots\\Screenshot_gif.gif","savedName":"Screenshot_gif.gif",)"
              R"("copied":true,"notice":"gif.skipped:6"})");

    // A recording whose save failed.
    auto unsaved = gif_with_id(4);
    unsaved->notice = "error.save";
    EXPECT_EQ(gif_result(*unsaved).serialize().dump(),
              R"({"id":4,"width":400,"height":300,"frames":50,"durationMs":5000,"bytes":4321,)"
              R"("savedPath":null,"savedName":null,"copied":false,"notice":"error.save"})");
}

TEST(GifResult, AViewKeepsThePathItWasTakenWith) {
    auto record = gif_with_id(1);
    record->set_saved_path(std::filesystem::path(u8"D:\\gifs\\a.gif"));
    // The view holds its own copy of the path and name: clearing the record's path afterwards
    // changes only views taken later.
    const GifResult before = gif_result(*record);
    record->set_saved_path(std::nullopt);
    EXPECT_EQ(before.saved_path, "D:\\gifs\\a.gif");
    EXPECT_EQ(before.saved_name, "a.gif");
    EXPECT_FALSE(gif_result(*record).saved_path);
    EXPECT_FALSE(gif_result(*record).saved_name);
}

TEST(RecentGifs, FindsOnlyTheFiveNewest) {
    std::mutex lock;
    GifList gifs;
    // The sixth record pushes out the first. The front is then id 2, so the oldest sits at the
    // front.
    for (std::uint64_t id = 1; id <= 6; ++id) keep_gif(lock, gifs, gif_with_id(id));
    ASSERT_EQ(gifs.size(), 5u);
    EXPECT_EQ(gifs.front()->id, 2u);
    // Covers both ends of what remains, 2 and 6, the dropped 1, and 0 and 7, which were never
    // kept.
    const struct {
        std::uint64_t id;
        bool found;
    } cases[] = {{0, false}, {1, false}, {2, true}, {6, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto found = find_gif(lock, gifs, c.id);
        ASSERT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_EQ(found->id, c.id);
        }
    }
    // An empty list gives null as well.
    EXPECT_EQ(find_gif(lock, GifList{}, 1), nullptr);
}

}  // namespace
}  // namespace mirvane_lib::gif
