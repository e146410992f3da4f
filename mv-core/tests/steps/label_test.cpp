#include "mv-core/src/steps/label.h"

#include <gtest/gtest.h>

#include <limits>

namespace mv_core::steps {
namespace {

using Label = std::optional<std::string>;

TEST(LabelAtPoint, ReachesFurtherForTallerText) {
    // Save and As, 6 px apart, 14 px high.
    const std::vector<LabelLine> lines = {{{"Save", 100, 50, 40, 14}, {"As", 146, 50, 20, 14}}};
    const struct {
        float x, y;
        Label label;
    } cases[] = {
        {120, 74, "Save As"},     // 10 px below Save: its reach is 22.4 px
        {120, 86, "Save As"},     // 22 px below
        {120, 87, std::nullopt},  // 23 px below
        {84, 34, std::nullopt},   // 22.6 px away on the diagonal
        {150, 57, "Save As"},     // inside As
        {80, 57, "Save As"},      // 20 px to the left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(label_at_point(lines, c.x, c.y), c.label);
    }
    // Small text still reaches 18 px: 10 px high gives max(16, 18).
    const std::vector<LabelLine> small = {{{"Go", 0, 0, 20, 10}}};
    EXPECT_EQ(label_at_point(small, 10, 28), "Go");
    EXPECT_EQ(label_at_point(small, 10, 40), std::nullopt);
    EXPECT_EQ(label_at_point(small, 50, 5), std::nullopt);  // 30 px away
    EXPECT_EQ(label_at_point({}, 0, 0), std::nullopt);
}

// An engine may give a word no usable box: it can never be the one clicked.
TEST(LabelAtPoint, AWordWithoutAFiniteBoxIsNeverNear) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<LabelLine> lines = {{{"Ghost", nan, 0, 40, 14}, {"Tall", 0, 0, 40, infinity}},
                                          {{"Open", 500, 500, 40, 14}}};
    EXPECT_EQ(label_at_point(lines, 10, 5), std::nullopt);
    EXPECT_EQ(label_at_point(lines, 10, 400), std::nullopt);
    EXPECT_EQ(label_at_point(lines, 510, 505), "Open");
}

TEST(LabelAtPoint, TheNearestWordAnchorsAndTiesGoToReadingOrder) {
    const std::vector<LabelLine> lines = {
        {{"First", 0, 0, 40, 10}},
        {{"Second", 0, 30, 40, 20}, {"Third", 100, 30, 40, 20}},
    };
    EXPECT_EQ(label_at_point(lines, 20, 20), "First");   // 10 px from both lines
    EXPECT_EQ(label_at_point(lines, 20, 21), "Second");  // nearer the second
    EXPECT_EQ(label_at_point(lines, 70, 35), "Second");  // 30 px from both words of the line
}

TEST(LabelAtPoint, GrowsAlongTheLineOverSmallGapsOnly) {
    // Gap limit 0.9 × 10 = 9 px.
    const std::vector<LabelLine> lines = {
        {{"far", 0, 0, 20, 10},
         {"New", 29, 0, 20, 10},
         {"File", 57, 0, 20, 10},
         {"Ctrl+N", 85, 0, 30, 10},
         {"over", 110, 0, 20, 10}},
        {{"below", 57, 12, 20, 10}},
    };
    // far–New: 9 (not below the limit); New–File: 8; File–Ctrl+N: 8; overlapping words join.
    EXPECT_EQ(label_at_point(lines, 60, 5), "New File Ctrl+N over");
    const std::vector<LabelLine> tiny = {
        {{"a", 0, 0, 5, 0.5F}, {"b", 5.8F, 0, 5, 0.5F}, {"c", 11.6F, 0, 5, 0.5F}}};
    EXPECT_EQ(label_at_point(tiny, 2, 0), "a b c");  // the limit is at least 0.9 px
}

TEST(LabelAtPoint, CutsMarksAtTheEndsAndLongPhrases) {
    const auto label_of = [](const std::vector<std::string>& words) {
        LabelLine line;
        float x = 0;
        for (const std::string& w : words) {
            line.push_back({w, x, 0, 10, 10});
            x += 12;
        }
        return label_at_point(std::vector<LabelLine>{line}, 1, 1);
    };
    const std::string forty(40, 'x');
    const std::string thirty_nine_e = [] {
        std::string s;
        for (int i = 0; i < 39; ++i) s += "\u00e9";
        return s;
    }();
    const struct {
        std::vector<std::string> words;
        Label label;
    } cases[] = {
        {{"(Open", "file\u2026)"}, "Open file"},
        {{"\"Save:\""}, "Save"},
        {{"[", "OK", "]"}, "OK"},
        {{"--"}, std::nullopt},
        {{"\u00ab", "\u00bb"}, std::nullopt},
        {{"v1.2/", "a:b"}, "v1.2/ a:b"},
        {{".hidden."}, ".hidden."},
        {{"\u0417\u0430\u043a\u0440\u044b\u0442\u044c!"},
         "\u0417\u0430\u043a\u0440\u044b\u0442\u044c"},
        {{"\u4fdd\u5b58\u3002"}, "\u4fdd\u5b58"},
        {{"\u00b2x\u00bd"}, "\u00b2x\u00bd"},  // numeric characters are kept at the ends
        {{forty}, forty},
        {{forty + "y"}, std::string(39, 'x') + "\u2026"},
        {{thirty_nine_e + "\u00e9\u00e9"}, thirty_nine_e + "\u2026"},
        {{"\xff"
          "abc\xfe"},
         "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        EXPECT_EQ(label_of(c.words), c.label);
    }
}

TEST(IsAlphanumeric, LettersAndDigitsOfAnyScript) {
    for (char32_t c :
         {U'a', U'Z', U'0', U'\u00e9', U'\u0416', U'\u4e2d', U'\u0663', U'\u2163', U'\U00020000'}) {
        EXPECT_TRUE(is_alphanumeric(c)) << static_cast<std::uint32_t>(c);
    }
    for (char32_t c :
         {U' ', U'-', U'(', U'\u2026', U'\u3002', U'\u00ab', U'\uFFFD', U'\U0010FFFF'}) {
        EXPECT_FALSE(is_alphanumeric(c)) << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
}  // namespace mv_core::steps
