// A library under a user folder whose name is not ASCII: every path from the
// root to the database and the item files must keep its characters.
#include <windows.h>

#include <gtest/gtest.h>

#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/tests/store/store_fixture.h"

namespace mv_history::store {
namespace {

// Stores one capture under a root built from a UTF-8 user name, then looks for the database
// through the wide Windows call and reads the capture back through a second store. The first store
// lives in a block of its own, so it is gone before either check and the second one has to find
// everything on disk.
TEST(HistoryStoreWin, StoresAndReadsBackUnderANonAsciiUserFolder) {
    mv_core::test::TempDir dir;
    // The same name as wide_user below: the bytes C3 BC are U+00FC, and E3 83 89 are U+30C9.
    const std::string user = "J\xC3\xBCrgen \xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1";
    const std::filesystem::path root =
        dir.path() / path_from_utf8(user) / "AppData" / "Local" / "Mirvane" / "library";

    const mv_core::image::Image image = testing::seeded_image(640, 480, 7);
    auto png = mv_core::image::png::encode_png(image.view());
    ASSERT_TRUE(png);
    NewCapture capture = testing::capture_at(1709644029000, "2024-03-05 14:07:09");
    capture.title = "\xE6\x97\xA5\xE6\x9C\xAC";
    std::int64_t id = 0;
    {
        auto store = HistoryStore::open(root);
        ASSERT_TRUE(store) << store.error();
        auto added = store->add_capture(image.view(), *png, capture);
        ASSERT_TRUE(added) << added.error();
        id = added->item.id;
    }

    // The folder carries the name as the system sees it, in UTF-16.
    const std::wstring wide_user = L"J\u00FCrgen \u30C9\u30AD\u30E5\u30E1";
    // This path is joined from UTF-16 text without path_from_utf8(), so a folder created under a
    // garbled name fails here even if the store could find it again.
    const DWORD attributes = GetFileAttributesW((dir.path().wstring() + L"\\" + wide_user +
                                                 L"\\AppData\\Local\\Mirvane\\library\\library.db")
                                                    .c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);

    auto store = HistoryStore::open(root);
    ASSERT_TRUE(store) << store.error();
    auto item = store->get_item(id);
    ASSERT_TRUE(item) << item.error();
    EXPECT_EQ(item->title, capture.title);
    const auto image_path = store->item_file_path(*item);
    const auto thumb_path = store->item_thumb_path(*item);
    ASSERT_TRUE(image_path && thumb_path);
    EXPECT_NE(image_path->wstring().find(wide_user), std::wstring::npos);
    const std::string stored = mv_core::test::read_bytes(*image_path);
    // The item file must be the very PNG passed to add_capture(), byte for byte, not a fresh
    // encoding.
    EXPECT_EQ(stored, std::string(png->begin(), png->end()));
    const std::string thumb = mv_core::test::read_bytes(*thumb_path);
    auto decoded = mv_core::image::png::decode_png(
        {reinterpret_cast<const std::uint8_t*>(thumb.data()), thumb.size()}, 1 << 20);
    ASSERT_TRUE(decoded) << decoded.error();
    // Half of 640 × 480 on both sides, so the 4:3 shape is kept.
    EXPECT_EQ(decoded->width(), 320u);
    EXPECT_EQ(decoded->height(), 240u);
}

}  // namespace
}  // namespace mv_history::store
