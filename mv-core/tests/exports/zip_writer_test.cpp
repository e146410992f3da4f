/*
 * Checks ZIP output both as exact bytes and as entries read back by the test reader. A typical
 * test fills a ZipWriter stamped with kTime, takes the archive through finished(), and compares
 * hex text or the result of read_zip. Refusals are judged by the returned error and by what the
 * archive holds afterwards. Lowered ZipLimits reach the size bound without gigabytes of data.
 */
#include "mv-core/src/exports/zip_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "mv-core/tests/exports/zip_reader.h"

namespace mv_core::exports {
namespace {

using testing::bytes;
using testing::read_zip;

constexpr ZipTimestamp kTime{2024, 3, 5, 14, 7, 9};

std::string hex(std::span<const std::uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : data) out += {kDigits[b >> 4], kDigits[b & 15]};
    return out;
}

// Consumes the writer, since finish() is called on an rvalue. A failed finish is recorded without
// stopping the test, and the empty vector returned then keeps value() from being called on an
// error.
std::vector<std::uint8_t> finished(ZipWriter&& zip) {
    auto archive = std::move(zip).finish();
    EXPECT_TRUE(archive);
    return archive ? std::move(archive).value() : std::vector<std::uint8_t>{};
}

TEST(ZipWriter, AnEmptyArchiveIsTheBareEndRecord) {
    // With no entries the end record is the whole archive, so its counts, directory size and
    // offset are zero: 4 + 4*2 + 2*4 + 2 = 22 bytes.
    const auto archive = finished(ZipWriter(kTime));
    EXPECT_EQ(hex(archive),
              "504b0506"
              "0000"
              "0000"
              "0000"
              "0000"
              "00000000"
              "00000000"
              "0000");
}

TEST(ZipWriter, WritesTheStoredRecordsByteForByte) {
    ZipWriter zip(kTime);
    ASSERT_TRUE(zip.add_entry("a.txt", bytes("hello")));
    // The end record's 0x33 is the directory size, 46 + 5 name bytes = 51, and its 0x28 is the
    // directory offset, 30 + 5 name + 5 data bytes = 40. Numbers are little-endian, so 0x5865
    // appears as 6558.
    const auto archive = finished(std::move(zip));
    // 2024-03-05 14:07:09: date 0x5865, time 0x70E4 (seconds halved);
    // CRC-32 of "hello" 0x3610A686; UTF-8 flag 0x0800; stored.
    EXPECT_EQ(hex(archive),
              "504b0304"
              "1400"
              "0008"
              "0000"
              "e470"
              "6558"
              "86a61036"
              "05000000"
              "05000000"
              "0500"
              "0000"
              "612e747874"
              "68656c6c6f"
              "504b0102"
              "1400"
              "1400"
              "0008"
              "0000"
              "e470"
              "6558"
              "86a61036"
              "05000000"
              "05000000"
              "0500"
              "0000"
              "0000"
              "0000"
              "0000"
              "00000000"
              "00000000"
              "612e747874"
              "504b0506"
              "0000"
              "0000"
              "0100"
              "0100"
              "33000000"
              "28000000"
              "0000");
}

TEST(ZipWriter, KeepsEntriesInOrderWithTheirNamesAndData) {
    ZipWriter zip(kTime);
    const std::string big(70000, 'x');
    // The image name is split into two literals because the b of "ber" would otherwise be read as
    // a further digit of the \x9C escape.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"index.html", "<!doctype html>"},
        {"empty", ""},
        {"images/\xC3\x9C"
         "ber na\xC3\xAFve.png",
         "\x89PNG\r\n"},
        {"./x/Big.BIN", big},
    };
    for (const auto& c : cases) ASSERT_TRUE(zip.add_entry(c.name, bytes(c.data))) << c.name;
    const auto entries = read_zip(finished(std::move(zip)));
    // Stops on a mismatch, since the loop below indexes cases by position in entries.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(entries[i].name, cases[i].name);
        EXPECT_TRUE(entries[i].data == cases[i].data);
        EXPECT_EQ(entries[i].flags, 0x0800);
        EXPECT_EQ(entries[i].method, 0);
        EXPECT_EQ(entries[i].date, 0x5865);
        EXPECT_EQ(entries[i].time, 0x70E4);
    }
    EXPECT_EQ(entries[1].crc, 0u);  // empty data
}

