/*
 * Turns a finished PDF back into parts a test can compare. text_of() makes the bytes searchable,
 * xref_offsets() follows startxref to the table, stream_of() uses those offsets to cut out an
 * object's stream, and inflate_all() unpacks it. The parsing relies on the exact layout the code
 * looks for and is no general PDF reader.
 */
#pragma once

// Reading back the documents the tests write: the cross-reference table
// and the image streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv_core::pdf::testing {

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The offsets the cross-reference table lists for objects 1, 2, …
inline std::vector<std::uint64_t> xref_offsets(const std::string& doc) {
    std::vector<std::uint64_t> offsets;
    const std::size_t start = doc.find("startxref\n");
    if (start == std::string::npos) return offsets;
    const std::size_t xref = std::stoull(doc.substr(start + 10));
    if (doc.compare(xref, 5, "xref\n") != 0) return offsets;
    // Skips the line with the first object number and the count. In "0 6" the count sits at xref +
    // 7, and 6 entries give 5 offsets.
    std::size_t at = doc.find('\n', xref + 5) + 1;
    const std::size_t count = std::stoull(doc.substr(xref + 7));
    at += 20;  // the free entry of object 0
    for (std::size_t i = 1; i < count; ++i, at += 20)
        offsets.push_back(std::stoull(doc.substr(at, 10)));
    return offsets;
}

// The bytes between "stream\n" and "\nendstream" of object `number`.
inline std::string stream_of(const std::string& doc, std::size_t number) {
    const auto offsets = xref_offsets(doc);
    // Object numbers start at 1 and the offsets at index 0.
    if (number == 0 || number > offsets.size()) return {};
    const std::size_t begin = doc.find("stream\n", offsets[number - 1]) + 7;
    // The length must stand in the object as a plain number, and the object must have a stream, or
    // the search runs on into the next one.
    const std::size_t length_at = doc.find("/Length ", offsets[number - 1]) + 8;
    return doc.substr(begin, std::stoull(doc.substr(length_at)));
}

inline std::string inflate_all(const std::string& compressed) {
    std::string out(1 << 20, '\0');
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // Doubling may move the buffer, so next_out is set anew in each round.
        if (produced == out.size()) out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(&out[produced]);
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
    }
    inflateEnd(&stream);
    // Input that is cut short or damaged ends the loop with another status and fails the test
    // here.
    EXPECT_EQ(status, Z_STREAM_END);
    out.resize(produced);
    return out;
}

}  // namespace mv_core::pdf::testing
