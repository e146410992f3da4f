/*
 * Covers the JSON side of workflow rules: reading steps and rules, the exact error texts, and
 * writing them back. The same deserialize functions run over two readers, one on raw text that
 * reports line and column, and one on a parsed tree that has no positions. Most tables compare
 * strings, namely a debug text or compact JSON on success and the displayed error on failure, so
 * one column holds both outcomes. A round trip at the end ties the writers to the readers.
 */
#include "mv-core/src/config/workflow.h"

#include <gtest/gtest.h>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

namespace mv_core::config {
namespace {

// The debug text of what was read, or the error with its position.
template <typename T>
std::string outcome(const json::Read<T>& read, std::string (*describe)(const T&)) {
    return read ? describe(*read) : read.error().display();
}

std::string step_from_text(std::string_view text) {
    // The template argument is written out because a lambda converts to the function pointer
    // parameter only when T is already known; T cannot be deduced from the lambda.
    return outcome<Step>(json::read_document<Step>(text, Step::deserialize),
                         [](const Step& s) { return s.debug_text(); });
}

std::string step_from_tree(std::string_view text) {
    auto tree = json::parse_tree(text);
    // Malformed JSON in a row then shows up as a plain mismatch, instead of an access to a tree
    // that does not exist.
    if (!tree) return "bad test input";
    json::TreeReader reader(*tree);
    return outcome<Step>(Step::deserialize(reader), [](const Step& s) { return s.debug_text(); });
}

// This list is part of the expected error text, so adding, renaming or reordering a step kind
// changes it. WorkflowReading spells the same list out again in its "zoom" row, and both must
// change together.
constexpr const char* kKindList =
    "expected one of `redact`, `resize`, `ocr`, `tag`, `favorite`, `collection`, `save`, "
    "`copyImage`, `copyPath`, `copyText`, `pin`";

// The kind may come after the fields it governs, as in {"max":800,"kind":"resize"}. In the array
// form the kind must come first and its fields follow by position. Objects ignore members the kind
// does not know, but arrays accept no surplus: {"kind":"ocr","max":5} is read, while ["ocr",1]
// fails.
TEST(StepReading, TaggedObjectAndArrayForms) {
    const struct {
        // An ignored member must still be valid JSON: the "x" of the last row is not used by any
        // step, yet its broken array fails the read at column 22.
        const char* text;
        // Errors in a step's own fields point to the end of the object, not to the value. In
        // {"kind":"resize","max":-1} the number fills columns 24 and 25, and the error names
        // column 26, the closing brace. Errors about the kind itself are reported where they
        // occur: a second "kind" fails at column 20, where that key ends. A kind that is absent is
        // noticed before the closing bracket is consumed, hence column 1 for "[]".
        std::string result;
    } cases[] = {
        {R"({"max":800,"kind":"resize"})", "Resize { max: 800 }"},
        {R"({"kind":"resize","max":4294967295})", "Resize { max: 4294967295 }"},
        {R"({"kind":"ocr","max":5})", "Ocr"},
        {R"({"kind":"tag","tag":""})", "Tag { tag: \"\" }"},
        {R"({"name":"Bugs","kind":"collection"})", "Collection { name: \"Bugs\" }"},
        {R"({"folder":"C:\\x","kind":"save","extra":[1,{"a":null}]})",
         "Save { folder: \"C:\\\\x\" }"},
        {R"({"kind":"copyImage"})", "CopyImage"},
        {R"(["tag","error"])", "Tag { tag: \"error\" }"},
        {R"(["ocr"])", "Ocr"},
        {R"(["pin"])", "Pin"},
        {R"({"kind":"resize"})", "missing field `max` at line 1 column 17"},
        {R"({"kind":"resize","max":-1})",
         "invalid value: integer `-1`, expected u32 at line 1 column 26"},
        {R"({"kind":"resize","max":1.5})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 27"},
        {R"({"kind":"resize","max":"800"})",
         "invalid type: string \"800\", expected u32 at line 1 column 29"},
        {R"({"kind":"resize","max":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 34"},
        {R"({"kind":"Resize","max":800})",
         std::string("unknown variant `Resize`, ") + kKindList + " at line 1 column 16"},
        {R"({"kind":"tag","tag":null})",
         "invalid type: null, expected a string at line 1 column 25"},
        {R"({"kind":1})",
         "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
        {R"({"kind":"ocr","kind":"pin"})", "duplicate field `kind` at line 1 column 20"},
        {R"({"kind":"save","folder":"a","folder":"b"})",
         "duplicate field `folder` at line 1 column 41"},
        {R"({"tag":"x"})", "missing field `kind` at line 1 column 10"},
        {"[]", "missing field `kind` at line 1 column 1"},
        {R"(["ocr",1])", "invalid length 1, expected 0 elements in sequence at line 1 column 9"},
        {R"(["resize"])",
         "invalid length 0, expected struct variant Step::Resize with 1 element at line 1 column "
         "10"},
        {R"(["save",1])", "invalid type: integer `1`, expected a string at line 1 column 10"},
        {R"(["tag","a","b"])",
         "invalid length 2, expected 1 element in sequence at line 1 column 15"},
        {R"("ocr")",
         "invalid type: string \"ocr\", expected internally tagged enum Step at line 1 column 5"},
        {"null", "invalid type: null, expected internally tagged enum Step at line 1 column 4"},
        {R"({"kind":"ocr","x":[1,})", "expected value at line 1 column 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(step_from_text(c.text), c.result);
    }
}

// The messages must stay word for word those of the text reader, only without the "at line" part,
// so a caller can switch readers without new error wording.
TEST(StepReading, ParsedTreeGivesTheSameResultsWithoutPositions) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"({"max":800,"kind":"resize"})", "Resize { max: 800 }"},
        {R"({"folder":"f","kind":"save"})", "Save { folder: \"f\" }"},
        {R"({"kind":"resize"})", "missing field `max`"},
        {R"({"kind":"pin","tag":3})", "Pin"},
        {R"(["resize"])", "invalid length 0, expected struct variant Step::Resize with 1 element"},
        {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(step_from_tree(c.text), c.result);
    }
}

// The reading tests compare through debug_text, so it is checked here on steps built directly,
// apart from any reader. Quotes inside a text are escaped: a"b is shown as "a\"b".
TEST(StepDebugText, NamesTheVariantAndQuotesTexts) {
    const struct {
        Step step;
        const char* text;
    } cases[] = {
        {{Step::Redact{}}, "Redact"},
        {{Step::Resize{1920}}, "Resize { max: 1920 }"},
        {{Step::Ocr{}}, "Ocr"},
        {{Step::Tag{"error"}}, "Tag { tag: \"error\" }"},
        {{Step::Favorite{}}, "Favorite"},
        {{Step::Collection{"a\"b"}}, "Collection { name: \"a\\\"b\" }"},
        {{Step::Save{"Screenshots"}}, "Save { folder: \"Screenshots\" }"},
        {{Step::CopyImage{}}, "CopyImage"},
        {{Step::CopyPath{}}, "CopyPath"},
        {{Step::CopyText{}}, "CopyText"},
        {{Step::Pin{}}, "Pin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.step.debug_text(), c.text);
    }
}

std::string workflow_from_text(std::string_view text) {
    // Writing the rule back shows every member at once, including those filled by default, and
    // also fixes the order in which members are written.
    return outcome<Workflow>(json::read_document<Workflow>(text, Workflow::deserialize),
                             [](const Workflow& w) { return json::write_compact(w.serialize()); });
}

// Every member of a rule may be absent, but null does not count as absent and fails. Member names
// are case-sensitive, so "App" is ignored as unknown and app stays empty. Reading repairs nothing:
// the sources "Region" and "screen" survive here, although Workflow::normalize drops them later.
// One bad step fails the whole rule, even after a valid one.
TEST(WorkflowReading, DefaultsExtrasAndFailures) {
    const struct {
        // In the array form values are assigned by position, so ["wf-1"] sets the id. A sixth
        // element is rejected where it starts, at column 21.
        const char* text;
        const char* result;  // the rule written back compact, or the error
    } cases[] = {
        {"{}",
         R"({"id":"","name":"","enabled":true,"when":{"app":"","titleContains":"","textContains":"","sources":[]},"steps":[]})"},
        {"[]",
         R"({"id":"","name":"","enabled":true,"when":{"app":"","titleContains":"","textContains":"","sources":[]},"steps":[]})"},
        {R"(["wf-1"])",
         R"({"id":"wf-1","name":"","enabled":true,"when":{"app":"","titleContains":"","textContains":"","sources":[]},"steps":[]})"},
        {R"({"name":"N","color":"#f00","when":{"sources":["Region","screen"],"App":"x"},"steps":[["ocr"]]})",
         R"({"id":"","name":"N","enabled":true,"when":{"app":"","titleContains":"","textContains":"","sources":["Region","screen"]},"steps":[{"kind":"ocr"}]})"},
        {R"({"when":["chrome","a,b","c",["all"]],"enabled":false})",
         R"({"id":"","name":"","enabled":false,"when":{"app":"chrome","titleContains":"a,b","textContains":"c","sources":["all"]},"steps":[]})"},
        {R"({"enabled":null})", "invalid type: null, expected a boolean at line 1 column 15"},
        {R"({"enabled":1})", "invalid type: integer `1`, expected a boolean at line 1 column 12"},
        {R"({"id":"a","id":"a"})", "duplicate field `id` at line 1 column 14"},
        {R"({"steps":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {R"({"when":null})", "invalid type: null, expected struct Conditions at line 1 column 12"},
        {R"({"when":{"sources":[1]}})",
         "invalid type: integer `1`, expected a string at line 1 column 21"},
        {R"(["a","b",true,{},[],6])", "trailing characters at line 1 column 21"},
        {R"({"steps":[{"kind":"ocr"},{"kind":"zoom"}]})",
         "unknown variant `zoom`, expected one of `redact`, `resize`, `ocr`, `tag`, `favorite`, "
         "`collection`, `save`, `copyImage`, `copyPath`, `copyText`, `pin` at line 1 column 39"},
        {R"({"steps":[{"kind":"tag"}]})", "missing field `tag` at line 1 column 24"},
        {"7", "invalid type: integer `7`, expected struct Workflow at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(workflow_from_text(c.text), c.result);
    }
}

// In text order the unknown kind would be met first. Which of several mistakes gets reported
// therefore depends on the reader, and callers should not rely on it.
TEST(WorkflowReading, ParsedTreeVisitsMembersInKeyOrder) {
    // Both members are wrong; "enabled" sorts before "steps".
    auto tree = json::parse_tree(R"({"steps":[{"kind":"x"}],"enabled":1})");
    // ASSERT ends the test here, because the next line dereferences the result.
    ASSERT_TRUE(tree);
    json::TreeReader reader(*tree);
    auto rule = Workflow::deserialize(reader);
    ASSERT_FALSE(rule);
    EXPECT_EQ(rule.error().display(), "invalid type: integer `1`, expected a boolean");
}

// The first rule holds each step kind, with the tag step twice to show that equal steps are not
// merged, and a name with quotes and a non-ASCII letter. The second is almost empty and disabled,
// so a lost "enabled" would show: it would read back as true.
std::vector<Workflow> sample_rules() {
    Workflow first;
    first.id = "wf-1";
    first.name = "Bugs \"quoted\" \u00e9";
    first.when = {"chrome.exe", "error, bug", "", {"region", "window"}};
    first.steps = {{Step::Redact{}},   {Step::Resize{1920}}, {Step::Ocr{}},
                   {Step::Tag{"bug"}}, {Step::Favorite{}},   {Step::Collection{"Jira"}},
                   {Step::Save{""}},   {Step::CopyImage{}},  {Step::CopyPath{}},
                   {Step::CopyText{}}, {Step::Pin{}},        {Step::Tag{"bug"}}};
    Workflow second;
    second.id = "b";
    second.enabled = false;
    return {first, second};
}

// One reader must accept the output of both writers. Equality with the original rules proves more
// than comparing texts, since a member missing from the writer would come back as its default.
TEST(WorkflowWriting, BothFormsReadBackToEqualRules) {
    const auto rules = sample_rules();
    const std::string compact = json::write_compact(serialize_workflows_field(rules));
    const std::string pretty = json::write_pretty(serialize_workflows(rules));
    // The kind is written before the step's own field, and a step without fields is written as an
    // object with the kind alone.
    EXPECT_NE(
        compact.find(R"({"kind":"resize","max":1920},{"kind":"ocr"},{"kind":"tag","tag":"bug"})"),
        std::string::npos);
    for (const std::string& text : {compact, pretty}) {
        auto back = json::read_document<std::vector<Workflow>>(text, read_workflows);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, rules);
    }
    // The two forms differ only in white space.
    auto reparsed = json::parse_tree(pretty);
    ASSERT_TRUE(reparsed);
    // Dumping both parsed trees removes the white space, so any difference left lies in the
    // content.
    EXPECT_EQ(reparsed->dump(), json::parse_tree(compact)->dump());
    EXPECT_EQ(json::write_compact(serialize_workflows({})), "[]");
}

// The first two lookups are dereferenced and must succeed. An unknown name gives an empty result,
// as does one that differs only in case.
TEST(StepVariant, NamesCompareExactly) {
    EXPECT_EQ(*step_variant("copyText"), StepKind::CopyText);
    EXPECT_EQ(*step_variant("pin"), StepKind::Pin);
    EXPECT_FALSE(step_variant("copytext"));
    EXPECT_FALSE(step_variant(""));
}

}  // namespace
}  // namespace mv_core::config