TEST(ZipWriter, RefusesNamesThatCouldUnpackOutsideTheirFolder) {
    const std::string longest(65535, 'n');
    // Whole components decide: ".." is refused wherever it stands, while "..a", "b.." and a lone
    // "." pass. Backslashes, colons and empty components, which a leading, doubled or trailing
    // slash produces, are refused too.
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"a.png", true},        {"images/001.png", true}, {"./a", true},   {"a/./b", true},
        {"a/.", true},          {"..a/b..", true},        {longest, true}, {"", false},
        {"/a", false},          {"a\\b", false},          {"\\a", false},  {"C:a", false},
        {"a:b", false},         {"a//b", false},          {"a/", false},   {"/", false},
        {"../a", false},        {"a/../b", false},        {"a/..", false}, {"..", false},
        {longest + "n", false},  // does not fit the 16-bit length field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        // A fresh writer for each name rules out a refusal as a duplicate.
        ZipWriter zip(kTime);
        const auto added = zip.add_entry(c.name, bytes("d"));
        EXPECT_EQ(bool(added), c.accepted);
        if (!added) {
            EXPECT_EQ(added.error(), ZipError::invalid_name(c.name));
        }
    }
}

TEST(ZipWriter, RefusesANameDifferingOnlyInAsciiCase) {
    ZipWriter zip(kTime);
    ASSERT_TRUE(zip.add_entry("Images/A.png", bytes("first")));
    const auto again = zip.add_entry("images/a.PNG", bytes("second"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), ZipError::invalid_name("images/a.PNG"));
    // Non-ASCII letters are compared exactly: É and é are two names.
    EXPECT_TRUE(zip.add_entry("\xC3\x89t\xC3\xA9", bytes("upper")));
    EXPECT_TRUE(zip.add_entry("\xC3\xA9t\xC3\xA9", bytes("lower")));
    const auto entries = read_zip(finished(std::move(zip)));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Images/A.png");
    EXPECT_EQ(entries[0].data, "first");
}

TEST(ZipWriter, ARefusedEntryLeavesTheArchiveAsItWas) {
    // An entry here takes 30 + 1 + 3 = 34 bytes, so two put the directory at offset 68 with 2 * 47
    // = 94 bytes, both within 100. The finished archive has 184 bytes, so the limit does not bound
    // the total.
    ZipWriter refused(kTime, ZipLimits{.max_size = 100, .max_entries = 3});
    ZipWriter plain(kTime);
    for (ZipWriter* zip : {&refused, &plain}) ASSERT_TRUE(zip->add_entry("a", bytes("one")));
    // One refusal each for a parent component, a duplicate in another case and a size one past the
    // limit. Had they used up places, the entry "b" below would exceed max_entries.
    EXPECT_FALSE(refused.add_entry("../b", bytes("two")));
    EXPECT_FALSE(refused.add_entry("A", bytes("two")));
    EXPECT_FALSE(refused.add_entry("big", std::vector<std::uint8_t>(101)));
    for (ZipWriter* zip : {&refused, &plain}) ASSERT_TRUE(zip->add_entry("b", bytes("two")));
    EXPECT_EQ(refused.count(), 2u);
    EXPECT_EQ(finished(std::move(refused)), finished(std::move(plain)));
}

