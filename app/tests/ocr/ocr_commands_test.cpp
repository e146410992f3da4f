/*
 * Drives the OCR commands by name with JSON arguments and compares their answers as text, errors
 * included. Each run registers the commands anew on the fixture's state, so the record caches, the
 * library and the settings carry over from one run to the next within a test. The fake engine
 * stands in for recognition and a recording function for the shell, which lets the tests check
 * both what was answered and what was, or was not, set off.
 */
#include "app/src/ocr/ocr_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/tests/ocr/command_text.h"
#include "app/tests/ocr/text_fixture.h"
#include "mv-core/src/locale/locale.h"

namespace mirvane_lib::ocr {
namespace {

using mv_core::json::Tree;

// Sends commands through a fresh set of services and keeps what the shell was asked to open. Tests
// read opened_ after a run and set shell_fails_ before one.
class OcrCommands : public testing::TextFixture {
protected:
    // The answer as one comparable text: the JSON value, or "error: " and
    // the text.
    std::string run(std::string name, std::string_view args = "{}") {
        commands::Services services;
        // Takes the place of the system's shell call, so nothing is really opened.
        services.shell_execute = [this](std::string_view verb,
                                        std::string_view target) -> mv_core::Status<> {
            // Noted before the failure is decided, so a refused opening leaves its entry too.
            opened_.push_back(std::string(verb) + " " + std::string(target));
            if (shell_fails_) return mv_core::Error::other("ShellExecute failed (1155)");
            return {};
        };
        add_ocr_commands(services, state_);
        return testing::command_text(std::move(services), std::move(name), args);
    }

    // For answers that should be JSON. An error text fails the test here and gives a default Tree,
    // because parsing it as JSON could not work.
    Tree run_json(std::string name, std::string_view args) {
        const std::string text = run(std::move(name), args);
        EXPECT_NE(text.substr(0, 6), "error:") << text;
        return text.substr(0, 6) == "error:" ? Tree() : Tree::parse(text);
    }

