/*
 * Checks the pattern matcher: which match wins, where the search resumes, how it treats characters
 * and broken bytes, and how its work is limited. Small patterns compiled on the spot pin down the
 * basic rules, while the budget tests use the real rule and action tables. Positions are byte
 * offsets into the whole text, also when a search starts further in.
 */
#include "mv-ocr/src/pattern/pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mv-ocr/src/actions/smart_actions.h"
#include "mv-ocr/src/redact/rules.h"

namespace mv_ocr::pattern {
namespace {

// Keeps only the span of the whole match, group 0, in the order found.
std::vector<Span> spans(const Pattern& pattern, std::string_view text) {
    std::vector<Span> out;
    for (const Match& match : pattern.find_all(text)) out.push_back(match.whole());
    return out;
}

TEST(Pattern, FindsLeftmostFirstAndResumesAtTheEnd) {
    const Pattern pattern = Pattern::compile("ab|abc|c", CharMode::Ascii);
    // The first alternative that fits wins, not the longest: ab is taken at 0 although abc would
    // fit, and the search resumes at 2, where c matches.
    EXPECT_EQ(spans(pattern, "abc abc"), (std::vector<Span>{{0, 2}, {2, 3}, {4, 6}, {6, 7}}));
    ASSERT_TRUE(pattern.find("xxabc", 3));
    EXPECT_EQ(pattern.find("xxabc", 3)->whole(), (Span{4, 5}));
    // Offset 4 lies beyond the end of the three-byte text and simply gives no match.
    EXPECT_FALSE(pattern.find("abc", 4));
}

TEST(Pattern, GroupsThatTookNoPartAreUnset) {
    const Pattern pattern = Pattern::compile("(a)|(b)", CharMode::Unicode);
    const std::optional<Match> match = pattern.find("b", 0);
    ASSERT_TRUE(match);
    // The whole match counts as group 0, so two groups make three entries.
    ASSERT_EQ(match->groups.size(), 3u);
    EXPECT_FALSE(match->groups[1]);
    EXPECT_EQ(match->group("b", 2), "b");
    EXPECT_EQ(match->group("b", 7), std::nullopt);
}

TEST(Pattern, InvalidUtf8NeverMatchesButTheRestIsSearched) {
    const Pattern pattern = Pattern::compile(R"(\w+)", CharMode::Unicode);
    // The literal is split because a hex escape would otherwise swallow the letters a, b and c as
    // further digits. The words sit at bytes 1 to 3 and 4 to 6, between the broken bytes.
    EXPECT_EQ(spans(pattern,
                    "\xff"
                    "ab\xc3"
                    "cd\xe2\x82"),
              (std::vector<Span>{{1, 3}, {4, 6}}));
}

TEST(Pattern, EmptyMatchesStepOneCharacterOn) {
    const Pattern pattern = Pattern::compile("x*", CharMode::Unicode);
    // The syllable takes 3 bytes, so after the empty match at 0 the search goes on at 3, never
    // inside the character. After x there is one more empty match at the end, 4.
    EXPECT_EQ(spans(pattern, "가x"), (std::vector<Span>{{0, 0}, {3, 4}, {4, 4}}));
}

// A start that needs more than the budget has no match, and the search goes
// on after it: the address behind the hostile text is still found.
TEST(Pattern, StartsBeyondTheBudgetHaveNoMatchButLaterOnesDo) {
    std::string hostile;
    while (hostile.size() < 4000) hostile += "a.";
    hostile = std::string(2000, 'a') + "@" + hostile + " john@example.com";
    // Rules are picked by position, so reordering the table breaks this test and the next one.
    const Pattern& email = redact::rule_table()[14].pattern;
    const std::vector<Span> found = spans(email, hostile);
    ASSERT_FALSE(found.empty());
    // Only the last match is compared; earlier ones in the hostile part are left open.
    EXPECT_EQ(hostile.substr(found.back().start, found.back().end - found.back().start),
              "john@example.com");
}

// The budget is far above what ordinary long matches take.
TEST(Pattern, BudgetCoversLongOrdinaryMatches) {
    std::string amount = "1";
    for (int i = 0; i < 40; ++i) amount += ",000";
    std::string domain = "mail";
    for (int i = 0; i < 40; ++i) domain += ".sub" + std::to_string(i);
    const std::string link = "https://example.com/" + std::string(2000, 'p');
    const struct {
        std::string text;
        std::string expected;
        // Index into the action table: 5 is used for amounts, 1 for e-mail and 0 for links.
        std::size_t pattern;
    } cases[] = {
        {"$" + amount + ".50 ", "$" + amount + ".50", 5},
        {"x " + amount + " KRW", amount + " KRW", 5},
        {"to a.b@" + domain + ".example.com", "a.b@" + domain + ".example.com", 1},
        {"(" + link + ").", link, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 40));
        const Pattern& pattern = actions::pattern_table()[c.pattern];
        const std::optional<Match> match = pattern.find(c.text, 0);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->group(c.text, 0), c.expected);
    }
    const std::string hidden = "mail to a.b@" + domain + ".example.com";
    const std::vector<Span> found = spans(redact::rule_table()[14].pattern, hidden);
    ASSERT_EQ(found.size(), 1u);
    // "mail to " takes 8 bytes, so the address starts there and must run to the very end.
    EXPECT_EQ(found[0].start, 8u);
    EXPECT_EQ(found[0].end, hidden.size());
}

// Short-lived threads search and end: every capture and command thread
// does. Each must end cleanly, also when many end at once.
TEST(Pattern, ThreadsThatSearchedEndCleanly) {
    // One compiled pattern is shared by all the threads, which only read it.
    const Pattern pattern = Pattern::compile(R"(\w+@\w+\.com)", CharMode::Unicode);
    std::atomic<int> found{0};
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back([&] {
                if (pattern.find("mail jane@example.com now", 0)) ++found;
            });
        }
        for (auto& thread : threads) thread.join();
    }
    // 20 rounds of 6 threads make 120 searches, and each must succeed.
    EXPECT_EQ(found.load(), 120);
}

}  // namespace
}  // namespace mv_ocr::pattern