TEST(ZipWriter, RefusesWhatDoesNotFitTheClassicFields) {
    // Lowered limits stand for 2^32 bytes and 65,535 entries.
    const ZipLimits limits{.max_size = 100, .max_entries = 2};
    {
        ZipWriter zip(kTime, limits);
        EXPECT_TRUE(zip.add_entry("fits", std::vector<std::uint8_t>(100)));
        EXPECT_EQ(zip.add_entry("data", std::vector<std::uint8_t>(101)).error(),
                  ZipError::too_large());
    }
    {
        ZipWriter zip(kTime, limits);
        ASSERT_TRUE(zip.add_entry("a", std::vector<std::uint8_t>(80)));  // next offset 111
        // Even an empty entry fails, because its header would begin at 30 + 1 + 80 = 111, past
        // 100.
        EXPECT_EQ(zip.add_entry("b", bytes("")).error(), ZipError::too_large());
        // The central directory would start past the limit too.
        EXPECT_EQ(std::move(zip).finish().error(), ZipError::too_large());
    }
    {
        ZipWriter zip(kTime, limits);
        ASSERT_TRUE(zip.add_entry("a", bytes("")));
        ASSERT_TRUE(zip.add_entry("b", bytes("")));
        EXPECT_EQ(zip.add_entry("c", bytes("")).error(), ZipError::too_large());
        EXPECT_EQ(read_zip(finished(std::move(zip))).size(), 2u);
    }
}

TEST(ZipWriter, Holds65535EntriesAndNoMore) {
    ZipWriter zip(kTime);
    for (int i = 0; i < 65535; ++i) {
        ASSERT_TRUE(zip.add_entry("e" + std::to_string(i), bytes(""))) << i;
    }
    EXPECT_EQ(zip.add_entry("one-more", bytes("")).error(), ZipError::too_large());
    const auto archive = finished(std::move(zip));
    // The end record is the last 22 bytes; its offset 8 holds the entry count for this disk and
    // offset 10 the total, each two bytes wide.
    EXPECT_EQ(testing::le(archive, archive.size() - 22 + 8, 2), 65535u);
    EXPECT_EQ(testing::le(archive, archive.size() - 22 + 10, 2), 65535u);
}

TEST(ZipWriter, SizesTheArchiveUpFront) {
    ZipWriter zip(kTime);
    const std::vector<std::uint8_t> data(1000, 7);
    // Names are stored twice, so the parts are 30 + 46 + 2*5 + 1000 = 1086, 30 + 46 + 2*1 = 78 and
    // 22, together 1186 bytes. Spare capacity at the end would point to a sum too large or a
    // buffer that had to grow.
    zip.reserve(zip_entry_size(5, data.size()) + zip_entry_size(1, 0) + kZipEndRecordSize);
    ASSERT_TRUE(zip.add_entry("a.png", data));
    ASSERT_TRUE(zip.add_entry("b", bytes("")));
    const auto archive = finished(std::move(zip));
    EXPECT_EQ(archive.size(), archive.capacity());
}

TEST(DosDateTime, ClampsEachField) {
    // Fields are clamped one by one, so 1970-06-15 becomes 1980-06-15 rather than the earliest
    // date. The year has 7 bits, ending at 1980 + 127 = 2107, and second 60 becomes 59, then 58
    // through halving.
    const struct {
        ZipTimestamp time;
        unsigned year, month, day, hour, minute, second;
    } cases[] = {
        {{2024, 3, 5, 14, 7, 9}, 2024, 3, 5, 14, 7, 8},
        {{1970, 6, 15, 0, 0, 0}, 1980, 6, 15, 0, 0, 0},
        {{1980, 1, 1, 0, 0, 1}, 1980, 1, 1, 0, 0, 0},
        {{2107, 12, 31, 23, 59, 59}, 2107, 12, 31, 23, 59, 58},
        {{2200, 13, 32, 24, 60, 60}, 2107, 12, 31, 23, 59, 58},
        {{2000, 0, 0, 12, 30, 30}, 2000, 1, 1, 12, 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.time.year) + "-" + std::to_string(c.time.month) + "-" +
                     std::to_string(c.time.day));
        const DosDateTime words = dos_date_time(c.time);
        // The date word packs year, month and day into 7, 4 and 5 bits; the time word packs hour,
        // minute and two-second units into 5, 6 and 5.
        EXPECT_EQ(words.date >> 9, c.year - 1980);
        EXPECT_EQ((words.date >> 5) & 15, c.month);
        EXPECT_EQ(words.date & 31, c.day);
        EXPECT_EQ(words.time >> 11, c.hour);
        EXPECT_EQ((words.time >> 5) & 63, c.minute);
        EXPECT_EQ((words.time & 31) * 2, c.second);
    }
}

}  // namespace
}  // namespace mv_core::exports
