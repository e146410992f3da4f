#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mv-core/src/base/result.h"

namespace mv_core::locale {

using TextTable = std::unordered_map<std::string, std::string>;

// Key to text; a key given twice keeps its last text. None, with the reason,
// when the text is not one flat object of strings.
Result<TextTable, std::string> parse_table(std::string_view json);

// The language to show: the settings value when a table has it ("DE" gives
// "de"), else the one mapped from the Windows UI language identifier.
std::string resolve_language(std::string_view setting, std::uint16_t langid);

// One loaded language, immutable; any number of threads may read it.
class Locale {
public:
    // An unknown code loads English.
    static Locale load(std::string_view code);

    const std::string& code() const noexcept { return code_; }
    bool has_fallback() const noexcept { return !fallback_.empty(); }

    // The key's text, else its English text, else the key itself.
    std::string t(std::string_view key) const;
    // t(key) with each "{name}" replaced by its value, pair by pair, in order.
    std::string t_with(std::string_view key,
                       const std::vector<std::pair<std::string, std::string>>& pairs) const;

private:
    std::string code_;
    TextTable texts_;
    TextTable fallback_;
};

// Replaces every occurrence of `from` in `text`, left to right, without
// looking again at what was inserted.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace mv_core::locale
