/*
 * Checks the built-in language tables and the path from a language setting to a shown text.
 * resolve_language turns the setting and the Windows language into a table code, Locale::load
 * picks the table for a code, and t and t_with look a key up and fill its placeholders. The tables
 * are also read directly as JSON, so that the lookup is compared with the text in the table rather
 * than with itself.
 */
#include "mv-core/src/locale/locale.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/locale/tables.h"

namespace mv_core::locale {
namespace {

// The members of a table in document order.
std::vector<std::pair<std::string, std::string>> ordered_members(std::string_view text) {
    // A vector rather than a parsed table, because a table would lose the order of the keys and
    // merge repeated ones.
    std::vector<std::pair<std::string, std::string>> members;
    json::TextReader reader(text);
    // EXPECT is used throughout because ASSERT can only return from a void function.
    EXPECT_TRUE(reader.begin("a map", true, false));
    while (true) {
        auto key = reader.next_key();
        // Leaves the loop on an error as well as on the empty key that marks the end of the
        // object.
        if (!key || !*key) break;
        EXPECT_TRUE(reader.value_start());
        auto value = reader.read_string();
        EXPECT_TRUE(value);
        // A value that could not be read is kept as an empty text, so its key still takes its
        // place in the comparison.
        members.emplace_back(**key, value ? *value : "");
    }
    EXPECT_TRUE(reader.end_object());
    EXPECT_TRUE(reader.finish());
    return members;
}

// Collects names in braces that start with a letter: "{n}" counts, "{}" and "{1}" do not. As a set
// it ignores order and repetition, so a translation may move a placeholder or use it twice.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex kPlaceholder(R"(\{[A-Za-z][A-Za-z0-9]*\})");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(LocaleTables, TwelveTablesWithTheSameKeysInOrderAndPlaceholders) {
    const auto& tables = builtin_tables();
    const std::vector<std::string_view> codes = {"en", "ko", "ja",    "zh-CN", "zh-TW", "es",
                                                 "fr", "de", "pt-BR", "ru",    "vi",    "id"};
    // Must stop the test on a mismatch, because codes is indexed by the table number below.
    ASSERT_EQ(tables.size(), codes.size());
    // English is the first table and the reference for the others.
    const auto english = ordered_members(tables[0].json);
    ASSERT_FALSE(english.empty());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        SCOPED_TRACE(std::string(tables[t].code));
        EXPECT_EQ(tables[t].code, codes[t]);
        const auto members = ordered_members(tables[t].json);
        ASSERT_EQ(members.size(), english.size());
        // What the program shows for each key is this table's own text: a
        // key the loaded language lacked would show English or the key.
        const Locale locale = Locale::load(tables[t].code);
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(members[i].first);
            // Keys are compared by position, so a key added to one table must be added at the same
            // place in all of them.
            ASSERT_EQ(members[i].first, english[i].first);
            EXPECT_FALSE(members[i].second.empty());
            EXPECT_EQ(placeholders(members[i].second), placeholders(english[i].second));
            // Also catches a key repeated with two texts: the lookup yields the last one, so the
            // first would differ.
            EXPECT_EQ(locale.t(members[i].first), members[i].second);
        }
    }
}

// Looks at the raw table text. A line break inside a message is written as a backslash and an "n",
// so it is not found here.
TEST(LocaleTables, LinesEndInCarriageReturnLineFeed) {
    for (const BuiltinTable& table : builtin_tables()) {
        SCOPED_TRACE(std::string(table.code));
        for (std::size_t at = table.json.find('\n'); at != std::string_view::npos;
             at = table.json.find('\n', at + 1)) {
            // With a line feed at position 0, at - 1 would wrap around and index far outside the
            // text.
            ASSERT_GT(at, 0u);
            ASSERT_EQ(table.json[at - 1], '\r');
        }
    }
}

