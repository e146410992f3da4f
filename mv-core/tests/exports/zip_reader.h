/*
 * Parses a ZIP archive held in memory so that tests can compare its names, data and header fields.
 * read_zip starts at the end record, follows it to the central directory and from each central
 * record to the local header and the data. It handles just the plain form the tests expect: stored
 * entries, a single disk and no archive comment. Mismatches are reported as gtest failures, and
 * reading goes on after most of them.
 */
#pragma once

// Reads back the archives the tests write, from the central directory,
// checking that each local header agrees with its central record.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mv_core::exports::testing {

struct ReadEntry {
    std::string name;
    std::string data;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
};

// Reads up to four bytes, lowest first, starting from the highest: 50 4B 05 06 gives 0x06054B50.
// The caller must keep at + size within the span, as nothing is checked here.
inline std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// The entries in central-directory order; a failed expectation on any
// inconsistency.
inline std::vector<ReadEntry> read_zip(std::span<const std::uint8_t> zip) {
    std::vector<ReadEntry> entries;
    EXPECT_GE(zip.size(), 22u);
    // ASSERT_GE cannot be used in a function that returns a value, so the early return is written
    // out; without it the subtraction below would wrap round.
    if (zip.size() < 22) return entries;
    // The end record is 22 bytes long when there is no archive comment, so it must start exactly
    // here.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(le(zip, end, 4), 0x06054B50u);
    const std::uint32_t count = le(zip, end + 10, 2);
    EXPECT_EQ(le(zip, end + 8, 2), count);
    const std::uint32_t size = le(zip, end + 12, 4);
    std::size_t at = le(zip, end + 16, 4);
    // The central directory has to end where the end record begins, with no bytes between them.
    EXPECT_EQ(at + size, end);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(le(zip, at, 4), 0x02014B50u);
        ReadEntry entry;
        entry.flags = le(zip, at + 8, 2);
        entry.method = le(zip, at + 10, 2);
        entry.time = le(zip, at + 12, 2);
        entry.date = le(zip, at + 14, 2);
        entry.crc = le(zip, at + 16, 4);
        const std::uint32_t length = le(zip, at + 24, 4);
        // Stored data is not compressed, so both sizes must be equal.
        EXPECT_EQ(le(zip, at + 20, 4), length);
        const std::uint32_t name_length = le(zip, at + 28, 2);
        const std::size_t local = le(zip, at + 42, 4);
        entry.name.assign(reinterpret_cast<const char*>(&zip[at + 46]), name_length);
        EXPECT_EQ(le(zip, local, 4), 0x04034B50u);
        // The local header repeats the central record's facts.
        for (const auto& [local_at, central_at, width] : {std::tuple{4, 6, 2},
                                                          {6, 8, 2},
                                                          {8, 10, 2},
                                                          {10, 12, 2},
                                                          {12, 14, 2},
                                                          {14, 16, 4},
                                                          {18, 20, 4},
                                                          {22, 24, 4},
                                                          {26, 28, 2}}) {
            // Each central field sits two bytes further on than its local twin, because the
            // central record has an additional version field in front.
            EXPECT_EQ(le(zip, local + local_at, width), le(zip, at + central_at, width))
                << entry.name << " field " << local_at;
        }
        // The length of the extra field comes from the local header, since it may differ from the
        // one in the central record.
        const std::size_t data_at = local + 30 + name_length + le(zip, local + 28, 2);
        entry.data.assign(reinterpret_cast<const char*>(&zip[data_at]), length);
        entries.push_back(std::move(entry));
        // The next record follows the 46 fixed bytes, the name, the extra field and the entry
        // comment.
        at += 46 + name_length + le(zip, at + 30, 2) + le(zip, at + 32, 2);
    }
    return entries;
}

inline std::vector<std::string> names_of(const std::vector<ReadEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace mv_core::exports::testing
