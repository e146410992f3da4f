/*
 * Exercises the clipboard writer against the real system clipboard: content goes in through put,
 * put_text or offer, then comes back through ClipboardReader and is compared byte for byte with
 * blocks built separately. The clipboard is state shared by the tests and with other programs, so
 * each test writes what it needs before reading. A reader holds the clipboard open for its whole
 * lifetime, which is why inner scopes close it before the next write. Expected sizes are passed to
 * the reads, since a global block can be larger than its content.
 */
#include "mv-core/src/win/clipboard.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/tests/win/helper_process.h"

namespace mv_core::win::clipboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the clipboard holds, read without an owner (reading needs none).
class ClipboardReader {
public:
    // Failure is only recorded here, so a test must assert open() before it trusts formats() or
    // bytes(); both read nothing unless this thread has the clipboard open.
    ClipboardReader() : open_(OpenClipboard(nullptr) != FALSE) {}
    ~ClipboardReader() {
        if (open_) CloseClipboard();
    }
    // A copy would carry the same open_ flag and close the clipboard a second time.
    ClipboardReader(const ClipboardReader&) = delete;
    ClipboardReader& operator=(const ClipboardReader&) = delete;

    bool open() const { return open_; }

    // The formats that were put, without those the system derives from them.
    std::set<UINT> formats() const {
        // Windows offers these by conversion, such as CF_TEXT from CF_UNICODETEXT or CF_DIBV5 from
        // CF_DIB. One of them put explicitly would be hidden here too.
        static const std::set<UINT> kDerived = {CF_BITMAP, CF_DIBV5,   CF_PALETTE,
                                                CF_TEXT,   CF_OEMTEXT, CF_LOCALE};
        std::set<UINT> out;
        // Passing 0 asks for the first format and each result leads to the next; 0 ends the walk,
        // and is also what a failed call returns.
        for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
            if (!kDerived.count(f)) out.insert(f);
        }
        return out;
    }

    // The first `size` bytes of the format's block (all of it when 0).
    Bytes bytes(UINT format, std::size_t size = 0) const {
        // The handle stays the clipboard's property, so it is locked and copied but never freed. A
        // format that was promised without data is rendered by its owner during this call.
        HANDLE data = GetClipboardData(format);
        if (!data) return {};
        const std::size_t available = GlobalSize(data);
        // Clamping keeps the copy inside the block: a block that is too short gives fewer bytes
        // than asked, and the caller's comparison fails.
        if (size == 0 || size > available) size = available;
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(data));
        if (!p) return {};
        Bytes out(p, p + size);
        GlobalUnlock(data);
        return out;
    }

private:
    bool open_;
};

// Registering the same name again returns the same id, so this matches any other code that
// registers "PNG".
UINT png_format() { return RegisterClipboardFormatW(L"PNG"); }

// All six pixels differ, so swapped rows, columns or channels show up in a comparison. Pixel 4,
// for example, is 40, 104, 204, 0x7F.
image::Image sample_image() {
    // 3 × 2: 9 bytes per row, so DIB rows are padded to 12.
    Bytes pixels;
    for (std::uint8_t i = 0; i < 6; ++i) {
        pixels.insert(pixels.end(),
                      {static_cast<std::uint8_t>(10 * i), static_cast<std::uint8_t>(100 + i),
                       static_cast<std::uint8_t>(200 + i), 0x7F});
    }
    return *image::Image::from_raw(3, 2, std::move(pixels));
}

// Reads little-endian, so bytes 40, 0, 0, 0 give 40. The top byte is widened to unsigned first
// because shifting a value of 128 or more by 24 would overflow an int. The caller must make sure
// that at + 3 is inside the block.
std::uint32_t read_u32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

TEST(ClipboardWriter, PutsExactlyTheDibAndThePng) {
    const image::Image image = sample_image();
    const Bytes dib = image::to_dib(image.view());
    auto png = image::png::encode_png(image.view());
    ASSERT_TRUE(png) << png.error();
    ASSERT_TRUE(put(dib, *png, {}));

    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_DIB, png_format()}));
    const Bytes png_back = reader.bytes(png_format(), png->size());
    ASSERT_EQ(png_back, *png);
    auto decoded = image::png::decode_png(png_back, image::png::kDecodeLimitPixels);
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(decoded->width(), 3u);
    ASSERT_EQ(decoded->height(), 2u);
    // Compares three of each pixel's four bytes; the fourth, 0x7F in the sample, is left out.
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::equal(image.pixels().begin() + 4 * i, image.pixels().begin() + 4 * i + 3,
                               decoded->pixels().begin() + 4 * i));
    }
    const Bytes back = reader.bytes(CF_DIB, dib.size());
    ASSERT_EQ(back, dib);

    // Read as a bitmap: bottom-up 24-bit rows padded to 4 bytes.
    ASSERT_EQ(read_u32(back, 0), 40u);
    EXPECT_EQ(read_u32(back, 4), 3u);
    EXPECT_EQ(read_u32(back, 8), 2u);
    EXPECT_EQ(back[14], 24);
    const std::size_t row = 12;
    // A 40-byte header and two 12-byte rows make 64 bytes, which bounds the pointer arithmetic
    // below.
    ASSERT_EQ(back.size(), 40 + row * 2);
    for (std::uint32_t y = 0; y < 2; ++y) {
        // Row 0 of the image is stored last: y = 0 starts at 40 + 12 = 52 and y = 1 at 40.
        const std::uint8_t* stored = back.data() + 40 + (1 - y) * row;
        for (std::uint32_t x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::uint8_t* original = image.view().row(y).data() + x * 4;
            EXPECT_TRUE(std::equal(original, original + 3, stored + x * 3));
        }
        // Three pixels fill bytes 0 to 8, leaving 9 to 11 as padding that must be zero.
        EXPECT_EQ(stored[9] | stored[10] | stored[11], 0);
    }
}

