/*
 * Pins how the `config` argument of a save is read, the exact error texts, and how settings are
 * written back as compact JSON. Most checks go through one helper that turns a JSON text into
 * either the written settings or an error string, so both outcomes are compared as plain strings.
 * Accepted documents are compared with the defaults plus one small change, which also catches a
 * change to any other written member. The last tests cover the writer itself and the list of hot
 * key bindings.
 */
#include "app/src/settings/save_config_args.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/src/settings/config_payload.h"
#include "mv-core/src/json/text_reader.h"

namespace mirvane_lib::settings {
namespace {

namespace json = mv_core::json;
using mv_core::config::ClipboardMode;
using mv_core::config::Config;

const std::string kWrap = "invalid args `config` for command `save_config`: ";

// The settings read from `{"config": <config_text>}`, written compactly, or
// the error string.
std::string read_config(const std::string& config_text) {
    // The `unparsed:` prefix marks a test text that is not JSON, so it cannot be mistaken for an
    // error of the reader.
    auto args = json::parse_tree(R"({"config": )" + config_text + "}");
    if (!args) return "unparsed: " + args.error().display();
    auto config = read_save_config_args(*args);
    if (!config) return config.error();
    return write_config_compact(*config);
}

std::string defaults_with(const std::function<void(Config&)>& change) {
    Config config = Config::defaults();
    change(config);
    return write_config_compact(config);
}

// For documents that must leave the defaults as they are: empty ones, unknown keys, and empty
// arrays.
void unchanged(Config&) {}

// A section may also be an array that fills its members in order: `[false]` sets the first member
// of history, `enabled`, and the rest keep their defaults. A null unbinds a hot key, and a
// clipboard mode may be a string or a map with that one key and a null value. 4294967295 is the
// largest value 32 unsigned bits hold; the next test shows one more being refused.
TEST(SaveConfigArgs, ReadsDocumentsOverTheDefaults) {
    const struct {
        const char* config;
        std::function<void(Config&)> change;
    } cases[] = {
        {"{}", unchanged},
        {"[]", unchanged},
        {R"({"mine": [1, 2], "general": {"mine": null}})", unchanged},
        {R"({"general": []})", unchanged},
        {R"({"hotkeys": {"gif": null}})", [](Config& c) { c.hotkeys.gif.reset(); }},
        {R"({"output": {"clipboard": "file"}})",
         [](Config& c) { c.output.clipboard = ClipboardMode::File; }},
        {R"({"output": {"clipboard": {"file": null}}})",
         [](Config& c) { c.output.clipboard = ClipboardMode::File; }},
        {R"({"history": [false]})", [](Config& c) { c.history.enabled = false; }},
        {R"({"capture": {"previewSeconds": 4294967295, "fixedSizes": []}})",
         [](Config& c) {
             c.capture.preview_seconds = 4294967295u;
             c.capture.fixed_sizes.clear();
         }},
        {R"({"state": {"lastRegion": {"x": -5, "y": 2, "w": 30, "h": 40}, "onboarding": {"pinned": true}}})",
         [](Config& c) {
             c.state.last_region = mv_core::Rect{-5, 2, 30, 40};
             c.state.onboarding.pinned = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(read_config(c.config), defaults_with(c.change));
    }
}

// Members are visited in sorted key order and the first bad one ends the read. With both `general`
// and `capture` wrong, the error is about CaptureOptions; with `version`, `workflows`, `state` and
// `hotkeys` wrong, it is about Hotkeys; inside a section `delaySeconds` comes before
// `showPreview`.
TEST(SaveConfigArgs, WrapsTheFirstErrorInSortedKeyOrder) {
    // Nothing is converted: 6.0 is refused although it is whole, and so are `"6"` and true. Names
    // are case-sensitive and belong to their own member, so `timestamp` is good for `conflict` but
    // not for `clipboard`. Too long an array is an error, while a short one is filled up with
    // defaults.
    const struct {
        const char* config;
        const char* reason;
    } cases[] = {
        {R"({"general": {"alwaysOnTop": null}})", "invalid type: null, expected a boolean"},
        {R"({"capture": {"previewSeconds": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"capture": {"previewSeconds": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"capture": {"previewSeconds": 2.5}})",
         "invalid type: floating point `2.5`, expected u32"},
        {R"({"capture": {"previewSeconds": 6.0}})",
         "invalid type: floating point `6.0`, expected u32"},
        {R"({"capture": {"previewSeconds": true}})", "invalid type: boolean `true`, expected u32"},
        {R"({"capture": {"previewSeconds": "6"}})", "invalid type: string \"6\", expected u32"},
        {R"({"capture": {"fixedSizes": ["800x600", 3]}})",
         "invalid type: integer `3`, expected a string"},
        {R"({"privacy": {"excludedApps": true}})",
         "invalid type: boolean `true`, expected a sequence"},
        {R"({"privacy": {"excludedApps": {}}})", "invalid type: map, expected a sequence"},
        {R"({"output": {"clipboard": {"file": 1}}})", "invalid type: integer `1`, expected unit"},
        {R"({"output": {"clipboard": {}}})", "invalid value: map, expected map with a single key"},
        {R"({"output": {"clipboard": 5}})", "invalid type: integer `5`, expected string or map"},
        {R"({"output": {"clipboard": "Image"}})",
         "unknown variant `Image`, expected one of `image`, `file`, `both`, `none`"},
        {R"({"output": {"clipboard": "timestamp"}})",
         "unknown variant `timestamp`, expected one of `image`, `file`, `both`, `none`"},
        {R"({"output": {"conflict": "rename"}})",
         "unknown variant `rename`, expected `increment` or `timestamp`"},
        {R"({"history": [true, 100, 1]})", "invalid length 3, expected fewer elements in array"},
        {R"({"general": 5})", "invalid type: integer `5`, expected struct General"},
        {R"({"state": {"onboarding": 1}})",
         "invalid type: integer `1`, expected struct Onboarding"},
        {"null", "invalid type: null, expected struct Config"},
        // Several wrong members: the key that sorts first decides, whatever
        // the order in the text.
        {R"({"general": 5, "capture": 5})",
         "invalid type: integer `5`, expected struct CaptureOptions"},
        {R"({"version": -1, "workflows": 1, "state": 1, "hotkeys": 1})",
         "invalid type: integer `1`, expected struct Hotkeys"},
        {R"({"capture": {"showPreview": 1, "delaySeconds": true}})",
         "invalid type: boolean `true`, expected u32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        // Compares the full text, so both the wrapping and the wording of the reason are fixed.
        EXPECT_EQ(read_config(c.config), kWrap + c.reason);
    }
}

// A missing key has its own message, unlike `"config": null`, which is a type error. `Config` with
// a capital does not count, and an array has no keys at all.
TEST(SaveConfigArgs, MissingConfigIsNamed) {
    for (const char* args_text : {"{}", R"({"Config": {}})", "[]"}) {
        SCOPED_TRACE(args_text);
        auto args = json::parse_tree(args_text);
        ASSERT_TRUE(args);
        auto config = read_save_config_args(*args);
        ASSERT_FALSE(config);
        EXPECT_EQ(config.error(), kWrap + "command save_config missing required key config");
    }
}

TEST(ConfigPayload, WritesEveryMemberCompactlyAndReadsBack) {
    Config config = Config::defaults();
    config.hotkeys.text.reset();
    config.capture.fixed_sizes = {"640x480"};
    config.output.clipboard = ClipboardMode::Both;
    config.general.language = "a\"\\\b\t\n\f\r\x01 é";
    const std::string text = write_config_compact(config);

    EXPECT_EQ(text.find(' '), text.find(" é"));  // no white space between tokens
    // The fragments span neighbouring members, so they fix the order as well as the values, and
    // show that unset members are written as null rather than left out.
    for (
        const char* member :
        {R"("version":1,"general":{"language":"a\"\\\b\t\n\f\r\u0001 é",)",
         R"("fixedSizes":["640x480"],"openEditor")", R"("text":null,"steps")",
         R"("saveDir":null,"clipboard":"both")", R"("lastRegion":null,)",
         R"("privacy":{"autoRedactInEditor":false,"storeWindowTitles":true,"storeText":true,"excludedApps":[]},"workflows":[],"state":)"}) {
        EXPECT_NE(text.find(member), std::string::npos) << member << "\n" << text;
    }
    // A failed read would return an error string, so equality proves both that the text is
    // accepted and that nothing is lost on the way.
    EXPECT_EQ(read_config(text), text);
}

TEST(ConfigPayload, HotkeyBindingsFollowTheSection) {
    mv_core::config::Hotkeys hotkeys;
    hotkeys.text.reset();
    hotkeys.gif = "Ctrl+Foo";
    const auto bindings = hotkeys.bindings();
    // Stops here on a wrong size, because the checks below index the list directly.
    ASSERT_EQ(bindings.size(), mv_core::hotkey::kHotkeyActionCount);
    EXPECT_EQ(bindings, mv_core::hotkey::hotkey_bindings(hotkeys.texts()));
    // An unbound key and one that cannot be parsed both keep their place in the list, as Disabled
    // and Invalid. The positions therefore stay fixed: 6 for the text key, 8 for the GIF key.
    EXPECT_TRUE(
        std::holds_alternative<mv_core::hotkey::HotkeyBinding::Disabled>(bindings[6].binding));
    EXPECT_TRUE(
        std::holds_alternative<mv_core::hotkey::HotkeyBinding::Invalid>(bindings[8].binding));
    EXPECT_EQ(bindings[8].action, mv_core::hotkey::HotkeyAction::Gif);
}

}  // namespace
}  // namespace mirvane_lib::settings
