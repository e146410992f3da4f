/*
 * Exercises the Windows entry points: listing languages, recognising an image, creating an engine
 * and formatting an error code. The checks common to both engines are loose, and
 * windows_runtime_backend() decides whether the exact ones for the Tesseract fallback run too.
 */
#include "mv-ocr/src/win/ocr_engine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mv-ocr/src/engine/recognize.h"
#include "mv-ocr/tests/support/fixtures.h"

namespace mv_ocr::win {
namespace {

// Under Wine there is no Windows Runtime engine: the calls fall back to
// Tesseract and the language data copied beside the test binary.
TEST(WinOcrEngine, RecognisesWithTheEngineAtHand) {
    const auto languages = available_languages();
    EXPECT_FALSE(languages.empty());
    const auto image = mv_ocr::testing::load_png("ocr_english.png");
    auto output = recognize(image, "en-US");
    ASSERT_TRUE(output) << output.error();
    // Compares the primary language alone, so another English variant than the one asked for also
    // passes.
    EXPECT_EQ(output->language.substr(0, 2), "en");
    EXPECT_NE(output->text.find("quick brown fox"), std::string::npos) << output->text;
    if (!windows_runtime_backend()) {
        EXPECT_EQ(languages, (std::vector<std::string>{"en-US", "ko"}));
        ASSERT_EQ(output->lines.size(), 2u);
        EXPECT_EQ(output->lines[1].text, "over the lazy dog in 2026");
    }
}

// The tag names no language, so success means that another one was chosen, and the engine must
// report which.
TEST(WinOcrEngine, CreatesAnEngineForAnUnknownTagFromTheProfileLanguages) {
    auto engine = create_engine("xx-not-a-language");
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_FALSE((*engine)->language().empty());
}

TEST(WinOcrEngine, FormatsThePlatformsTextForACode) {
    const struct {
        std::uint32_t code;
        const char* suffix;
    } cases[] = {{0x80070005, " (0x80070005)"}, {0x8007000E, " (0x8007000E)"}};
    for (const auto& c : cases) {
        const std::string text = error_text(c.code);
        SCOPED_TRACE(text);
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("OCR: ", 0), 0u);
        // The 5 is the length of "OCR: ". With a 13-character suffix the text must exceed 18
        // characters, so some message stands between the two and the index below stays in range.
        ASSERT_GT(text.size(), std::strlen(c.suffix) + 5);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.suffix)), c.suffix);
        // The system's message, without its line break.
        const char before = text[text.size() - std::strlen(c.suffix) - 1];
        EXPECT_NE(before, '\n');
        EXPECT_NE(before, ' ');
    }
}

}  // namespace
}  // namespace mv_ocr::win
