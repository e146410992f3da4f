/*
 * Fixes the JSON form of the settings document, both as written and as read. Writing is compared
 * with a full literal, so key names, key order and default values are all part of the contract.
 * Reading starts from the defaults and replaces what the text supplies, while a value of the wrong
 * kind rejects the whole document with an exact message. Round trips then tie both directions
 * together, through compact text, indented text and a parsed tree. Values are read as they stand
 * here; bringing them into range is a separate step.
 */
#include "mv-core/src/config/config.h"

#include <gtest/gtest.h>

#include <functional>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

namespace mv_core::config {
namespace {

// A renamed, moved or added key changes this text, as does a new default. Values that are absent,
// such as saveDir and lastRegion, are written as null and not left out.
TEST(ConfigWriting, DefaultDocumentHoldsEveryKeyInOrder) {
    EXPECT_EQ(
        json::write_compact(Config::defaults().serialize()),
        R"({"version":1,)"
        R"("general":{"language":"system","theme":"system","launchAtStartup":false,"showInTaskbar":true,)"
        R"("alwaysOnTop":false,"closeToTray":true,"trayClick":"open"},)"
        R"("capture":{"includeCursor":false,"showMagnifier":true,"showCrosshair":true,"detectWindows":true,)"
        R"("confirmRegion":false,"showPreview":true,"previewSeconds":6,"delaySeconds":3,)"
        R"("fixedSizes":["800x600","1280x720","1920x1080","300x250"],"openEditor":false,"gifFps":15,)"
        R"("gifMaxSecs":30,"ocrLanguage":"","ocrKeepLines":true},)"
        R"("hotkeys":{"region":"PrintScreen","activeWindow":"Alt+PrintScreen","fullscreen":"Ctrl+PrintScreen",)"
        R"("allMonitors":"Ctrl+Shift+PrintScreen","lastRegion":"Shift+PrintScreen",)"
        R"("scrolling":"Ctrl+Alt+PrintScreen","text":"Shift+Win+T","steps":"Alt+Shift+PrintScreen",)"
        R"("gif":"Ctrl+Alt+Shift+PrintScreen"},)"
        R"("output":{"autoSave":false,"saveDir":null,"clipboard":"image",)"
        R"("filePattern":"Screenshot_{yyyy}{MM}{dd}_{HH}{mm}{ss}","conflict":"increment","copyPathAfterSave":false},)"
        R"("history":{"enabled":true,"keep":500},)"
        R"("privacy":{"autoRedactInEditor":false,"storeWindowTitles":true,"storeText":true,"excludedApps":[]},)"
        R"("workflows":[],)"
        R"("state":{"lastRegion":null,"firstRunDone":false,)"
        R"("onboarding":{"captured":false,"pinned":false,"openedHistory":false,"dismissed":false}}})");
}

// A document that reads, and what it must read as.
struct ReadCase {
    const char* text;
    // An empty function therefore means the text must read as the plain defaults.
    std::function<void(Config&)> expect;  // turns the defaults into the expected document
};

// Missing keys keep their defaults and unknown keys are skipped, whatever they hold. Key names are
// case-sensitive, so "General" and "Theme" count as unknown. Sections may also be arrays whose
// elements fill the fields in order, and a short array leaves the remaining fields at their
// defaults.
TEST(ConfigReading, DocumentsThatRead) {
    // For a hotkey, three inputs stay distinct: a missing key keeps the default, null clears the
    // binding, and an empty string is stored as an empty string. The keep value 4294967295 is the
    // largest that fits in 32 bits.
    const ReadCase cases[] = {
        {"{}", [](Config&) {}},
        {"[]", [](Config&) {}},
        {R"({"version":7})", [](Config& c) { c.version = 7; }},
        {" {\"version\":1}\n\t ", [](Config&) {}},
        {R"({"hotkeys":{"region":null}})", [](Config& c) { c.hotkeys.region.reset(); }},
        {R"({"hotkeys":{"text":""}})", [](Config& c) { c.hotkeys.text = ""; }},
        {R"({"hotkeys":{}})", [](Config&) {}},
        {R"({"output":{"saveDir":null}})", [](Config&) {}},
        {R"({"output":{"saveDir":"D:\\shots","clipboard":{"both":null},"conflict":"timestamp"}})",
         [](Config& c) {
             // The raw literal holds two backslashes, which JSON reads as one, so this string has
             // a single backslash as well.
             c.output.save_dir = "D:\\shots";
             // A choice may be given as a plain string or as an object with one key and a null
             // value; both forms name the same variant.
             c.output.clipboard = ClipboardMode::Both;
             c.output.conflict = ConflictPolicy::Timestamp;
         }},
        {R"({"history":{"keep":7}})", [](Config& c) { c.history.keep = 7; }},
        {R"({"history":{"keep":4294967295}})", [](Config& c) { c.history.keep = 4294967295u; }},
        {R"({"General":{"theme":"dark"},"general":{"Theme":"dark","x":{"a":[null]}},"y":null})",
         [](Config&) {}},
        {R"({"capture":[]})", [](Config&) {}},
        {R"({"capture":[true]})", [](Config& c) { c.capture.include_cursor = true; }},
        {R"({"capture":{"fixedSizes":[],"ocrLanguage":""}})",
         [](Config& c) { c.capture.fixed_sizes.clear(); }},
        {R"({"privacy":{"excludedApps":["a.exe","b"]}})",
         [](Config& c) {
             c.privacy.excluded_apps = {"a.exe", "b"};
         }},
        {R"({"state":{"lastRegion":null,"onboarding":[true,false,true]}})",
         [](Config& c) {
             // The array [true,false,true] fills captured, pinned and openedHistory in that order.
             // The fourth field, dismissed, is not given and keeps its default.
             c.state.onboarding.captured = true;
             c.state.onboarding.opened_history = true;
         }},
        {R"({"state":{"lastRegion":{"x":-5,"y":2,"w":30,"h":40}}})",
         [](Config& c) {
             c.state.last_region = Rect{-5, 2, 30, 40};
         }},
        {R"([2,{"language":"de"}])",
         [](Config& c) {
             // The root may be an array too: the first element is the version and the second the
             // general section.
             c.version = 2;
             c.general.language = "de";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Config::deserialize accepts text or a reader, and the explicit string_view selects the
        // text form.
        auto read = Config::deserialize(std::string_view(c.text));
        ASSERT_TRUE(read) << read.error().display();
        // Comparing with complete defaults plus the stated change also proves that no other field
        // was touched.
        Config expected = Config::defaults();
        c.expect(expected);
        EXPECT_EQ(*read, expected);
    }
}

// There is no partial result: one wrong value gives an error even if the rest of the document is
// good. Even a repeated key with the same value is refused. Options sections accept short arrays,
// but a Rect needs its four elements. The capture array in the table has fifteen elements for
// fourteen fields, so the extra one is reported as trailing characters.
TEST(ConfigReading, OneBadValueFailsTheWholeDocument) {
    const struct {
        const char* text;
        // The full text, position included. Columns count from 1 within a line, and a bad number
        // is reported at its last character: in {"history":{"keep":-1}} the digit 1 is character
        // 21. Empty input gives column 0. The repeated "theme" is reported at column 34, the
        // closing quote of the second key, before its value is read.
        const char* message;
    } cases[] = {
        {R"({"output":{"clipboard":"Image"}})",
         "unknown variant `Image`, expected one of `image`, `file`, `both`, `none` at line 1 "
         "column 30"},
        {R"({"output":{"conflict":"skip"}})",
         "unknown variant `skip`, expected `increment` or `timestamp` at line 1 column 28"},
        {R"({"output":{"clipboard":{"file":1}}})",
         "invalid type: integer `1`, expected unit at line 1 column 32"},
        {R"({"output":{"clipboard":7}})", "expected value at line 1 column 24"},
        {R"({"history":{"keep":-1}})",
         "invalid value: integer `-1`, expected u32 at line 1 column 21"},
        {R"({"history":{"keep":1.5}})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 22"},
        {R"({"history":{"keep":500.0}})",
         "invalid type: floating point `500.0`, expected u32 at line 1 column 24"},
        {R"({"history":{"keep":4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
        {R"({"general":{"theme":"dark","theme":"dark"}})",
         "duplicate field `theme` at line 1 column 34"},
        {R"({"capture":null})",
         "invalid type: null, expected struct CaptureOptions at line 1 column 15"},
        {R"({"general":"x"})",
         "invalid type: string \"x\", expected struct General at line 1 column 14"},
        {R"({"capture":[true,true,true,true,true,true,1,1,[],true,1,1,"",true,true]})",
         "trailing characters at line 1 column 67"},
        {R"({"capture":{"showPreview":1}})",
         "invalid type: integer `1`, expected a boolean at line 1 column 27"},
        {R"({"privacy":{"excludedApps":null}})",
         "invalid type: null, expected a sequence at line 1 column 31"},
        {R"({"capture":{"fixedSizes":["800x600",5]}})",
         "invalid type: integer `5`, expected a string at line 1 column 37"},
        {R"({"hotkeys":{"gif":5}})",
         "invalid type: integer `5`, expected a string at line 1 column 19"},
        {R"({"general":{"language":null}})",
         "invalid type: null, expected a string at line 1 column 27"},
        {R"({"workflows":null})", "invalid type: null, expected a sequence at line 1 column 17"},
        {R"({"workflows":[{"steps":[{"kind":"zoom"}]}],"version":1})",
         "unknown variant `zoom`, expected one of `redact`, `resize`, `ocr`, `tag`, `favorite`, "
         "`collection`, `save`, `copyImage`, `copyPath`, `copyText`, `pin` at line 1 column 38"},
        {R"({"state":{"lastRegion":[1,2,3]}})",
         "invalid length 3, expected struct Rect with 4 elements at line 1 column 29"},
        {"{\n  \"version\": 1,\n  \"state\": {\"firstRunDone\": \"yes\"}\n}",
         "invalid type: string \"yes\", expected a boolean at line 3 column 33"},
        {"{}{}", "trailing characters at line 1 column 3"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"null", "invalid type: null, expected struct Config at line 1 column 4"},
        {R"({"version":1)", "EOF while parsing an object at line 1 column 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = Config::deserialize(std::string_view(c.text));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().display(), c.message);
    }
}

// Builds a document that differs from the defaults in every section, so a field lost in writing or
// reading would come back as its default and break the comparison.
Config sample_config() {
    Config c;
    // Normalising would turn this into 1. It has to survive the round trip, which shows that
    // reading leaves values alone.
    c.version = 3;
    // Filled by position. Four neighbouring members are booleans, so reordering them in the struct
    // would still compile but give the values other meanings.
    c.general = {"de", "dark", true, false, true, false, "region"};
    c.capture.include_cursor = true;
    c.capture.preview_seconds = 0;
    c.capture.fixed_sizes = {"640x480"};
    c.capture.ocr_language = "en-US";
    // A cleared binding has to be written as null. If the key were left out, reading would restore
    // the default PrintScreen.
    c.hotkeys.region.reset();
    c.hotkeys.gif = "";
    c.output = {true,      "C:\\Users\\\u00e9\\Shots", ClipboardMode::None,
                "{title}", ConflictPolicy::Timestamp,  true};
    c.history = {false, 0};
    c.privacy = {true, false, false, {"keepass.exe", "\u4e2d"}};
    Workflow rule;
    rule.id = "wf-1";
    rule.name = "Resize";
    // One step carries a value and the other has none, so both shapes of step are written and
    // read.
    rule.steps = {{Step::Resize{1280}}, {Step::CopyImage{}}};
    c.workflows = {rule};
    c.state = {Rect{1, 2, 3, 4}, true, {true, true, false, true}};
    return c;
}

TEST(ConfigWriting, WrittenDocumentsReadBackEqual) {
    const Config config = sample_config();
    // Indentation must not affect the content, so both text forms have to read back to the same
    // document.
    for (const std::string& text :
         {json::write_compact(config.serialize()), json::write_pretty(config.serialize())}) {
        auto back = Config::deserialize(std::string_view(text));
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, config);
    }
    // The command bridge reads the same records from a parsed tree.
    auto tree = json::parse_tree(json::write_compact(config.serialize()));
    ASSERT_TRUE(tree);
    json::TreeReader reader(*tree);
    // This overload takes a reader instead of text, and it must agree with the text path for the
    // same document.
    auto from_tree = Config::deserialize(reader);
    ASSERT_TRUE(from_tree) << from_tree.error().display();
    EXPECT_EQ(*from_tree, config);
}

// A section can be read alone, without a surrounding document, and follows the same rules: "F9"
// replaces region, null clears steps, and the missing gif keeps its default.
TEST(SectionReading, WorksOnAParsedTree) {
    auto tree = json::parse_tree(R"({"steps":null,"region":"F9"})");
    ASSERT_TRUE(tree);
    json::TreeReader reader(*tree);
    auto hotkeys = Hotkeys::deserialize(reader);
    ASSERT_TRUE(hotkeys) << hotkeys.error().display();
    EXPECT_EQ(hotkeys->region, "F9");
    EXPECT_EQ(hotkeys->steps, std::nullopt);
    EXPECT_EQ(hotkeys->gif, "Ctrl+Alt+Shift+PrintScreen");
}

}  // namespace
}  // namespace mv_core::config
