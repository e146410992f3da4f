/*
 * Checks what adding a capture leaves behind: the returned item, the row in the database, and the
 * image and thumbnail files under the library's items folder. Successful adds mostly go through
 * the fixture's add helper, while adds that are meant to fail call add_capture directly so that
 * the error can be examined. The tests then compare the item with the files read back from disk
 * and with counts taken by SQL. Thumbnail sizes are tested on prepare_capture alone, without a
 * store.
 */
#include <gtest/gtest.h>

#include "mv-core/src/image/png/decode.h"
#include "mv-history/src/digest/sha256.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

using testing::capture_at;
using testing::seeded_image;
using testing::StoreTest;

// An empty path is recorded as a failure and read as an empty string, so the test carries on to
// its next comparison instead of dereferencing an empty optional.
std::string read_file(const std::optional<std::filesystem::path>& path) {
    EXPECT_TRUE(path);
    return path ? mv_core::test::read_bytes(*path) : std::string();
}

TEST_F(StoreTest, StoresTheFilesUnderDatedNamesAndTheRowWithItsFacts) {
    const mv_core::image::Image image = seeded_image(30, 20, 5);
    const std::string digest = digest::pixel_digest(image.view());
    // The two times serve different parts of the file name: the local time gives the folders
    // 202403 and 20240305, and the milliseconds begin the name itself.
    NewCapture capture = capture_at(1709644029000, "2024-03-05 14:07:09");
    capture.source = "window";
    capture.app = "Chrome.exe";
    capture.title = "A \"title\" \xC3\xA9";
    capture.monitor = 1;
    capture.saved_path = "C:\\Users\\me\\shot.png";
    // These bytes are no real PNG, which shows that the add stores them without decoding. Their
    // count, 12345, comes back as the item's bytes.
    const std::vector<std::uint8_t> png(12345, 0x42);
    const AddCaptureResult result = add(image, capture, png);

    const HistoryItem& item = result.item;
    EXPECT_EQ(result.duplicate_of, std::nullopt);
    EXPECT_EQ(item.file_rel,
              "items/202403/20240305/1709644029000_" + digest.substr(0, 12) + ".png");
    EXPECT_EQ(item.thumb_rel,
              "items/202403/20240305/1709644029000_" + digest.substr(0, 12) + ".thumb.png");
    EXPECT_EQ(item.created_ms, 1709644029000);
    EXPECT_EQ(item.local_time, capture.local_time);
    EXPECT_EQ(item.width, 30u);
    EXPECT_EQ(item.height, 20u);
    EXPECT_EQ(item.source, "window");
    EXPECT_EQ(item.app, "Chrome.exe");
    EXPECT_EQ(item.title, capture.title);
    EXPECT_EQ(item.monitor, 1);
    EXPECT_EQ(item.bytes, 12345);
    EXPECT_EQ(item.sha256, digest);
    EXPECT_EQ(item.saved_path, capture.saved_path);
    EXPECT_FALSE(item.favorite);
    EXPECT_EQ(item.tags, "");
    EXPECT_EQ(item.pinned, 0);
    EXPECT_EQ(item.copied, 0);
    EXPECT_FALSE(item.has_text);
    EXPECT_FALSE(item.editable);

    // The PNG is written as given; the thumbnail is a PNG of the pixels.
    EXPECT_EQ(read_file(store().item_file_path(item)), std::string(png.begin(), png.end()));
    const std::string thumb = read_file(store().item_thumb_path(item));
    auto decoded = mv_core::image::png::decode_png(
        {reinterpret_cast<const std::uint8_t*>(thumb.data()), thumb.size()}, 1 << 20);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width(), 30u);
    // A 30 × 20 picture already fits the thumbnail box and is not scaled, so a pixel of the
    // thumbnail can be compared directly with the same pixel of the source.
    EXPECT_EQ(mv_core::image::testing::bytes_at(*decoded, 3, 4),
              mv_core::image::testing::bytes_at(image, 3, 4));
}

// The expected sizes follow from a box of 360 × 240 with rounding to the nearest pixel and a floor
// of 1. For 1920 × 1080 the height is 1080 × 360 / 1920 = 202.5, giving 203; for 1366 × 768 it is
// 202.4, giving 202. For 10 × 5000 the height is the limit, and the width of 0.48 would round to
// 0, so it is raised to 1.
TEST(PrepareCapture, ThumbnailsFitTheBoxWithoutEnlarging) {
    const struct {
        std::uint32_t w, h, thumb_w, thumb_h;
    } cases[] = {{1920, 1080, 360, 203}, {1366, 768, 360, 202}, {1000, 10, 360, 4},
                 {200, 100, 200, 100},   {10, 5000, 1, 240},    {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto prepared = prepare_capture(seeded_image(c.w, c.h, 1).view());
        ASSERT_TRUE(prepared) << prepared.error();
        const std::vector<std::uint8_t>& png = prepared->thumbnail_png;
        auto decoded = mv_core::image::png::decode_png(png, 1 << 20);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->width(), c.thumb_w);
        EXPECT_EQ(decoded->height(), c.thumb_h);
    }
}