// The match is on the whole code: "en-US" is not shortened to "en" and an underscore does not
// stand for a hyphen. The table found reports its own spelling, "zh-TW" for "ZH-tw".
TEST(FindTable, IgnoresAsciiCaseOnly) {
    const struct {
        const char* code;
        const char* found;  // nullptr: none
    } cases[] = {{"ZH-tw", "zh-TW"}, {"de", "de"},  {"PT-br", "pt-BR"}, {"zh_TW", nullptr},
                 {"en-US", nullptr}, {"", nullptr}, {"system", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto table = find_table(c.code);
        ASSERT_EQ(table.has_value(), c.found != nullptr);
        if (table) {
            EXPECT_EQ(table->code, c.found);
        }
    }
}

// A Windows language id holds the language in its low ten bits and the region above them. 0x0816
// and 0x0416 both have 0x16 below, so both give pt-BR. Chinese also needs the region: for 0x0C04
// it is 3 and gives zh-TW, for 0x1004 it is 4 and gives zh-CN. A setting that names no table is
// treated like "system", so "it" with 0x0407 gives "de", and a language without a table gives
// "en".
TEST(ResolveLanguage, SettingFirstThenWindowsLanguage) {
    const struct {
        const char* setting;
        std::uint16_t langid;
        const char* code;
    } cases[] = {
        {"system", 0x0C04, "zh-TW"}, {"system", 0x1004, "zh-CN"}, {"system", 0x0804, "zh-CN"},
        {"system", 0x0404, "zh-TW"}, {"system", 0x1404, "zh-TW"}, {"system", 0x0004, "zh-CN"},
        {"system", 0x0816, "pt-BR"}, {"system", 0x0416, "pt-BR"}, {"system", 0x0410, "en"},
        {"system", 0x0407, "de"},    {"system", 0x040A, "es"},    {"system", 0x040C, "fr"},
        {"system", 0x0411, "ja"},    {"system", 0x0412, "ko"},    {"system", 0x0419, "ru"},
        {"system", 0x0421, "id"},    {"system", 0x042A, "vi"},    {"ZH-tw", 0x0409, "zh-TW"},
        {"DE", 0x0409, "de"},        {"it", 0x0407, "de"},        {"zh_TW", 0x0409, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.langid));
        EXPECT_EQ(resolve_language(c.setting, c.langid), c.code);
    }
}

// An unknown or empty code loads English itself, which then needs no fallback behind it.
TEST(Locale, LoadPicksTheTableAndTheEnglishFallback) {
    const Locale fr = Locale::load("fr");
    EXPECT_EQ(fr.code(), "fr");
    EXPECT_TRUE(fr.has_fallback());
    for (const char* code : {"en", "xx", ""}) {
        const Locale locale = Locale::load(code);
        EXPECT_EQ(locale.code(), "en");
        EXPECT_FALSE(locale.has_fallback());
    }
    EXPECT_EQ(Locale::load("ZH-tw").code(), "zh-TW");
}

TEST(Locale, LooksUpEveryLanguageAndFallsBackToTheKey) {
    const std::string english = Locale::load("en").t("tray.region");
    EXPECT_FALSE(english.empty());
    // A missing key comes back as itself, so this shows that the text was really found.
    EXPECT_NE(english, "tray.region");
    for (const BuiltinTable& table : builtin_tables()) {
        const Locale locale = Locale::load(table.code);
        SCOPED_TRACE(std::string(table.code));
        EXPECT_EQ(locale.t("tray.region"), parse_table(table.json)->at("tray.region"));
        EXPECT_EQ(locale.t("no.such.key"), "no.such.key");
        EXPECT_EQ(locale.t("app.name"), "Mirvane");
    }
}

TEST(Locale, FillsPlaceholdersLiterallyPairByPair) {
    const Locale en = Locale::load("en");
    const std::string delay = en.t("tray.delay");
    // Without the placeholder in the text, the comparisons below would hold even if nothing were
    // replaced.
    ASSERT_NE(delay.find("{n}"), std::string::npos);
    EXPECT_EQ(en.t_with("tray.delay", {{"n", "3"}}), replace_all(delay, "{n}", "3"));
    EXPECT_EQ(en.t_with("tray.delay", {{"N", "3"}}), delay);
    // An inserted value is never scanned again for the same placeholder.
    const std::string label = en.t_with("steps.say.clickLabel", {{"label", "{label}"}});
    // Replacing {label} by "{label}" must give the text back unchanged; rescanning the inserted
    // value would never end.
    EXPECT_EQ(label, en.t("steps.say.clickLabel"));
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"{n}{n}", "{n}", "1", "11"},         {"a{n}b", "{n}", "{n}{n}", "a{n}{n}b"},
        {"{{n}}", "{n}", "x", "{x}"},         {"none", "{n}", "x", "none"},
        {"$1 {v}", "{v}", "$&\\", "$1 $&\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replace_all(c.text, c.from, c.to), c.expected);
    }
    // Later pairs see what earlier pairs inserted.
    EXPECT_EQ(replace_all(replace_all("{a}", "{a}", "{b}"), "{b}", "B"), "B");
}

// Unlike a record, a table accepts a repeated key. An empty text is kept as a value.
TEST(ParseTable, RepeatedKeyKeepsItsLastText) {
    const TextTable table =
        *parse_table("{\r\n  \"a\": \"1\",\r\n  \"a\": \"2\",\r\n  \"b\": \"\"\r\n}");
    EXPECT_EQ(table.at("a"), "2");
    EXPECT_EQ(table.at("b"), "");
}

}  // namespace
}  // namespace mv_core::locale
