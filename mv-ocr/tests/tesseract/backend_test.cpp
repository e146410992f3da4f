/*
 * Runs the Tesseract backend through engine::recognize on PNG fixtures and compares the result
 * with stored tsv output of the tesseract command. read_tsv reduces a tsv file to word texts and
 * boxes in file order, and the tests look these up by index. The remaining tests cover small
 * images, the mapping of language tags, a missing data folder and the fallback for a tag without
 * data. The default-constructed backend must find English and Korean data for them to pass.
 */
#include "mv-ocr/src/tesseract/backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "mv-ocr/src/engine/recognize.h"
#include "mv-ocr/tests/support/fixtures.h"

namespace mv_ocr::tesseract {
namespace {

struct TsvWord {
    std::string text;
    int left, top, width, height;
};

// The word rows (level 5) of the tesseract command's tsv output.
std::vector<TsvWord> read_tsv(const std::string& name) {
    std::ifstream in(mv_ocr::testing::data_dir() / name);
    std::vector<TsvWord> words;
    std::string row;
    std::getline(in, row);  // the header
    while (std::getline(in, row)) {
        std::vector<std::string> cells;
        std::stringstream cells_in(row);
        for (std::string cell; std::getline(cells_in, cell, '\t');) cells.push_back(cell);
        // Cells 6 to 9 hold the box and cell 11 the text. getline yields no cell after a trailing
        // tab, so a row with an empty text has 11 cells, and the size check must come before
        // cells[11] is read.
        if (cells.size() < 12 || cells[0] != "5" || cells[11].empty()) continue;
        words.push_back({cells[11], std::stoi(cells[6]), std::stoi(cells[7]), std::stoi(cells[8]),
                         std::stoi(cells[9])});
    }
    return words;
}

TEST(TesseractBackend, ReadsWordBoxesLikeTheTesseractCommand) {
    const struct {
        const char* fixture;
        const char* tag;
    } cases[] = {{"ocr_english", "en-US"}, {"ocr_korean", "ko"}};
    TesseractBackend backend;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto expected = read_tsv(std::string(c.fixture) + ".tsv");
        // A file that cannot be opened gives an empty list, which stops the test here rather than
        // passing for a page without words.
        ASSERT_GT(expected.size(), 5u);
        const auto image = mv_ocr::testing::load_png(std::string(c.fixture) + ".png");
        auto output = engine::recognize(backend, image.view(), c.tag);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->language, c.tag);
        EXPECT_EQ(output->lines.size(), 2u);
        std::vector<engine::OcrWord> words;
        for (const auto& line : output->lines) {
            // The tsv rows form one flat list, so the words of all lines are joined in reading
            // order before they are compared by index.
            words.insert(words.end(), line.words.begin(), line.words.end());
        }
        // Must be an ASSERT: the loop indexes expected with the positions of words, and a shorter
        // list would be read past its end.
        ASSERT_EQ(words.size(), expected.size()) << output->text;
        for (std::size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(words[i].text, expected[i].text);
            EXPECT_LE(std::abs(words[i].x - float(expected[i].left)), 3.0f);
            EXPECT_LE(std::abs(words[i].y - float(expected[i].top)), 3.0f);
            EXPECT_LE(std::abs(words[i].w - float(expected[i].width)), 3.0f);
            EXPECT_LE(std::abs(words[i].h - float(expected[i].height)), 3.0f);
        }
    }
}

TEST(TesseractBackend, ReadsSmallTextDoubled) {
    // 500 px wide: recognised at twice the size, boxes halved again.
    TesseractBackend backend;
    const auto full = mv_ocr::testing::load_png("ocr_english.png");
    // The crop starts at (0, 0), so the first word keeps the coordinates it has in the full image
    // and its tsv row still applies.
    auto half = full.view().crop({0, 0, 500, 85});
    ASSERT_TRUE(half);
    auto output = engine::recognize(backend, half->view(), "en-US");
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(output->lines.size(), 1u);
    EXPECT_EQ(output->lines[0].text, "The quick brown fox jumps");
    const auto expected = read_tsv("ocr_english.tsv");
    const auto& first = output->lines[0].words.at(0);
    EXPECT_LE(std::abs(first.x - float(expected[0].left)), 3.0f);
    // The height shows whether the box was scaled back: a 20 px word left at double size would
    // measure 40 and miss the 3 px tolerance.
    EXPECT_LE(std::abs(first.h - float(expected[0].height)), 3.0f);
}

TEST(TesseractBackend, ListsAndMapsOnlyTheLanguagesWithData) {
    TesseractBackend backend;
    EXPECT_EQ(backend.available_languages(), (std::vector<std::string>{"en-US", "ko"}));
    // The part before the hyphen decides, in either case: "EN-gb" gives "eng". It must match
    // whole, so "english" gives an empty code, as do "ja" and the empty tag.
    const struct {
        const char* tag;
        const char* code;
    } cases[] = {{"en-US", "eng"}, {"en", "eng"}, {"EN-gb", "eng"}, {"ko", "kor"},
                 {"ko-KR", "kor"}, {"ja", ""},    {"", ""},         {"english", ""}};
    for (const auto& c : cases) EXPECT_EQ(tesseract_code(c.tag), c.code) << c.tag;
}

TEST(TesseractBackend, WithoutLanguageDataGivesTheLanguagePackText) {
    TesseractBackend backend(mv_ocr::testing::data_dir() / "no-such-folder");
    EXPECT_TRUE(backend.available_languages().empty());
    const auto image = mv_ocr::testing::load_png("ocr_english.png");
    auto output = engine::recognize(backend, image.view(), "en-US");
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), engine::kNoLanguagePackText);
}

// The output names the language that was used, not the tag asked for, so a caller can tell that
// the fallback took place.
TEST(TesseractBackend, AnUnknownTagFallsBackToTheFirstInstalledLanguage) {
    TesseractBackend backend;
    const auto image = mv_ocr::testing::load_png("ocr_english.png");
    auto output = engine::recognize(backend, image.view(), "ja");
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->language, "en-US");
    EXPECT_NE(output->text.find("quick brown fox"), std::string::npos) << output->text;
}

}  // namespace
}  // namespace mv_ocr::tesseract