TEST(ClipboardWriter, PutsTheFileList) {
    // The names cover a two-byte UTF-8 character, a space, and a four-byte character that needs a
    // surrogate pair in UTF-16.
    const std::vector<std::string> files = {"C:\\shots\\caf\xc3\xa9.png",
                                            "Z:\\tmp\\two words \xf0\x9f\x98\x80.gif"};
    ASSERT_TRUE(put(std::nullopt, std::nullopt, files));

    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_HDROP}));
    const Bytes expected = drop_files_block(files);
    EXPECT_EQ(reader.bytes(CF_HDROP, expected.size()), expected);
    // The block above is compared with the project's own builder, so the shell's parser is asked
    // as well to show that the layout is one Windows understands.
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_TRUE(drop);
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    for (UINT i = 0; i < 2; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(drop, i, name, MAX_PATH);
        EXPECT_EQ(to_utf8(name), files[i]);
    }
}

TEST(ClipboardWriter, PutWithNothingEmptiesTheClipboard) {
    // Gives the empty put something to remove; otherwise an already empty clipboard would pass.
    ASSERT_TRUE(put_text("left over"));
    ASSERT_TRUE(put(std::nullopt, std::nullopt, {}));
    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    // Counts derived formats too, which formats() would filter out.
    EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST(ClipboardWriter, TextRoundTrips) {
    const struct {
        const char* text;
        std::wstring expected;
    } cases[] = {
        {"plain", L"plain"},
        {"h\xc3\xa9llo \xe4\xb8\xad \xf0\x9f\x98\x80", L"h\u00e9llo \u4e2d \U0001F600"},
        {"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(put_text(c.text));
        ClipboardReader reader;
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_UNICODETEXT}));
        // Two bytes per UTF-16 unit plus the terminator: "plain" takes 12 bytes and the empty text
        // still takes 2. The emoji counts as two units.
        const std::size_t size = 2 * (c.expected.size() + 1);
        const Bytes back = reader.bytes(CF_UNICODETEXT, size);
        ASSERT_EQ(back.size(), size);
        const std::wstring text(reinterpret_cast<const wchar_t*>(back.data()), c.expected.size());
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(back[size - 2] | back[size - 1], 0);
    }
}

TEST(ClipboardWriter, WorksFromAThreadWithoutAMessageLoop) {
    Status<> result;
    std::thread worker([&] { result = put_text("from a worker"); });
    // Joining first makes result safe to read here, and shows that the text outlives the thread
    // that put it.
    worker.join();
    ASSERT_TRUE(result) << result.error();
    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    const Bytes back = reader.bytes(CF_UNICODETEXT, 2 * 13);
    ASSERT_EQ(back.size(), 26u);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(back.data()), 13), L"from a worker");
}

TEST(ClipboardWriter, FailsAfterItsRetriesWhileAnotherProgramHoldsIt) {
    ASSERT_TRUE(put_text("before"));
    {
        // The helper lives until the end of this block, so all three writes meet a held clipboard.
        test::HelperProcess holder(L"hold-clipboard", L"");
        ASSERT_TRUE(holder.ready());
        const Bytes dib = image::to_dib(sample_image().view());
        const Status<> image_put = put(dib, std::nullopt, {});
        ASSERT_FALSE(image_put);
        EXPECT_EQ(image_put.error().kind(), ErrorKind::Clipboard);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that leaves the rest of the message free.
        EXPECT_EQ(image_put.error().text().rfind("OpenClipboard failed (", 0), 0u)
            << image_put.error().text();
        const Status<> offered =
            offer({std::make_shared<const image::Image>(sample_image()), {}}, {});
        ASSERT_FALSE(offered);
        EXPECT_EQ(offered.error().text().rfind("OpenClipboard failed (", 0), 0u)
            << offered.error().text();
        const Status<> text_put = put_text("during");
        ASSERT_FALSE(text_put);
        EXPECT_EQ(text_put.error().kind(), ErrorKind::Clipboard);
    }
    // Untouched while held, and usable again once released.
    {
        ClipboardReader reader;
        ASSERT_TRUE(reader.open());
        // Six letters and a terminator at two bytes each make 14. Finding them intact shows that
        // the failed writes did not empty the clipboard.
        EXPECT_EQ(reader.bytes(CF_UNICODETEXT, 14),
                  (Bytes{'b', 0, 'e', 0, 'f', 0, 'o', 0, 'r', 0, 'e', 0, 0, 0}));
    }
    EXPECT_TRUE(put_text("after"));
}