    std::vector<std::string> opened_;
    bool shell_fails_ = false;
};

TEST_F(OcrCommands, LanguagesNameTheInstalledTagsAndThePreferredOne) {
    struct Case {
        std::vector<std::string> installed;
        const char* setting;
        const char* interface_language;
        const char* answer;
    };
    // A language in the settings wins, trimmed, even when it is not installed: " de-DE " gives
    // de-DE beside en-US alone. With an empty setting the interface language decides, so ko gives
    // ko and en gives en-US.
    const Case cases[] = {
        {{}, "", "en", R"({"available":[],"preferred":"en-US"})"},
        {{"en-US", "ko"}, "", "ko", R"({"available":["en-US","ko"],"preferred":"ko"})"},
        {{"en-US"}, " de-DE ", "ko", R"({"available":["en-US"],"preferred":"de-DE"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fake_.script().installed = c.installed;
        {
            // The lock guards the shared settings and is given back at the end of the block,
            // before the command runs and needs them.
            std::unique_lock lock(state_.config_lock);
            state_.config.capture.ocr_language = c.setting;
        }
        {
            // The locale has a lock of its own, held just for this change.
            std::unique_lock lock(state_.locale_lock);
            state_.locale = mv_core::locale::Locale::load(c.interface_language);
        }
        EXPECT_EQ(run("ocr_languages"), c.answer);
    }
}

TEST_F(OcrCommands, CaptureAnswersTheRecognisedTextThenTheCachedCopy) {
    const std::int64_t row = add_item();
    const auto record = add_capture(row);
    const std::string args = "{\"id\":" + std::to_string(record->id) + "}";
    const std::string first = run("ocr_capture", args);
    // The answer is checked in pieces because the time in ms differs from run to run. 55 is the
    // length of the expected start, which also fixes the order of the members.
    EXPECT_EQ(first.substr(0, 55), R"({"text":"Hello world","lines":[{"text":"Hello world","w)");
    // Boxes come back in the capture's pixels (the fake saw them doubled).
    EXPECT_NE(first.find(R"("words":[{"text":"Hello world","x":4.0,"y":2.0,"w":20.0,"h":6.0}])"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find(R"("language":"en-US","ms":)"), std::string::npos) << first;
    // The piece after the time. No actions are found in this text, and the first answer is not a
    // cached one.
    const std::string end = R"(,"actions":[],"cached":false})";
    EXPECT_EQ(first.substr(first.size() - end.size()), end);

    // The same id again: the answer comes from the record's cache, so the engine's count stays at
    // one.
    const Tree second = run_json("ocr_capture", args);
    EXPECT_EQ(second["text"], "Hello world");
    EXPECT_EQ(second["cached"], true);
    EXPECT_EQ(recognitions(), 1u);
    EXPECT_EQ(stored_text(row), "Hello world");
}

// The fake reports boxes in the doubled bitmap and the command answers them halved, so each
// expected number is half of the seen one. The digits must be the fewest that still give the same
// float.
TEST_F(OcrCommands, CaptureAnswersBoxesInTheFloatsShortestDigits) {
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        mv_ocr::engine::OcrWord seen;  // by the fake, in the doubled bitmap
        const char* answer;
    };
    // In the first case 24 becomes 12.0 and 0.2 becomes 0.1, without the stray digits a widening
    // to double would show. In the last, JSON has no infinity, so it turns into null, while a
    // negative zero keeps its sign.
    const Case cases[] = {
        {{"a", 24, 0.2f, 2e-7f, 7}, R"({"text":"a","x":12.0,"y":0.1,"w":1e-07,"h":3.5})"},
        // Halfway between two 8-digit forms: the upper one.
        {{"b", 2.0078125f, 2.0390625f, 0, 1},
         R"({"text":"b","x":1.0039063,"y":1.0195313,)"
         R"("w":0.0,"h":0.5})"},
        {{"c", infinity, -infinity, -0.0f, 1e30f},
         R"({"text":"c","x":null,"y":null,"w":-0.0,"h":5e+29})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // One line holding the one word, so the words list in the answer has a single entry to
        // compare.
        fake_.script().lines = {{c.seen.text, {c.seen}}};
        const auto record = add_capture();
        const std::string text = run("ocr_capture", "{\"id\":" + std::to_string(record->id) + "}");
        EXPECT_NE(text.find(std::string(R"("words":[)") + c.answer + "]"), std::string::npos)
            << text;
    }
}

TEST_F(OcrCommands, CaptureIdsThatAreGoneOrMalformed) {
    const auto oldest = add_capture();
    // Eight further captures push the first one out, so its id was once valid but is now unknown.
    for (int i = 0; i < 8; ++i) add_capture();
    struct Case {
        std::string args;
        const char* answer;  // its start
    };
    // Capture ids are unsigned 64-bit numbers. 18446744073709551615 is the largest and merely
    // unknown, while one more does not fit and is an argument error, as are a negative number, a
    // fraction and a string.
    const Case cases[] = {
        {"{\"id\":" + std::to_string(oldest->id) + "}", "error: error.unknown"},
        {R"({"id":0})", "error: error.unknown"},
        {R"({"id":18446744073709551615})", "error: error.unknown"},
        {R"({"id":-1})", "error: invalid args `id` for command `ocr_capture`: "},
        {R"({"id":1.5})", "error: invalid args `id` for command `ocr_capture`: "},
        {R"({"id":"2"})", "error: invalid args `id` for command `ocr_capture`: invalid type"},
        {R"({"id":18446744073709551616})", "error: invalid args `id` for command `ocr_capture`: "},
        {"{}",
         "error: invalid args `id` for command `ocr_capture`: command ocr_capture missing "
         "required key id"},
        {"null", "error: invalid args `id` for command `ocr_capture`: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string text = run("ocr_capture", c.args);
        // Just the start is compared, so the wording that follows it is left open.
        EXPECT_EQ(text.substr(0, std::string_view(c.answer).size()), c.answer) << text;
    }
    // None of these calls may get as far as the engine.
    EXPECT_EQ(recognitions(), 0u);
}

// A missing, null or false force answers the stored text with no recognition. True recognises the
// image and answers its text instead.
TEST_F(OcrCommands, HistoryReadsForceAsFalseUnlessItIsTrue) {
    const std::int64_t id = add_item();
    set_stored_text(id, "Mail ana@example.com");
    const std::string with_id = "\"id\":" + std::to_string(id);
    // The empty string leaves the key out altogether, which must mean the same as null and false.
    for (const char* force : {"", ",\"force\":null", ",\"force\":false"}) {
        SCOPED_TRACE(force);
        const Tree answer = run_json("ocr_history", "{" + with_id + force + "}");
        EXPECT_EQ(answer["text"], "Mail ana@example.com");
        EXPECT_EQ(answer["cached"], true);
        EXPECT_EQ(answer["lines"], Tree::array());
        EXPECT_EQ(answer["language"], "");
        EXPECT_EQ(answer["ms"], 0.0);
        ASSERT_EQ(answer["actions"].size(), 1u);
        EXPECT_EQ(answer["actions"][0]["kind"], "email");
    }
    EXPECT_EQ(recognitions(), 0u);

    // The row's image gives another text than the stored one, so the answer shows which of the two
    // was used.
    const Tree forced = run_json("ocr_history", "{" + with_id + ",\"force\":true}");
    EXPECT_EQ(forced["text"], "Hello world");
    EXPECT_EQ(forced["cached"], false);
    EXPECT_EQ(recognitions(), 1u);
}

TEST_F(OcrCommands, HistoryArgumentErrorsRunNothing) {
    const std::int64_t id = add_item();
    const std::string with_id = "\"id\":" + std::to_string(id);
    struct Case {
        std::string args;
        const char* answer;  // its start
    };
    // History ids are signed, unlike capture ids: -1 is a proper argument that finds no row, while
    // 9223372036854775808 is one above the largest signed 64-bit number and is refused as an
    // argument. force must be a boolean, so neither 1 nor "yes" counts as true.
    const Case cases[] = {
        {"{" + with_id + R"(,"force":"yes"})",
         "error: invalid args `force` for command `ocr_history`: invalid type"},
        {"{" + with_id + R"(,"force":1})",
         "error: invalid args `force` for command `ocr_history`: invalid type"},
        {R"({"force":true})",
         "error: invalid args `id` for command `ocr_history`: command ocr_history missing "
         "required key id"},
        {R"({"id":9223372036854775808,"force":true})",
         "error: invalid args `id` for command `ocr_history`: "},
        {R"({"id":"1"})", "error: invalid args `id` for command `ocr_history`: invalid type"},
        {R"({"id":-1})", "error: error.history"},
        {R"({"id":-1,"force":true})", "error: error.unknown"},
        {R"({"id":4242})", "error: error.history"},
        {R"({"id":4242,"force":true})", "error: error.unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string text = run("ocr_history", c.args);
        EXPECT_EQ(text.substr(0, std::string_view(c.answer).size()), c.answer) << text;
    }
    EXPECT_EQ(recognitions(), 0u);
}

// The command does not take the caller's word for kind and value. It tests them again, and what
// fails the test must not reach the shell.
TEST_F(OcrCommands, OpenTextActionOpensOnlyWhatItTestedAgain) {
    struct Case {
        const char* args;
        const char* answer;
        const char* opened;  // null: nothing
    };
    // An address is trimmed but keeps its letter case, and mail and phone values get their mailto:
    // or tel: prefix. The kind must match exactly, so URL in capitals is refused, and so is qr
    // even with a good web address. A file: address is no url to open.
    const Case cases[] = {
        {R"({"kind":"url","value":"  HTTPS://Example.com/a "})", "null",
         "open HTTPS://Example.com/a"},
        {R"({"kind":"email","value":"Ana@Example.COM"})", "null", "open mailto:Ana@Example.COM"},
        {R"({"kind":"phone","value":"+821012345678"})", "null", "open tel:+821012345678"},
        {R"({"kind":"url","value":"file:///c:/windows"})", "error: not allowed", nullptr},
        {R"({"kind":"URL","value":"https://example.com"})", "error: not allowed", nullptr},
        {R"({"kind":"qr","value":"https://example.com"})", "error: not allowed", nullptr},
        {R"({"value":"https://example.com"})",
         "error: invalid args `kind` for command `open_text_action`: command open_text_action "
         "missing required key kind",
         nullptr},
        {R"({"kind":"url","value":7})",
         "error: invalid args `value` for command `open_text_action`: invalid type", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The record is shared by all cases, so the openings of the last one must go first.
        opened_.clear();
        const std::string text = run("open_text_action", c.args);
        EXPECT_EQ(text.substr(0, std::string_view(c.answer).size()), c.answer) << text;
        if (c.opened) {
            // Comparing the whole list also shows that there was exactly one opening.
            EXPECT_EQ(opened_, std::vector<std::string>{c.opened});
        } else {
            EXPECT_TRUE(opened_.empty());
        }
    }
    // Set after the table, whose cases need a working shell. The shell's own error text must then
    // reach the caller.
    shell_fails_ = true;
    EXPECT_EQ(run("open_text_action", R"({"kind":"phone","value":"12345678"})"),
              "error: ShellExecute failed (1155)");
}

}  // namespace
}  // namespace mirvane_lib::ocr