TEST_F(StoreTest, EachCopyOfAPictureNamesTheNewestEarlierOne) {
    const mv_core::image::Image image = seeded_image(8, 8, 9);
    const AddCaptureResult first = add(image, capture_at(1000));
    const AddCaptureResult second = add(image, capture_at(2000));
    // With two earlier copies present, the third must name the second, which tells the newest
    // match from the first one ever stored.
    const AddCaptureResult third = add(image, capture_at(3000));
    EXPECT_EQ(first.duplicate_of, std::nullopt);
    EXPECT_EQ(second.duplicate_of, first.item.id);
    EXPECT_EQ(third.duplicate_of, second.item.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 3);

    // Only the pixel bytes count: 2 × 1 and 1 × 2 of the same bytes match.
    const std::vector<std::uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    auto wide =
        store().add_capture(mv_core::image::ImageView(eight, 8, 2, 1), {}, capture_at(4000));
    auto tall =
        store().add_capture(mv_core::image::ImageView(eight, 4, 1, 2), {}, capture_at(5000));
    // Both views cover the same eight bytes at four bytes per pixel: one row of 8 bytes, or two
    // rows of 4. The digest therefore cannot tell the two shapes apart.
    ASSERT_TRUE(wide && tall);
    EXPECT_EQ(tall->duplicate_of, wide->item.id);
    // An empty PNG is accepted and counted as 0 bytes.
    EXPECT_EQ(tall->item.bytes, 0);
}

TEST_F(StoreTest, ShortOrMalformedDatesGoToTheUndatedFolder) {
    // The last text is ten characters long, just like a real date, so a check of length alone
    // would let it through and its dots would become part of the path.
    for (const char* local_time : {"", "2024-03", "../../../x"}) {
        SCOPED_TRACE(local_time);
        const AddCaptureResult result = add(seeded_image(2, 2, 1), capture_at(7, local_time));
        // A search from the end that may start no later than position 0 can match only at the
        // beginning, so this tests for a prefix.
        EXPECT_EQ(result.item.file_rel.rfind("items/undate/undated/7_", 0), 0u);
        EXPECT_TRUE(std::filesystem::exists(*store().item_file_path(result.item)));
    }
    // One entry directly under items means that all three adds went into the same folder and none
    // made a folder from its bad date.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root() / "items"),
                            std::filesystem::directory_iterator()),
              1);
}

// Two captures of one picture in one millisecond used to share both files,
// so deleting one row's files destroyed the other's image.
TEST_F(StoreTest, SameMillisecondCopiesGetFilesOfTheirOwn) {
    const mv_core::image::Image image = seeded_image(6, 6, 4);
    // Each copy gets a PNG of different length and content, so reading the files back shows which
    // add wrote which file.
    const AddCaptureResult a = add(image, capture_at(5000), {1});
    const AddCaptureResult b = add(image, capture_at(5000), {2, 2});
    const AddCaptureResult c = add(image, capture_at(5000), {3, 3, 3});
    EXPECT_NE(a.item.file_rel, b.item.file_rel);
    EXPECT_NE(b.item.file_rel, c.item.file_rel);
    EXPECT_NE(a.item.thumb_rel, b.item.thumb_rel);
    // Taking off the four characters of .png leaves the shared stem, to which the second copy adds
    // _1.
    EXPECT_EQ(b.item.file_rel, a.item.file_rel.substr(0, a.item.file_rel.size() - 4) + "_1.png");
    EXPECT_EQ(read_file(store().item_file_path(a.item)), "\x01");
    EXPECT_EQ(read_file(store().item_file_path(b.item)), "\x02\x02");
    EXPECT_EQ(read_file(store().item_file_path(c.item)), "\x03\x03\x03");

    // A stray thumbnail under the next free name is not replaced either.
    const std::string stray =
        c.item.thumb_rel.substr(0, c.item.thumb_rel.size() - 12) + "_3.thumb.png";
    // The third copy's names end in _2, so cutting 12 characters, _2.thumb.png, leaves the stem.
    // The stray file then occupies the thumbnail name for _3 while the image name for _3 is still
    // free.
    mv_core::test::write_bytes(join_relative(root(), stray), "stray");
    const AddCaptureResult d = add(image, capture_at(5000), {4});
    // The image and its thumbnail share one suffix, so a number is usable only if both names are
    // free. Here _3 has to be skipped for the image as well.
    EXPECT_EQ(d.item.file_rel.find("_3."), std::string::npos) << d.item.file_rel;
    EXPECT_EQ(mv_core::test::read_bytes(join_relative(root(), stray)), "stray");
    EXPECT_TRUE(std::filesystem::exists(*store().item_thumb_path(d.item)));
}

TEST_F(StoreTest, AnUnwritableItemsFolderFailsAsIoAndInsertsNoRow) {
    // A file where the month folder belongs.
    mv_core::test::write_bytes(root() / "items" / "202403", "in the way");
    // The local time is chosen to match the blocked name: 2024-03 needs the folder 202403, which
    // cannot be created where a regular file stands.
    auto added = store().add_capture(seeded_image(3, 3, 1).view(), std::vector<std::uint8_t>{1},
                                     capture_at(1, "2024-03-05 10:00:00"));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().kind(), HistoryErrorKind::Io);
    EXPECT_EQ(added.error().display().rfind("io: ", 0), 0u) << added.error();
    EXPECT_EQ(count("SELECT COUNT(*) FROM captures"), 0);
}

// Every file under items, relative to it.
std::vector<std::string> item_files(const std::filesystem::path& root) {
    // The list holds bare file names; the folders they lie in are dropped.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "items")) {
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    }
    return files;
}

TEST_F(StoreTest, AFailedInsertLeavesNoFilesBehind) {
    // One good capture comes first, so the comparison at the end also shows that cleaning up after
    // the failed add leaves the files of other captures in place.
    add(1, 1000);
    const std::vector<std::string> before = item_files(root());
    // The trigger makes SQLite abort every later insert into captures, so the add fails in the
    // database although the disk is fine.
    execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON captures BEGIN SELECT RAISE(ABORT, 'full'); END");
    auto added = store().add_capture(seeded_image(3, 3, 2).view(), std::vector<std::uint8_t>{1, 2},
                                     capture_at(2000));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().kind(), HistoryErrorKind::Database);
    EXPECT_EQ(item_files(root()), before);
}

}  // namespace
}  // namespace mv_history::store
