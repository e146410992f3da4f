#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mv_core::locale {

// One built-in translation table: its language code and its JSON text.
struct BuiltinTable {
    std::string_view code;
    std::string_view json;
};

// The twelve tables built into the program, in their fixed order:
// en, ko, ja, zh-CN, zh-TW, es, fr, de, pt-BR, ru, vi, id.
const std::array<BuiltinTable, 12>& builtin_tables();

// The table of `code`, ignoring the case of ASCII letters only.
std::optional<BuiltinTable> find_table(std::string_view code);

}  // namespace mv_core::locale
