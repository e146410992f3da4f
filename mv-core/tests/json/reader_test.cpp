/*
 * Feeds short literal texts to the JSON layer and compares the value or the exact error message
 * that comes back. Reader functions take a Source, so the same function runs on a TextReader over
 * raw text, on a TreeReader over a parsed tree, or on a buffered value. Errors from raw text end
 * in a line and column, while those from a tree or a buffer have none until an outer reader places
 * them. The expected messages are full strings, so a change of wording or of the moment an error
 * is raised shows up here. The last test goes the other way and writes a tree as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/json/read_error.h"
#include "mv-core/src/json/record.h"
#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

namespace mv_core::json {
namespace {

// The result must still look like a float, so whole numbers gain ".0" and negative zero keeps its
// sign. Large and small values change to an exponent: 4294967296.0 is written out but 1e16 is not,
// and 0.001 is written out but 1.5e-7 is not.
TEST(FormatFloat, ShortestFormWithFractionOrExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {2.5, "2.5"},
        {500.0, "500.0"},
        {-0.0, "-0.0"},
        {1e20, "1e20"},
        {1.5e-7, "1.5e-7"},
        {0.001, "0.001"},
        {4294967296.0, "4294967296.0"},
        {1e16, "1e16"},
        {1234e-2, "12.34"},
        {1.8446744073709552e19, "1.8446744073709552e19"},
        {0.1, "0.1"},
        {123456.789, "123456.789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_float(c.value), c.text);
    }
}

// Reads the whole text as one u32. Going through read_document is what puts positions into the
// messages and lets blanks stand around the number.
Read<std::uint32_t> u32_from(std::string_view text) {
    return read_document<std::uint32_t>(text, [](Source& s) { return read_u32(s); });
}

// The column counts the characters consumed when the error arose. The ten digits of 4294967296 are
// read before the range check, giving column 10, while "[]" gives column 0 because the bracket is
// recognised without being consumed. A number with a fraction is refused even when it is whole, as
// 500.0 is. "-0" counts as a float because an integer would lose the sign, and twenty nines no
// longer fit 64 bits, so they are named as the float 1e20.
TEST(TextReader, U32AcceptsOnlyPlainIntegersInRange) {
    const struct {
        const char* text;
        const char* message;  // empty: reads as 42 or the value below
        // Compared only when the message is empty; the 0 in the failing rows is filler.
        std::uint32_t value;
    } cases[] = {
        {"42", "", 42},
        {" 4294967295 ", "", 4294967295u},
        {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10", 0},
        {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2", 0},
        {"1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 3", 0},
        {"500.0", "invalid type: floating point `500.0`, expected u32 at line 1 column 5", 0},
        {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2", 0},
        {"2.5", "invalid type: floating point `2.5`, expected u32 at line 1 column 3", 0},
        {"\"7\"", "invalid type: string \"7\", expected u32 at line 1 column 3", 0},
        {"null", "invalid type: null, expected u32 at line 1 column 4", 0},
        {"[]", "invalid type: sequence, expected u32 at line 1 column 0", 0},
        {"{}", "invalid type: map, expected u32 at line 1 column 0", 0},
        {"01", "invalid number at line 1 column 2", 0},
        {"1.", "EOF while parsing a value at line 1 column 2", 0},
        {"1e", "EOF while parsing a value at line 1 column 2", 0},
        {"1e999", "number out of range at line 1 column 5", 0},
        {"99999999999999999999",
         "invalid type: floating point `1e20`, expected u32 at line 1 column 20", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = u32_from(c.text);
        if (*c.message == '\0') {
            // Must be an ASSERT, since the next line dereferences the value. The error is streamed
            // only when the check fails, so error() is not called on a good result.
            ASSERT_TRUE(value) << value.error().display();
            EXPECT_EQ(*value, c.value);
        } else {
            ASSERT_FALSE(value);
            EXPECT_EQ(value.error().display(), c.message);
        }
    }
}

TEST(TextReader, StringsResolveEscapesAndRefuseMalformedOnes) {
    const struct {
        const char* text;
        const char* result;  // the text read, or the error
        // Needed because the result column holds either a text or an error message, and both are
        // plain strings.
        bool ok;
    } cases[] = {
        {R"("a\"b\\c\/d\n\t")", "a\"b\\c/d\n\t", true},
        {R"("\u00e9\u4e2d\ud83d\ude00")", "\u00e9\u4e2d\U0001F600", true},
        {"\"\xC3\xA9\"", "\u00e9", true},
        {R"("abc)", "EOF while parsing a string at line 1 column 4", false},
        {R"("\x")", "invalid escape at line 1 column 3", false},
        {R"("\ud83d")", "unexpected end of hex escape at line 1 column 8", false},
        {R"("\ude00")", "lone leading surrogate in hex escape at line 1 column 7", false},
        {"\"a\x01\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3",
         false},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 3", false},
        {"true", "invalid type: boolean `true`, expected a string at line 1 column 4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = read_document<std::string>(c.text, [](Source& s) { return s.read_string(); });
        // The next line picks between the value and the error by c.ok, so the two must agree
        // before it runs.
        ASSERT_EQ(bool(text), c.ok);
        EXPECT_EQ(c.ok ? *text : text.error().display(), c.result);
    }
}

TEST(TextReader, SkipsAnyWellFormedValueAndReportsSyntaxErrors) {
    const struct {
        const char* text;
        const char* error;  // nullptr: well-formed
    } cases[] = {
        {R"({"a": [1, {"b": null}, "x", -2.5e3, true, false], "c": {}})", nullptr},
        {"[]", nullptr},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {R"({"a": 1,})", "trailing comma at line 1 column 9"},
        {R"({a: 1})", "key must be a string at line 1 column 2"},
        {R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
        {"[1, 2", "EOF while parsing a list at line 1 column 5"},
        {R"({"a": 1)", "EOF while parsing an object at line 1 column 7"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"{}\n{}", "trailing characters at line 2 column 1"},
        {"  \r\n", "EOF while parsing a value at line 2 column 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tree = parse_tree(c.text);
        if (c.error == nullptr) {
            EXPECT_TRUE(tree) << tree.error().display();
        } else {
            ASSERT_FALSE(tree);
            EXPECT_EQ(tree.error().display(), c.error);
        }
    }
}

// The limit is inclusive: kMaxDepth open brackets parse and one more is refused. Without it the
// depth of the input would decide how much stack the parser uses.
TEST(TextReader, NestingBeyondTheLimitIsMalformedNotACrash) {
    const std::string ok = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
    EXPECT_TRUE(parse_tree(ok));
    const std::string deep = std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']');
    auto too_deep = parse_tree(deep);
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().message, "recursion limit exceeded");
    // Far deeper input must still end in the same clean error.
    const std::string huge = std::string(1'000'000, '{');
    // Only the failure is checked for the braces; the message is checked for the brackets on the
    // next line, which nest validly until the limit.
    ASSERT_FALSE(parse_tree(huge));
    EXPECT_EQ(parse_tree(std::string(100'000, '[')).error().message, "recursion limit exceeded");
}

// The position of a name in this list is what read_unit_variant returns, so "both" reads as 2.
// Reordering the list changes the expected indexes in both tests below.
const std::vector<std::string_view> kModes = {"image", "file", "both", "none"};

// Names are matched with their case, so "Image" is unknown. In the object form the value must be
// null and the object must end right after it: with a second member the error is at column 13, the
// last letter of the first null, before the comma is consumed.
TEST(UnitVariant, ReadsNameOrSingleNullMember) {
    const struct {
        const char* text;
        const char* result;  // index as text, or the error
    } cases[] = {
        {R"("both")", "2"},
        {R"({"none": null})", "3"},
        {R"("Image")",
         "unknown variant `Image`, expected one of `image`, `file`, `both`, `none` at line 1 "
         "column 7"},
        {R"({"file": 1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
        {R"({"file": null, "both": null})", "expected value at line 1 column 13"},
        {"7", "expected value at line 1 column 1"},
        {"null", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto index = read_document<std::size_t>(
            c.text, [](Source& s) { return s.read_unit_variant(kModes); });
        EXPECT_EQ(index ? std::to_string(*index) : index.error().display(), c.result);
    }
}

// The tree already knows how many members an object has and what type a value is, so it can name
// the wrong shape where the text reader just says "expected value". No message has a position.
TEST(UnitVariant, TreeFormsAndMessages) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"("file")", "1"},
        {R"({"both": null})", "2"},
        {R"({"both": null, "none": null})", "invalid value: map, expected map with a single key"},
        {"7", "invalid type: integer `7`, expected string or map"},
        {R"("x")", "unknown variant `x`, expected one of `image`, `file`, `both`, `none`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tree = parse_tree(c.text);
        ASSERT_TRUE(tree);
        TreeReader reader(*tree);
        auto index = reader.read_unit_variant(kModes);
        EXPECT_EQ(index ? std::to_string(*index) : index.error().display(), c.result);
    }
    // Two choices are joined by "or" and a single one stands alone; the "one of" wording appears
    // with the four names above.
    EXPECT_EQ(unknown_variant("x", {"a", "b"}).message, "unknown variant `x`, expected `a` or `b`");
    EXPECT_EQ(unknown_variant("x", {"a"}).message, "unknown variant `x`, expected `a`");
}

// A record with a default: fields left out keep their values.
struct Sample {
    bool flag = true;
    std::uint32_t count = 6;
    std::string name = "system";
};

// Starts from the defaults and lets read_record overwrite the members it finds. On failure the
// partly filled sample is dropped and the error returned.
Read<Sample> read_sample(Source& source) {
    // The order of these names fixes the index passed to the callback and also the place of a
    // member in the array form, so it must match the branches below.
    static const RecordShape kShape{"struct Sample", {"flag", "count", "name"}};
    Sample sample;
    // The return type is spelled out because the branches return an error while the end returns
    // {}, which a lambda cannot deduce.
    auto read = read_record(source, kShape, [&](std::size_t i, Source& s) -> ReadStatus {
        if (i == 0) {
            auto v = s.read_bool();
            if (!v) return std::move(v).error();
            sample.flag = *v;
        } else if (i == 1) {
            auto v = read_u32(s);
            if (!v) return std::move(v).error();
            sample.count = *v;
        } else {
            auto v = s.read_string();
            if (!v) return std::move(v).error();
            sample.name = *v;
        }
        return {};
    });
    if (!read) return std::move(read).error();
    return sample;
}

// A record may be an object or an array filled by position, so "[false, 2]" would leave name at
// "system". Unknown keys are skipped with whatever they hold, and "Name" is unknown because case
// counts. A duplicate is refused at column 20, the end of the second key, before its value is
// read. An explicit null does not stand for the default, and it is reported before a later
// duplicate is reached.
TEST(Record, DefaultsUnknownKeysDuplicatesAndPositions) {
    const struct {
        const char* text;
        const char* result;  // "flag count name" or the error
    } cases[] = {
        {"{}", "1 6 system"},
        {"[]", "1 6 system"},
        {"[false]", "0 6 system"},
        {"[false, 2, \"x\"]", "0 2 x"},
        {R"({"Name": "caps", "other": {"deep": [1, {"x": null}]}, "count": 9})", "1 9 system"},
        {"[false, 2, \"x\", 4]", "trailing characters at line 1 column 17"},
        {R"({"name": "a", "name": "a"})", "duplicate field `name` at line 1 column 20"},
        {R"({"name": null, "name": "a"})",
         "invalid type: null, expected a string at line 1 column 13"},
        {R"({"flag": null})", "invalid type: null, expected a boolean at line 1 column 13"},
        {"null", "invalid type: null, expected struct Sample at line 1 column 4"},
        {"{\n  \"count\": 1,\n  \"flag\": 1\n}",
         "invalid type: integer `1`, expected a boolean at line 3 column 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto sample = read_document<Sample>(c.text, read_sample);
        // to_string prints a bool as 1 or 0, hence "1 6 system" for the untouched defaults.
        const std::string got = sample ? std::to_string(sample->flag) + " " +
                                             std::to_string(sample->count) + " " + sample->name
                                       : sample.error().display();
        EXPECT_EQ(got, c.result);
    }
}

// In the text "name" comes first, so a reader going in document order would have complained about
// the 1 instead.
TEST(Record, TreeReaderVisitsKeysInSortedOrder) {
    // Both members are wrong; the smaller key decides which error is named.
    auto tree = parse_tree(R"({"name": 1, "count": 2.5})");
    ASSERT_TRUE(tree);
    TreeReader reader(*tree);
    auto sample = read_sample(reader);
    ASSERT_FALSE(sample);
    EXPECT_EQ(sample.error().display(), "invalid type: floating point `2.5`, expected u32");
}

// Buffering takes a value out of the outer reader so that it can be read separately, at the price
// of its positions.
TEST(Record, BufferedValueReadsTwiceWithoutPositions) {
    TextReader reader(R"([{"flag": 3}])");
    ASSERT_TRUE(reader.begin("a sequence", false, true));
    // Moves the reader onto the element; buffer_value then takes the value it stands at.
    ASSERT_TRUE(*reader.next_element());
    auto copy = reader.buffer_value();
    ASSERT_TRUE(copy);
    auto sample = read_sample(**copy);
    ASSERT_FALSE(sample);
    EXPECT_FALSE(sample.error().has_position());
    // The outer reader places it after the buffered value.
    EXPECT_EQ(reader.locate(sample.error()).display(),
              "invalid type: integer `3`, expected a boolean at line 1 column 12");
}

TEST(Writer, CompactAndPrettyLayouts) {
    OrderedTree doc = OrderedTree::object();
    doc["b"] = true;
    doc["a"] = OrderedTree::array();
    doc["text"] = "\x01\"\u00e9\n";
    doc["list"] = {1, "x"};
    doc["empty"] = OrderedTree::object();
    EXPECT_EQ(
        write_compact(doc),
        "{\"b\":true,\"a\":[],\"text\":\"\\u0001\\\"\u00e9\\n\",\"list\":[1,\"x\"],\"empty\":{}}");
    EXPECT_EQ(write_pretty(doc),
              "{\n  \"b\": true,\n  \"a\": [],\n  \"text\": \"\\u0001\\\"\u00e9\\n\",\n  \"list\": "
              "[\n    1,\n"
              "    \"x\"\n  ],\n  \"empty\": {}\n}");
}

}  // namespace
}  // namespace mv_core::json
