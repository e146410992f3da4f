// The build's check of the locale tables and the program's own reader must
// refuse the same tables: a table the check let through and the reader
// refused would reach users as missing texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mv-core/src/locale/locale.h"

namespace mv_core::locale {
namespace {

namespace fs = std::filesystem;

const fs::path kScript = MV_EMBED_LOCALES;

bool script_accepts(const std::string& table) {
    const fs::path file =
        fs::temp_directory_path() / ("mv-locale-check-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file, std::ios::binary) << table;
    const std::string command =
        "python3 '" + kScript.string() + "' --check '" + file.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    fs::remove(file);
    return status == 0;
}

TEST(LocaleTableCheck, TheBuildCheckAndTheReaderAgree) {
    const struct {
        const char* name;
        const char* table;
        bool good;
    } cases[] = {
        {"flat object", "{\"a\": \"b\", \"c\": \"\"}", true},
        {"CR LF and a surrogate pair", "{\r\n  \"a\": \"\\ud83d\\ude00\"\r\n}\r\n", true},
        {"an array", "[]", false},
        {"an array of pairs", "[[\"a\", \"b\"]]", false},
        {"a lone high surrogate", "{\"a\": \"\\ud800\"}", false},
        {"a lone low surrogate", "{\"a\": \"x\\udc00\"}", false},
        {"reversed surrogates", "{\"a\": \"\\udc00\\ud800\"}", false},
        {"a nested object", "{\"a\": {\"b\": \"c\"}}", false},
        {"a number", "{\"a\": 1}", false},
        {"trailing text", "{\"a\": \"b\"} x", false},
        {"cut short", "{\"a\": \"b\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_table(c.table).has_value(), c.good);
        EXPECT_EQ(script_accepts(c.table), c.good);
    }
}

}  // namespace
}  // namespace mv_core::locale
