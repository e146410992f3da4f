/*
 * Checks recognition from the caller's image to the finished output, with a scripted backend in
 * place of the system's engine. The script sets the largest side, the languages and the lines or
 * failure to report; the backend records the bitmap sizes and the number of engines made. The
 * tests follow a call in that order: the bitmap is sized, an engine is created, and the word boxes
 * are scaled back to the caller's pixels. The remaining tests cover the joined text, the log line,
 * the choice of language and the error texts.
 */
#include "mv-ocr/src/engine/recognize.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "mv-ocr/tests/support/fake_backend.h"
#include "mv-ocr/tests/support/log_capture.h"

// Scripts name only the fields they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mv_ocr::engine {
namespace {

using mv_core::image::Image;
using mv_ocr::testing::FakeBackend;
using mv_ocr::testing::FakeScript;

// An image with all bytes at 255. The width is widened to size_t before multiplying, so the byte
// count is not worked out in 32 bits. The result of from_raw is dereferenced unchecked, which
// relies on the buffer having exactly w * h * 4 bytes.
Image blank(std::uint32_t w, std::uint32_t h) {
    return *Image::from_raw(w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255));
}

OcrLine line(std::string text, std::vector<OcrWord> words = {}) {
    return {std::move(text), std::move(words)};
}

TEST(Recognize, SizesTheBitmapByTheScalingRule) {
    const struct {
        std::uint32_t w, h, max;
        // The size the engine should be given. Doubling needs a longer side below 900 and a double
        // that fits: 899 becomes 1798, which a maximum of 1797 rules out, so that image keeps its
        // size. Only a side above the maximum makes the image shrink.
        std::uint32_t bitmap_w, bitmap_h;
    } cases[] = {
        {400, 300, 10000, 800, 600},  // small: doubled
        {899, 10, 10000, 1798, 20},   // just below 900: doubled
        {10, 899, 10000, 20, 1798},
        {900, 10, 10000, 900, 10},  // 900 on the longer side: kept
        {10, 900, 10000, 10, 900},
        {899, 10, 1797, 899, 10},      // the double would not fit
        {600, 400, 1000, 600, 400},    // 1200 > 1000: kept
        {500, 500, 1000, 1000, 1000},  // the double fits exactly
        {2000, 500, 1000, 1000, 250},  // fitted to the maximum
        {500, 2000, 1000, 250, 1000},
        {3, 3, 0, 3, 3},  // a maximum of 0 counts as 1: fitted to 1 x 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " max " << c.max);
        FakeBackend backend(FakeScript{.max_dimension = c.max});
        const Image image = blank(c.w, c.h);
        auto output = recognize(backend, image.view(), "en-US");
        ASSERT_TRUE(output) << output.error();
        // The zero maximum is checked against a fixed 1 x 1, and the loop then moves on to the
        // next case.
        if (c.max == 0) {
            EXPECT_EQ(backend.sizes(),
                      (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));
            continue;
        }
        // One recorded size means one recognition; the check also guards the access to the first
        // element.
        ASSERT_EQ(backend.sizes().size(), 1u);
        EXPECT_EQ(backend.sizes()[0], std::make_pair(c.bitmap_w, c.bitmap_h));
    }
}

