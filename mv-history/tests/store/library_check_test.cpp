// The header check that decides, before anything is written, whether a
// database file is one SQLite can use.
#include "mv-history/src/store/library_check.h"

#include <gtest/gtest.h>

#include <string>

namespace mv_history::store {
namespace {

// The header of a WAL-mode library of 30 pages of 4096 bytes.
std::string sound_header() {
    // Starts from all zeros because SQLite stores these numbers big-endian in two or four bytes,
    // so a small value needs only its last byte set. The 30 pages, for example, are bytes 28 to 31
    // with just byte 31 written.
    std::string header(100, '\0');
    // The explicit length 16 keeps the NUL that ends the magic, where a plain C string would stop
    // before it.
    header.replace(0, 16, std::string("SQLite format 3\0", 16));
    header[16] = 0x10;  // 4096
    header[18] = 2;
    header[19] = 2;
    header[21] = 64;
    header[22] = 32;
    header[23] = 32;
    header[27] = 7;   // change counter
    header[31] = 30;  // pages
    header[47] = 4;   // schema format
    header[59] = 1;   // UTF-8
    header[95] = 7;   // valid for change 7
    return header;
}

TEST(SoundHeader, TakesWhatSqliteReadsAndNothingElse) {
    // 122880 bytes, exactly the 30 pages that the header claims.
    const std::uint64_t whole = 30 * 4096;
    // Each case patches the sound header at one place. With 512-byte pages the header claims only
    // 15360 bytes, so a longer file passes. One page short (118784 bytes) fails, unless a log may
    // hold the rest, or byte 95 (6) no longer matches the change counter (7) and the page count is
    // ignored.
    const struct {
        const char* name;
        std::size_t at;
        std::string bytes;
        std::uint64_t size;
        bool has_log;
        bool sound;
    } cases[] = {
        {"as written", 0, "", whole, false, true},
        {"a wrong magic", 0, "SQLite format 2", whole, false, false},
        {"page size 65536 (written 1)", 16, std::string("\x00\x01", 2), 30 * 65536, false, true},
        {"page size 512", 16, std::string("\x02\x00", 2), whole, false, true},
        {"page size 256", 16, std::string("\x01\x00", 2), whole, false, false},
        {"page size 1000", 16, "\x03\xe8", whole, false, false},
        {"rollback versions", 18, std::string("\x01\x01", 2), whole, false, true},
        {"write version 3", 18, "\x03", whole, false, false},
        {"read version 0", 19, std::string("\x00", 1), whole, false, false},
        {"payload fraction 65", 21, "\x41", whole, false, false},
        {"leaf fraction 33", 23, "\x21", whole, false, false},
        {"schema format 1", 47, "\x01", whole, false, true},
        {"schema format 9", 44, std::string("\x00\x00\x00\x09", 4), whole, false, false},
        {"text encoding 3", 59, "\x03", whole, false, true},
        {"text encoding 4", 59, "\x04", whole, false, false},
        {"cut short", 0, "", whole - 4096, false, false},
        {"cut short, the rest in a log", 0, "", whole - 4096, true, true},
        {"a page count no longer meant", 95, "\x06", whole - 4096, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string header = sound_header();
        // Overwrites as many bytes as it inserts, so the header stays 100 bytes long. Empty bytes
        // leave it as built.
        header.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_EQ(is_sound_header(header, c.size, c.has_log), c.sound);
    }
    EXPECT_FALSE(is_sound_header(sound_header().substr(0, 99), whole, false));
}

}  // namespace
}  // namespace mv_history::store
