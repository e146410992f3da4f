/*
 * Checks how a capture mode travels as JSON: a tag under "kind" and, for a monitor, a number under
 * "index". The same deserialize_arg is driven by two readers, one over a parsed tree and one
 * straight over the text. They share the accepted forms and the message wording, but only the text
 * reader adds a line and column. The tables fix the forms taken and the errors given, and a round
 * trip through both readers ties them to what serialize writes.
 */
#include "mv-core/src/capture_service/capture_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

namespace mv_core::capture_service {
namespace {

using Variant = CaptureMode::Variant;

// The mode's debug text, or the reading error, for an argument as the bridge
// hands it over: already parsed, keys sorted.
std::string read_arg(std::string_view text) {
    // The prefix tells broken JSON apart from a well-formed argument that the mode refuses, so a
    // typing slip in a table row cannot pass for a reading error.
    auto tree = json::parse_tree(text);
    if (!tree) return "unparsed: " + tree.error().display();
    json::TreeReader reader(*tree);
    auto mode = CaptureMode::deserialize_arg(reader);
    return mode ? debug_text(*mode) : mode.error().display();
}

// Three shapes are taken: an object, an array of tag and index, and a bare name for a mode without
// an index. The tag may itself be a map with one key and a null value, as in {"text": null}.
// Unknown members are skipped whatever they hold, and a null index is accepted where the mode has
// none. The largest index is 18446744073709551615, the top of an unsigned 64-bit integer.
TEST(CaptureMode, ReadsObjectAndArrayForms) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"({"kind": "region"})", "Region"},
        {R"({"kind": "monitor", "index": 0})", "Monitor(0)"},
        {R"({"index": 0, "kind": "monitor"})", "Monitor(0)"},
        {R"({"kind": "monitor", "index": 18446744073709551615})", "Monitor(18446744073709551615)"},
        {R"({"kind": "region", "index": null})", "Region"},
        {R"({"kind": "gif", "zzz": [1, 2], "aaa": {"kind": 3}})", "Gif"},
        {R"({"kind": {"text": null}})", "Text"},
        {R"({"kind": {"monitor": null}, "index": 4})", "Monitor(4)"},
        {R"({"kind": "scrollingHorizontal"})", "ScrollingHorizontal"},
        {R"(["fixedSize", null])", "FixedSize"},
        {R"(["monitor", 2])", "Monitor(2)"},
        // The plain name of a variant without data.
        {R"("region")", "Region"},
        {R"("activeWindow")", "ActiveWindow"},
        {R"("gif")", "Gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_arg(c.text), c.result);
    }
}

// The wording is part of the contract, so each row compares the whole message. A negative index is
// an invalid value, while a fraction, a string or null is an invalid type. An array needs exactly
// two elements: with none or one the message names the enum, with three it asks for fewer. A bare
// "monitor" fails just as an object without its index does.
TEST(CaptureMode, RefusesOtherShapesWithTheReaderMessages) {
    // Lists the JSON names in the order in which the message prints them; a mode that is added,
    // renamed or moved has to be changed here too.
    const std::string names =
        "one of `region`, `activeWindow`, `fullscreen`, `monitor`, `allMonitors`, `lastRegion`, "
        "`fixedSize`, `scrolling`, `scrollingHorizontal`, `text`, `gif`";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {R"("monitor")", "missing field `index`"},
        {R"("Region")", "unknown variant `Region`, expected " + names},
        {R"("")", "unknown variant ``, expected " + names},
        {"3", "invalid type: integer `3`, expected adjacently tagged enum CaptureMode"},
        {"null", "invalid type: null, expected adjacently tagged enum CaptureMode"},
        {"true", "invalid type: boolean `true`, expected adjacently tagged enum CaptureMode"},
        {"{}", "missing field `kind`"},
        {R"({"index": 1})", "missing field `kind`"},
        {R"({"kind": "monitor"})", "missing field `index`"},
        {R"({"kind": "monitor", "index": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"kind": "monitor", "index": 1.5})",
         "invalid type: floating point `1.5`, expected u64"},
        {R"({"kind": "monitor", "index": null})", "invalid type: null, expected u64"},
        {R"({"kind": "monitor", "index": "1"})", "invalid type: string \"1\", expected u64"},
        {R"({"kind": "region", "index": 3})",
         "invalid type: integer `3`, expected unit variant CaptureMode::Region"},
        {R"({"kind": "lastRegion", "index": []})",
         "invalid type: sequence, expected unit variant CaptureMode::LastRegion"},
        {R"({"kind": "Region"})", "unknown variant `Region`, expected " + names},
        {R"({"kind": "screen"})", "unknown variant `screen`, expected " + names},
        {R"({"kind": {"text": null, "gif": null}})",
         "invalid value: map, expected map with a single key"},
        {R"({"kind": {}})", "invalid value: map, expected map with a single key"},
        {R"({"kind": {"text": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"kind": 7})", "invalid type: integer `7`, expected string or map"},
        {R"({"kind": null})", "invalid type: null, expected string or map"},
        // Keys are visited sorted: the bad index is read only once the tag is known.
        {R"({"kind": "nope", "index": "x"})", "unknown variant `nope`, expected " + names},
        {"[]", "invalid length 0, expected adjacently tagged enum CaptureMode"},
        {R"(["region"])", "invalid length 1, expected adjacently tagged enum CaptureMode"},
        {R"(["region", null, 1])", "invalid length 3, expected fewer elements in array"},
        {R"(["region", 1])",
         "invalid type: integer `1`, expected unit variant CaptureMode::Region"},
        {R"([{"region": null}, null])", "invalid type: map, expected variant identifier"},
        {R"([3, null])", "invalid type: integer `3`, expected variant identifier"},
        {R"(["screen", null])", "unknown variant `screen`, expected " + names},
        {R"(["monitor", -2])", "invalid value: integer `-2`, expected u64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_arg(c.text), c.error);
    }
}