TEST(Recognize, MapsWordBoxesBackToTheCallersPixels) {
    const struct {
        std::uint32_t w, h, max;
        // The box in the bitmap's pixels, as the engine gives it; expected holds the same box in
        // the caller's pixels. The 400 x 300 image was doubled, so x goes from 100 to 50. The 2000
        // x 500 one was halved, so 100 becomes 200. The 1000 x 900 one kept its size, and its
        // fractions survive unrounded.
        OcrWord reported;
        OcrWord expected;
    } cases[] = {
        {400, 300, 10000, {"a", 100, 40, 60, 20}, {"a", 50, 20, 30, 10}},
        {2000, 500, 1000, {"b", 100, 40, 60, 20}, {"b", 200, 80, 120, 40}},
        {1000, 900, 10000, {"c", 1.5f, 2.25f, 3, 4}, {"c", 1.5f, 2.25f, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported.text);
        FakeBackend backend(FakeScript{.max_dimension = c.max, .lines = {line("x", {c.reported})}});
        const Image image = blank(c.w, c.h);
        auto output = recognize(backend, image.view(), "en-US");
        ASSERT_TRUE(output) << output.error();
        ASSERT_EQ(output->lines.size(), 1u);
        ASSERT_EQ(output->lines[0].words.size(), 1u);
        const OcrWord& word = output->lines[0].words[0];
        EXPECT_EQ(word.text, c.expected.text);
        EXPECT_FLOAT_EQ(word.x, c.expected.x);
        EXPECT_FLOAT_EQ(word.y, c.expected.y);
        EXPECT_FLOAT_EQ(word.w, c.expected.w);
        EXPECT_FLOAT_EQ(word.h, c.expected.h);
    }
}

TEST(Recognize, DoublesEachPixelIntoATwoByTwoBlock) {
    // Two pixels side by side, then a second row.
    const Image image =
        *Image::from_raw(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Image doubled = double_image(image.view());
    ASSERT_EQ(doubled.width(), 4u);
    ASSERT_EQ(doubled.height(), 4u);
    // Gives the source column or row for each of the four output columns or rows.
    const int source_of[4] = {0, 0, 1, 1};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // For example, x = 2 and y = 1 give 0 * 2 + 1 = 1, the second pixel, whose bytes are 5
            // to 8.
            const int source = source_of[y] * 2 + source_of[x];
            for (int b = 0; b < 4; ++b) {
                EXPECT_EQ(doubled.pixels()[(y * 4 + x) * 4 + b], source * 4 + b + 1)
                    << x << "," << y;
            }
        }
    }
}

// Covers both sides at zero as well as each side alone. The scripted line would appear in the text
// if an engine ran, and the language stays empty because no engine was there to name it.
TEST(Recognize, AnEmptyImageMakesNoEngine) {
    const struct { std::uint32_t w, h; } cases[] = {{0, 0}, {0, 7}, {7, 0}};
    const std::vector<std::uint8_t> pixels(7 * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        FakeBackend backend(FakeScript{.lines = {line("never")}});
        const mv_core::image::ImageView view(std::span<const std::uint8_t>(pixels).first(0), 0, c.w,
                                             c.h);
        auto output = recognize(backend, view, "en-US");
        ASSERT_TRUE(output);
        EXPECT_EQ(output->text, "");
        EXPECT_TRUE(output->lines.empty());
        EXPECT_EQ(output->language, "");
        EXPECT_EQ(output->ms, 0.0f);
        EXPECT_FALSE(output->text_angle);
        EXPECT_EQ(backend.engines_made(), 0);
    }
}

TEST(Recognize, AThinImageFittedToTheMaximumKeepsAtLeastOnePixel) {
    // 4 px scaled by 1/10 rounds to 0: the engine must never see a zero side.
    FakeBackend backend(FakeScript{.max_dimension = 10000});
    const Image image = blank(100000, 4);
    auto output = recognize(backend, image.view(), "en-US");
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(backend.sizes().size(), 1u);
    EXPECT_EQ(backend.sizes()[0], std::make_pair(10000u, 1u));
}

// The word's text belongs to the line (and to the sensitive-text rules);
// only its box is left out where one is needed.
TEST(Recognize, KeepsWordsWhoseBoxIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // One bad number is enough to make a box unusable: the first word has only a bad x, the third
    // only an infinite width. Scaling does not repair them, since NaN and infinity stay so when
    // halved.
    FakeBackend backend(FakeScript{.lines = {line("a b c d", {{"a", nan, 0, 1, 1},
                                                              {"b", 1, 1, 1, 1},
                                                              {"c", 0, 0, infinity, 1},
                                                              {"d", 0, nan, 1, nan}})}});
    const Image image = blank(400, 100);  // doubled for the engine
    auto output = recognize(backend, image.view(), "en-US");
    ASSERT_TRUE(output);
    ASSERT_EQ(output->lines.size(), 1u);
    const std::vector<OcrWord>& words = output->lines[0].words;
    ASSERT_EQ(words.size(), 4u);
    // Words keep the engine's order, so position i also stands for the letter 'a' + i below.
    const bool placed[] = {false, true, false, false};
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].text);
        EXPECT_EQ(words[i].text, std::string(1, char('a' + i)));
        EXPECT_EQ(has_finite_box(words[i]), placed[i]);
    }
    // The one finite box is still scaled: the image was doubled, so 1 becomes 0.5.
    EXPECT_FLOAT_EQ(words[1].x, 0.5f);
    EXPECT_FLOAT_EQ(words[1].h, 0.5f);
    EXPECT_EQ(output->lines[0].text, "a b c d");
}

