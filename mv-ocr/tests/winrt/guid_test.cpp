/*
 * Checks the chain that derives interface identifiers: SHA-1, GUID parsing and formatting, type
 * signatures, and the identifier hashed from a signature. The early tests pin the building blocks
 * to known values, so a failure there explains failures in the later ones. The derived identifiers
 * are compared as text through format_guid.
 */
#include "mv-ocr/src/winrt/guid.h"

#include <gtest/gtest.h>

#include "mv-ocr/src/winrt/interface_ids.h"

namespace mv_ocr::winrt {
namespace {

// Writes the high four bits of a byte first, in lower case: 0xda becomes "da".
std::string hex(const std::array<std::uint8_t, 20>& digest) {
    std::string out;
    for (auto byte : digest) {
        const char* digits = "0123456789abcdef";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

TEST(Sha1, MatchesTheStandardVectors) {
    // The lengths matter for padding. The 56-byte input leaves no room in its 64-byte block for
    // the marker byte and the 8-byte length, so a second block is needed; 1000 bytes fill 15
    // blocks and leave 40 over.
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(sha1(c.input)), c.digest) << c.input.size();
}

TEST(Guid, ParsesAndFormatsRoundTrip) {
    // Upper-case input is accepted, while formatting gives lower case.
    const auto guid = parse_guid("BBE1FA4C-B0E3-4583-BAEF-1F1B2E483E56");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0xbbe1fa4cu);
    EXPECT_EQ(guid->data2, 0xb0e3);
    EXPECT_EQ(guid->data4[0], 0xba);
    EXPECT_EQ(format_guid(*guid), "bbe1fa4c-b0e3-4583-baef-1f1b2e483e56");
    // In turn: nothing at all, one digit short, a letter in place of the first hyphen, and a digit
    // outside the hexadecimal range.
    for (const char* bad :
         {"", "bbe1fa4c-b0e3-4583-baef-1f1b2e483e5", "bbe1fa4cxb0e3-4583-baef-1f1b2e483e56",
          "gbe1fa4c-b0e3-4583-baef-1f1b2e483e56"}) {
        EXPECT_FALSE(parse_guid(bad)) << bad;
    }
}

// Instantiations whose identifiers the Windows SDK headers publish.
TEST(IidFromSignature, DerivesThePublishedIdentifiers) {
    const struct {
        std::string_view generic;
        const char* argument;
        const char* iid;
    } cases[] = {
        {kIterable, "string", "e2fcc7c1-3bfc-5a0b-b2b0-72e769d1cb7e"},
        {kVectorView, "string", "2f13c006-a03a-5f69-b090-75a43e33423e"},
        {kVector, "string", "98b9acc1-4b56-532e-ac73-03d5291cca90"},
        {kAsyncOperation, "b1", "cdb5efb3-5788-509d-9be1-71ccb8a3362a"},
        {kAsyncOperationCompletedHandler, "b1", "c1d3d1a2-ae17-5a5f-b5a2-bdcc8844889a"},
        {kIterator, "string", "8c304ebb-6615-50a4-8829-879ecd443236"},
    };
    for (const auto& c : cases) {
        // The generic's own identifier and the argument's signature both enter the hashed text, so
        // "string" gives a different result for kVector than for kVectorView.
        const std::string signature = pinterface_signature(guid(c.generic), c.argument);
        EXPECT_EQ(format_guid(iid_from_signature(signature)), c.iid) << signature;
    }
}

TEST(IidFromSignature, BuildsRuntimeClassSignatures) {
    EXPECT_EQ(runtime_class_signature("Windows.Media.Ocr.OcrLine", guid(kOcrLine)),
              "rc(Windows.Media.Ocr.OcrLine;{0043a16f-e31f-3a24-899c-d444bd088124})");
    // Version 5, RFC 4122 variant, and distinct per element type.
    const Guid lines = vector_view_of_ocr_line();
    const Guid words = vector_view_of_ocr_word();
    // The top four bits of data3 hold the version and the top two of data4[0] the variant: an
    // identifier with 5a0b-b2b0 in the middle gives 5 and, from 0xb2, binary 10.
    EXPECT_EQ(lines.data3 >> 12, 5);
    EXPECT_EQ(lines.data4[0] >> 6, 2);
    EXPECT_NE(lines, words);
    // Both wrap the same result type, so the difference must come from the generic's identifier.
    EXPECT_NE(async_operation_of_ocr_result(), async_operation_completed_handler_of_ocr_result());
}

}  // namespace
}  // namespace mv_ocr::winrt