// The tag is written first, and a mode without an index leaves that member out instead of writing
// null.
TEST(CaptureMode, WritesKindThenIndexAndReadsItBack) {
    EXPECT_EQ(json::write_compact(CaptureMode::monitor(1).serialize()),
              R"({"kind":"monitor","index":1})");
    EXPECT_EQ(json::write_compact(CaptureMode(Variant::Region).serialize()),
              R"({"kind":"region"})");
    // Walks the variants by number, which relies on their values running from 0 without gaps and
    // on Gif being the last.
    for (int v = 0; v <= static_cast<int>(Variant::Gif); ++v) {
        const auto variant = static_cast<Variant>(v);
        // Index 7 rather than 0, because a monitor mode made from the variant alone already has
        // index 0 and a lost index would go unseen.
        const CaptureMode mode =
            variant == Variant::Monitor ? CaptureMode::monitor(7) : CaptureMode(variant);
        const std::string written = json::write_compact(mode.serialize());
        SCOPED_TRACE(written);
        auto tree = json::parse_tree(written);
        // Fatal checks here and below, since each result is dereferenced right after.
        ASSERT_TRUE(tree);
        json::TreeReader reader(*tree);
        auto back = CaptureMode::deserialize_arg(reader);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, mode);
        // The text reader reads the same form, the tag first.
        auto from_text = json::read_document<CaptureMode>(written, CaptureMode::deserialize_arg);
        ASSERT_TRUE(from_text) << from_text.error().display();
        EXPECT_EQ(*from_text, mode);
    }
}

// Here members arrive in the order written, so an index may come before its tag and has to be kept
// until the tag decides what it may be. In the second row the 3 stands at column 11, yet the error
// names column 29, the end of "region", where the tag became known. A repeated key is refused at
// its closing quote: the second "kind" in the third row ends at column 22, before its value is
// read.
TEST(CaptureMode, TextReaderRefusesRepeatedMembersWithPositions) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"({"index": 3, "kind": "monitor"})", "Monitor(3)"},
        {R"({"index": 3, "kind": "region"})",
         "invalid type: integer `3`, expected unit variant CaptureMode::Region at line 1 column "
         "29"},
        {R"({"kind": "gif", "kind": "gif"})", "duplicate field `kind` at line 1 column 22"},
        {R"({"kind": "monitor", "index": 1, "index": 2})",
         "duplicate field `index` at line 1 column 39"},
        {R"({"index": 1, "index": 2})", "duplicate field `index` at line 1 column 20"},
        {R"([3, null])",
         "invalid type: integer `3`, expected variant identifier at line 1 column 2"},
        {R"( "text")", "Text"},
        {R"("monitor")", "missing field `index` at line 1 column 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto mode = json::read_document<CaptureMode>(c.text, CaptureMode::deserialize_arg);
        EXPECT_EQ(mode ? debug_text(*mode) : mode.error().display(), c.result);
    }
}

// Names match case and all, so "Gif" is refused. Equality covers the index as well as the variant,
// and a monitor mode made without an index equals monitor 0.
TEST(CaptureMode, VariantNamesCompareExactly) {
    auto gif = capture_mode_variant("gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(*gif, Variant::Gif);
    EXPECT_FALSE(capture_mode_variant("Gif"));
    EXPECT_FALSE(capture_mode_variant("scroll-h"));
    EXPECT_EQ(capture_mode_json_name(Variant::ActiveWindow), "activeWindow");
    EXPECT_NE(CaptureMode::monitor(1), CaptureMode::monitor(2));
    EXPECT_EQ(CaptureMode(Variant::Monitor), CaptureMode::monitor(0));
}

}  // namespace
}  // namespace mv_core::capture_service
