/*
 * Turns the built-in JSON tables into key-to-text maps and answers lookups from them. Locale::load
 * picks a table with find_table and parses it through parse_table, adding the English one as
 * fallback for other languages. t looks a key up in both maps, and t_with fills placeholders in
 * what t returned.
 */
#include "mv-core/src/locale/locale.h"

#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/locale/tables.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/ascii.h"

namespace mv_core::locale {

std::optional<BuiltinTable> find_table(std::string_view code) {
    for (const BuiltinTable& table : builtin_tables()) {
        if (text::equals_ignoring_case(table.code, code)) return table;
    }
    return std::nullopt;
}

// Pulls key, colon and string in turn, the order the reader needs. The first failure returns its
// display text as the error, and the partly filled table is dropped.
Result<TextTable, std::string> parse_table(std::string_view json) {
    TextTable table;
    json::TextReader reader(json);
    if (auto shape = reader.begin("a map", true, false); !shape) return shape.error().display();
    while (true) {
        auto key = reader.next_key();
        if (!key) return key.error().display();
        // A successful read that holds no key means the object has no further members.
        if (!*key) break;
        if (auto colon = reader.value_start(); !colon) return colon.error().display();
        auto text = reader.read_string();
        if (!text) return text.error().display();
        table[std::move(**key)] = std::move(*text);
    }
    if (auto end = reader.end_object(); !end) return end.error().display();
    if (auto rest = reader.finish(); !rest) return rest.error().display();
    return table;
}

namespace {

// A built-in table that does not read (the build checks them, so only a
// defect of the build gets here) is logged and left empty: the texts then
// fall back to English, or to their keys, rather than ending the program.
TextTable read_builtin(const BuiltinTable& table) {
    auto parsed = parse_table(table.json);
    if (parsed) return std::move(*parsed);
    log::log_error("mv_core::locale",
                   log::format_text("locale table {}: {}", table.code, parsed.error()));
    return {};
}

}  // namespace

std::string resolve_language(std::string_view setting, std::uint16_t langid) {
    if (auto table = find_table(setting)) return std::string(table->code);
    // A Windows language identifier keeps the primary language in its low ten bits and the
    // sublanguage above them: 0x0404 gives 4 and 1, hence zh-TW, while 0x0804 gives 4 and 2, hence
    // zh-CN.
    const unsigned primary = langid & 0x3FFu;
    const unsigned sub = langid >> 10;
    switch (primary) {
        case 0x04:
            return sub == 1 || sub == 3 || sub == 5 ? "zh-TW" : "zh-CN";
        case 0x07:
            return "de";
        case 0x0A:
            return "es";
        case 0x0C:
            return "fr";
        case 0x11:
            return "ja";
        case 0x12:
            return "ko";
        case 0x16:
            return "pt-BR";
        case 0x19:
            return "ru";
        case 0x21:
            return "id";
        case 0x2A:
            return "vi";
        default:
            return "en";
    }
}

Locale Locale::load(std::string_view code) {
    const auto& tables = builtin_tables();
    Locale locale;
    const auto found = find_table(code);
    // Relies on English being the first table; reordering the tables would change the fallback
    // language.
    const BuiltinTable& english = tables[0];
    // English gets no fallback, so has_fallback() is false and its table is not parsed twice.
    if (!found || found->code == english.code) {
        locale.code_ = std::string(english.code);
        locale.texts_ = read_builtin(english);
        return locale;
    }
    locale.code_ = std::string(found->code);
    locale.texts_ = read_builtin(*found);
    locale.fallback_ = read_builtin(english);
    return locale;
}

// Only a missing key moves on to the next map; a key whose text is empty returns that empty text.
std::string Locale::t(std::string_view key) const {
    const std::string k(key);
    if (auto it = texts_.find(k); it != texts_.end()) return it->second;
    if (auto it = fallback_.find(k); it != fallback_.end()) return it->second;
    return k;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at `start` each time without moving it, and the loop would
    // not end.
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        // Continues after the match, so matches do not overlap: "aaa" with "aa" replaced by "b"
        // gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string Locale::t_with(std::string_view key,
                           const std::vector<std::pair<std::string, std::string>>& pairs) const {
    std::string text = t(key);
    // Later pairs also scan the values put in by earlier ones: with a as "{b}" and then b as "x",
    // the text "{a}" ends as "x".
    for (const auto& [name, value] : pairs) text = replace_all(text, "{" + name + "}", value);
    return text;
}

}  // namespace mv_core::locale
