#include "mv-ocr/src/recognition/recognize_image.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "mv-ocr/src/engine/recognize.h"
#include "mv-ocr/tests/support/fake_backend.h"
#include "mv-ocr/tests/support/fixtures.h"
#include "mv-ocr/tests/support/log_capture.h"

// Scripts name only the fields they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mv_ocr::recognition {
namespace {

using mv_core::image::Image;
using mv_ocr::testing::FakeBackend;
using mv_ocr::testing::FakeScript;

// The callbacks are matched by position: language, line setting, actions for QR payloads, actions
// for text. Each payload becomes one "qr" action, and the text finder answers with one "url"
// action holding the text it received, so a test can tell from the actions what was passed in. The
// lambdas capture by value because the parameters are gone once the function returns.
RecognitionContext context(bool keep_lines = true, std::string language = "en-US") {
    return {
        [language] { return language; },
        [keep_lines] { return keep_lines; },
        [](const std::vector<std::string>& payloads) {
            std::vector<ResultAction> out;
            for (const auto& p : payloads) out.push_back({"qr", p, p});
            return out;
        },
        [](std::string_view text) {
            return std::vector<ResultAction>{{"url", std::string(text), "found"}};
        },
    };
}

// The result of from_raw is dereferenced unchecked, so the byte count has to fit the size: 300 *
// 200 * 4 = 240000.
Image blank() { return *Image::from_raw(300, 200, std::vector<std::uint8_t>(300 * 200 * 4, 255)); }

// The setting is trimmed first, so " \t" counts as unset. Without a setting, an interface language
// of exactly "ko" gives Korean; "ko-KR" falls to "en-US" like the rest.
TEST(PreferredLanguage, TakesTheSettingElseKoreanOrEnglish) {
    const struct {
        const char* setting;
        const char* interface_language;
        const char* expected;
    } cases[] = {
        {"  ja ", "en", "ja"},    {"", "ko", "ko"},       {" \t", "ko", "ko"},
        {"", "en", "en-US"},      {"", "zh-CN", "en-US"}, {"", "ko-KR", "en-US"},
        {"de-DE", "ko", "de-DE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferred_language(c.setting, c.interface_language), c.expected)
            << "'" << c.setting << "' " << c.interface_language;
    }
}

TEST(RecognizeImage, JoinsTrimmedNonBlankLinesAsTheSettingSays) {
    const struct {
        bool keep_lines;
        const char* text;
    } cases[] = {{true, "word\nsecond"}, {false, "word second"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep_lines);
        FakeBackend backend(FakeScript{.lines = {{"word", {}}, {"   ", {}}, {" second ", {}}}});
        auto result = recognize_image(context(c.keep_lines), backend, blank());
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->text, c.text);
        ASSERT_EQ(result->lines.size(), 3u);
        // The lines keep their raw text, blanks included; trimming and dropping affect just the
        // joined text.
        EXPECT_EQ(result->lines[1].text, "   ");
        EXPECT_EQ(result->language, "en-US");
        EXPECT_FALSE(result->cached);
        // The action repeats the text it was made from, which shows that the finder gets the
        // joined text after the line setting was applied.
        EXPECT_EQ(result->actions, (std::vector<ResultAction>{{"url", c.text, "found"}}));
    }
}

TEST(RecognizeImage, PutsQrActionsFirstAndPayloadsInPlaceOfMissingText) {
    const Image codes = mv_ocr::testing::load_png("qr_two.png");
    const struct {
        const char* name;
        std::vector<engine::OcrLine> lines;
        bool recognizer;
        const char* text;  // with the payloads as "$"
        const char* language;
        bool text_action;
    } cases[] = {
        {"text and codes", {{"see the link", {}}}, true, "see the link", "en-US", true},
        {"codes only", {{"  ", {}}}, true, "$", "en-US", false},
        {"codes, no recognizer", {}, false, "$", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScript script{.lines = c.lines};
        // Both ways to an engine must be closed: an empty installed list stops creation by tag,
        // and profile_engine stops the fallback to the user's profile.
        if (!c.recognizer) {
            script.installed = {};
            script.profile_engine = false;
        }
        FakeBackend backend(script);
        auto result = recognize_image(context(), backend, codes);
        ASSERT_TRUE(result) << result.error();
        // The first two actions are indexed below, so the test has to stop here if there are
        // fewer.
        ASSERT_EQ(result->actions.size() >= 2, true);
        // The detector's order is its own; the actions follow it.
        const std::string payloads = result->actions[0].text + "\n" + result->actions[1].text;
        EXPECT_EQ(result->text, std::string(c.text) == "$" ? payloads : c.text);
        // An engine that ran and found blank lines still reports its language; with no engine the
        // language stays empty.
        EXPECT_EQ(result->language, c.language);
        if (!c.recognizer) {
            EXPECT_EQ(result->ms, 0.0f);
            EXPECT_TRUE(result->lines.empty());
        }
        EXPECT_EQ(result->actions[0].kind, "qr");
        EXPECT_EQ(result->actions[1].kind, "qr");
        // The text finder would answer any text with an action, so a count of 2 shows that
        // payloads standing in for the text are not searched again.
        EXPECT_EQ(result->actions.size(), c.text_action ? 3u : 2u);
    }
}

TEST(RecognizeImage, FailsWithALocaleKeyAndLogsTheEnginesText) {
    // The image is blank in each case, so there are no payloads to fall back on and the missing
    // engine becomes an error. The key goes to the caller, while the engine's own words go to the
    // log.
    const struct {
        const char* name;
        bool recognizer;
        std::optional<std::string> failure;
        const char* key;
        std::string logged;
    } cases[] = {
        {"no recognizer", false, std::nullopt, "ocr.noLanguage",
         std::string(engine::kNoLanguagePackText)},
        {"engine failure", true, "OCR: broken (0x80004005)", "ocr.failed",
         "OCR: broken (0x80004005)"},
        // Only the exact words count.
        {"other case", true, "OCR: Language Pack gone (0x1)", "ocr.failed",
         "OCR: Language Pack gone (0x1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before the call whose warnings it collects.
        mv_ocr::testing::LogCapture log;
        FakeScript script{.failure = c.failure};
        if (!c.recognizer) {
            script.installed = {};
            script.profile_engine = false;
        }
        FakeBackend backend(script);
        auto result = recognize_image(context(), backend, blank());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.key);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            if (line.level == mv_core::log::Level::Warn) {
                EXPECT_EQ(line.target, "mirvane_lib::ocr");
                warnings.push_back(line.message);
            }
        }
        // Comparing the whole list demands exactly one warning per failure; lines of other levels
        // are passed over.
        EXPECT_EQ(warnings, std::vector<std::string>{c.logged});
    }
}

TEST(RecognizeImage, RunsOneRecognitionAtATime) {
    // The fake fails the test when it is entered while busy.
    FakeBackend backend(FakeScript{.lines = {{"a", {}}}, .busy = std::chrono::milliseconds(40)});
    const Image image = blank();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread builds its own context and shares just the backend and the image, so the
        // serialization cannot depend on a common context. The 40 ms spent in the fake make an
        // overlap very likely to show if the calls are not held apart.
        threads.emplace_back([&] { EXPECT_TRUE(recognize_image(context(), backend, image)); });
    }
    for (auto& thread : threads) thread.join();
    // Four sizes mean that each call reached the engine and none was dropped while another was
    // running.
    EXPECT_EQ(backend.sizes().size(), 4u);
}

TEST(OcrResultJson, WritesTheKeysInOrderWithShortestFloats) {
    EXPECT_EQ(to_json(OcrResult{}),
              R"({"text":"","lines":[],"language":"","ms":0.0,"actions":[],"cached":false})");

    OcrResult result;
    result.text = "a \"q\"\n\\";
    // The numbers are x, y, w and h. 0.1f has to print as 0.1 rather than with its full binary
    // expansion, 12 keeps its ".0", and NaN, which JSON cannot express, becomes null.
    result.lines = {{"l", {{"w", 12.0f, 0.1f, 1e-7f, std::numeric_limits<float>::quiet_NaN()}}}};
    result.language = "ko";
    result.ms = 183.6f;
    result.actions = {{"url", "x.com", "https://x.com"}};
    result.cached = true;
    EXPECT_EQ(to_json(result),
              R"({"text":"a \"q\"\n\\","lines":[{"text":"l","words":[{"text":"w","x":12.0,)"
              R"("y":0.1,"w":1e-07,"h":null}]}],"language":"ko","ms":183.6,"actions":[{"kind":)"
              R"("url","text":"x.com","value":"https://x.com"}],"cached":true})");
}

}  // namespace
}  // namespace mv_ocr::recognition
