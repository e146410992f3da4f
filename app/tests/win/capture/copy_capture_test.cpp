/*
 * Checks which formats copy_capture puts on the real clipboard for each mode, and what stays there
 * when it copies nothing. The fixture prepares one small image as pixels, as a bitmap and as a
 * stored PNG, and the tests read the clipboard back and compare it with these. Since the clipboard
 * outlives a single test, SetUp first puts a known text there; finding it again proves that a call
 * left the clipboard alone. The record's copied mark is checked beside it and must be set only by
 * a copy that succeeded.
 */
#include "app/src/win/capture/copy_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/tests/win/clipboard_support.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;
using mv_core::config::ClipboardMode;

using testing_support::ClipboardContents;
using testing_support::png_format;
using testing_support::read_clipboard;

class CopyCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        Bytes pixels;
        for (std::uint8_t i = 0; i < 15; ++i) {
            // Every pixel differs, so a swapped channel or a flipped row shows. The values stay
            // within a byte: the last pixel, i = 14, is 238, 186, 196, 255.
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(17 * i), static_cast<std::uint8_t>(200 - i),
                           static_cast<std::uint8_t>(i * i), 255});
        }
        auto image = mv_core::image::Image::from_raw(5, 3, std::move(pixels));
        ASSERT_TRUE(image);
        // Made from the original pixels and not from the PNG, so the comparison also covers the
        // decoding.
        image_dib_ = mv_core::image::to_dib(image->view());
        pixels_ = std::make_shared<const mv_core::image::Image>(*image);
        auto png = mv_core::image::png::encode_png(image->view());
        ASSERT_TRUE(png);
        record_.png = std::move(*png);
        record_.width = 5;
        record_.height = 3;
        ASSERT_TRUE(mv_core::win::clipboard::put_text("before"));
    }

    // Cuts the blocks to the expected sizes, because a rounded-up block would otherwise fail an
    // exact comparison.
    ClipboardContents read() const { return read_clipboard(image_dib_.size(), record_.png.size()); }

    Bytes image_dib_;
    std::shared_ptr<const mv_core::image::Image> pixels_;
    CaptureRecord record_;
};

// The two escaped bytes are one UTF-8 character, so a conversion through the wrong code page
// shows. No test creates this file; only its name is copied.
const std::string kSavedPath = "C:\\Shots\\caf\xc3\xa9 shot.png";

TEST_F(CopyCaptureTest, PutsExactlyTheFormatsOfTheMode) {
    // Bits, so that a case can expect several formats: Image | File is 6.
    enum Put { Text = 1, Image = 2, File = 4 };
    // Two rules show in the table. Without a saved file, File and Both fall back to the image
    // alone; and copy_path puts only the path, whatever the mode, but needs a saved file, so the
    // last case gives the image again.
    const struct {
        bool copy_path;
        ClipboardMode mode;
        bool saved;
        int put;
    } cases[] = {
        {false, ClipboardMode::Image, false, Image},
        {false, ClipboardMode::Image, true, Image},
        {false, ClipboardMode::File, false, Image},
        {false, ClipboardMode::File, true, File},
        {false, ClipboardMode::Both, false, Image},
        {false, ClipboardMode::Both, true, Image | File},
        {true, ClipboardMode::None, true, Text},
        {true, ClipboardMode::Both, true, Text},
        {true, ClipboardMode::File, false, Image},
    };
    // Each case with the stored PNG decoded now, and with the capture's
    // pixels, whose bitmap and PNG are made only as the clipboard is read.
    for (const bool given : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "path " << c.copy_path << ", mode "
                                            << mv_core::config::clipboard_mode_name(c.mode)
                                            << ", saved " << c.saved << ", pixels " << given);
            // A new record for each case, so neither the copied mark nor a saved path carries over
            // from the one before.
            CaptureRecord record;
            record.png = record_.png;
            // char8_t makes the path constructor read the bytes as UTF-8 and not in the system's
            // code page.
            if (c.saved)
                record.set_saved_path(std::filesystem::path(
                    std::u8string(reinterpret_cast<const char8_t*>(kSavedPath.c_str()))));

            const auto copied =
                copy_capture(c.copy_path, c.mode, record, given ? pixels_ : nullptr);
            ASSERT_TRUE(copied) << copied.error();
            EXPECT_TRUE(record.copied);

            const ClipboardContents back = read();
            std::set<UINT> expected;
            if (c.put & Text) expected.insert(CF_UNICODETEXT);
            if (c.put & Image) expected.insert({CF_DIB, png_format()});
            if (c.put & File) expected.insert(CF_HDROP);
            // The whole set is compared, so a format left over from the previous case fails too.
            EXPECT_EQ(back.formats, expected);
            if (c.put & Image) {
                // Decoded from the stored PNG: the same pixels as the original bitmap.
                EXPECT_EQ(back.dib, image_dib_);
                EXPECT_EQ(back.png, record.png);
            }
            if (c.put & File) EXPECT_EQ(back.files, std::vector<std::string>{kSavedPath});
            if (c.put & Text) EXPECT_EQ(mv_core::win::to_utf8(back.text), kSavedPath);
        }
}

TEST_F(CopyCaptureTest, UsesTheCallersPixelsAsTheyAre) {
    // Pixels the stored PNG would never give, so a decode would show.
    auto changed = std::make_shared<mv_core::image::Image>(*pixels_);
    // Flips all bits of the first byte, from 0 to 255; the size stays the same, so read() still
    // cuts correctly.
    changed->mutable_pixels()[0] ^= 0xFF;
    const Bytes expected = mv_core::image::to_dib(changed->view());
    ASSERT_TRUE(copy_capture(false, ClipboardMode::Image, record_, changed));
    const ClipboardContents back = read();
    EXPECT_EQ(back.dib, expected);
    EXPECT_NE(back.dib, image_dib_);
    // The PNG is still the record's own, not one encoded from the changed pixels.
    EXPECT_EQ(back.png, record_.png);
}

TEST_F(CopyCaptureTest, ModeNoneLeavesTheClipboardAndTheMarkAlone) {
    ASSERT_TRUE(copy_capture(false, ClipboardMode::None, record_));
    EXPECT_FALSE(record_.copied);
    const ClipboardContents back = read();
    EXPECT_EQ(back.formats, std::set<UINT>{CF_UNICODETEXT});
    EXPECT_EQ(back.text, L"before");
}

TEST_F(CopyCaptureTest, AStoredPngThatDoesNotDecodeCopiesNothing) {
    // No pixels are passed below, so the image can only come from this truncated PNG.
    record_.png.resize(record_.png.size() / 2);
    const auto copied = copy_capture(false, ClipboardMode::Both, record_);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().kind(), mv_core::ErrorKind::Decode);
    EXPECT_FALSE(record_.copied);
    // The old text survives, so the decoding must fail before the clipboard is emptied.
    EXPECT_EQ(read().text, L"before");
}

TEST_F(CopyCaptureTest, ABusyClipboardFailsAndLeavesTheMarkUnset) {
    // Declared outside the block so that the holder is gone before read(), which needs to open the
    // clipboard itself.
    mv_core::Status<> copied;
    {
        testing_support::ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        copied = copy_capture(false, ClipboardMode::Image, record_, pixels_);
    }
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().kind(), mv_core::ErrorKind::Clipboard);
    EXPECT_FALSE(record_.copied);
    EXPECT_EQ(read().text, L"before");
}

}  // namespace
}  // namespace mirvane_lib::win::capture