TEST(Recognize, JoinsTheLineTextsUnchanged) {
    FakeBackend backend(FakeScript{.lines = {line("one"), line(""), line(" two ")}});
    const Image image = blank(1000, 100);
    auto output = recognize(backend, image.view(), "en-US");
    ASSERT_TRUE(output);
    // Lines are joined with a single line break and are neither trimmed nor skipped, so the empty
    // middle line leaves two breaks in a row.
    EXPECT_EQ(output->text, "one\n\n two ");
    EXPECT_EQ(output->lines.size(), 3u);
    EXPECT_EQ(output->language, "en-US");
    // The time taken varies from run to run, so only its sign can be checked.
    EXPECT_GE(output->ms, 0.0f);
}

// The engine's error text must arrive as it was, without a second prefix or code.
TEST(Recognize, PassesTheEnginesFailureOn) {
    FakeBackend backend(FakeScript{.failure = "OCR: broken (0x80004005)"});
    const Image image = blank(10, 10);
    auto output = recognize(backend, image.view(), "en-US");
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "OCR: broken (0x80004005)");
}

TEST(Recognize, LogsTheCallersSizeLinesLanguageAndWholeMilliseconds) {
    mv_ocr::testing::LogCapture log;
    FakeBackend backend(FakeScript{.lines = {line("a"), line("b")}});
    const Image image = blank(400, 300);
    ASSERT_TRUE(recognize(backend, image.view(), "en-US"));
    const auto lines = log.lines();
    // One call writes exactly one log line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, mv_core::log::Level::Info);
    EXPECT_EQ(lines[0].target, "mv_ocr::win");
    // The size is the caller's 400 x 300, although the bitmap is doubled. The three escaped bytes
    // are the UTF-8 form of the arrow, and the digits must be followed directly by " ms", so a
    // fraction would fail.
    EXPECT_TRUE(std::regex_match(
        lines[0].message, std::regex("ocr: 400x300 \xE2\x86\x92 2 lines, lang=en-US, [0-9]+ ms")))
        << lines[0].message;
}

// A usable tag wins even without a profile engine, as the ko case without one shows. A missing,
// empty, malformed or uninstalled tag falls back to the profile engine, here en-US, and only when
// that is absent too does creation fail.
TEST(CreateEngine, FallsBackToTheProfileLanguagesThenFails) {
    const struct {
        const char* name;
        std::optional<std::string> language;
        bool profile_engine;
        const char* expected;  // the engine's tag, or the error text
        bool ok;
    } cases[] = {
        {"installed tag", "ko", true, "ko", true},
        {"no tag", std::nullopt, true, "en-US", true},
        {"empty tag", "", true, "en-US", true},
        {"malformed tag", "--", true, "en-US", true},
        {"not installed", "ja", true, "en-US", true},
        {"installed, no profile engine", "ko", false, "ko", true},
        {"nothing at all", "ja", false, kNoLanguagePackText.data(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend(
            FakeScript{.installed = {"en-US", "ko"}, .profile_engine = c.profile_engine});
        auto engine = create_engine(backend, c.language);
        ASSERT_EQ(bool(engine), c.ok);
        if (c.ok) {
            EXPECT_EQ((*engine)->language(), c.expected);
        } else {
            EXPECT_EQ(engine.error(), c.expected);
            // Whatever its exact wording, the text has to name the language pack.
            EXPECT_NE(engine.error().find("language pack"), std::string::npos);
        }
    }
}

TEST(Recognize, WithoutAnyRecognizerFailsWithTheLanguagePackText) {
    FakeBackend backend(FakeScript{.installed = {}, .profile_engine = false});
    // The image must not be empty, because an empty one succeeds before an engine is asked for.
    const Image image = blank(10, 10);
    auto output = recognize(backend, image.view(), "en-US");
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), kNoLanguagePackText);
}

// The code is padded with zeros to eight upper-case digits, so 0xAB becomes 0x000000AB. An empty
// message leaves its two surrounding spaces in place.
TEST(ErrorText, ShowsTheMessageAndEightHexDigits) {
    const struct {
        const char* message;
        std::uint32_t code;
        const char* expected;
    } cases[] = {
        {"Access is denied.", 0x80070005, "OCR: Access is denied. (0x80070005)"},
        {"", 0, "OCR:  (0x00000000)"},
        {"x", 0xAB, "OCR: x (0x000000AB)"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(c.message, c.code), c.expected);
}

}  // namespace
}  // namespace mv_ocr::engine