// An offer's image, its PNG and what reading the clipboard should give.
struct Offered {
    std::shared_ptr<const image::Image> image;
    Bytes dib;
    Bytes png;
};

Offered offered_sample(std::uint8_t change) {
    image::Image image = sample_image();
    // The sample's first byte is 0, so each nonzero value gives an image, and a DIB, distinct from
    // the others.
    image.mutable_pixels()[0] = change;
    Offered out;
    // Both encodings must be made before the image is moved into the shared pointer below.
    out.dib = image::to_dib(image.view());
    out.png = std::move(image::png::encode_png(image.view())).value();
    out.image = std::make_shared<const image::Image>(std::move(image));
    return out;
}

TEST(ClipboardOffer, MakesTheImageAsItIsReadBesideTheFileList) {
    const std::vector<std::string> files = {"C:\shots\cafÃ©.png"};
    const Offered sample = offered_sample(1);
    ASSERT_TRUE(offer({sample.image, sample.png}, files));

    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    // The formats are listed before any bytes are fetched, so the offer has to announce all three
    // up front.
    EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_DIB, png_format(), CF_HDROP}));
    EXPECT_EQ(reader.bytes(CF_DIB, sample.dib.size()), sample.dib);
    EXPECT_EQ(reader.bytes(png_format(), sample.png.size()), sample.png);
    const Bytes list = drop_files_block(files);
    EXPECT_EQ(reader.bytes(CF_HDROP, list.size()), list);
    // A second read gets the same bytes, made once.
    EXPECT_EQ(reader.bytes(CF_DIB, sample.dib.size()), sample.dib);
}

TEST(ClipboardOffer, AnotherProgramCanPasteTheImage) {
    const Offered sample = offered_sample(5);
    ASSERT_TRUE(offer({sample.image, sample.png}, {}));
    // Reading from a second process shows the offer is served beyond the one that made it; the
    // expected DIB size is passed as text and ready() carries the verdict.
    test::HelperProcess paste(L"paste-dib", std::to_wstring(sample.dib.size()));
    EXPECT_TRUE(paste.ready());
}

TEST(ClipboardOffer, EachLaterCopyTakesThePlaceOfTheOffer) {
    const Offered first = offered_sample(1);
    const Offered second = offered_sample(2);
    ASSERT_TRUE(offer({first.image, {}}, {}));
    ASSERT_TRUE(offer({second.image, second.png}, {}));
    {
        ClipboardReader reader;
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_DIB, png_format()}));
        // The two offers differ in their first pixel byte, 1 against 2, so data left from the
        // first would be noticed.
        EXPECT_EQ(reader.bytes(CF_DIB, second.dib.size()), second.dib);
    }
    ASSERT_TRUE(offer({first.image, {}}, {}));
    ASSERT_TRUE(put_text("after"));
    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.formats(), (std::set<UINT>{CF_UNICODETEXT}));
    // With the format gone there is no handle, and bytes() returns an empty vector.
    EXPECT_TRUE(reader.bytes(CF_DIB).empty());
}

TEST(ClipboardOffer, WhatIsOwedStaysOnTheClipboardOnceTheOwnerEnds) {
    const Offered sample = offered_sample(3);
    ASSERT_TRUE(offer({sample.image, sample.png}, {}));
    // Must come before the reader opens, so that the reads below find data already stored instead
    // of asking the owner for it.
    keep_promised();
    {
        ClipboardReader reader;
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.bytes(CF_DIB, sample.dib.size()), sample.dib);
        EXPECT_EQ(reader.bytes(png_format(), sample.png.size()), sample.png);
    }
    // The next offer starts an owner again.
    const Offered next = offered_sample(4);
    ASSERT_TRUE(offer({next.image, {}}, {}));
    ClipboardReader reader;
    ASSERT_TRUE(reader.open());
    // The first byte is now 4 instead of 3, so the image kept from the earlier offer cannot
    // satisfy this.
    EXPECT_EQ(reader.bytes(CF_DIB, next.dib.size()), next.dib);
}

}  // namespace
}  // namespace mv_core::win::clipboard
