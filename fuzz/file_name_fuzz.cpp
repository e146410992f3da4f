// File names: any template renders, and any text sanitises, to a usable
// stem: not empty, no forbidden character, at most 150 characters, no dot or
// space at its end, one that sanitising again leaves as it is, and one that
// with an extension is no device name (sanitising the whole file name again
// then only cuts it).
//
// Input: four bytes of context (width, height, millisecond), then the
// template, the mode and the application, separated by NUL bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "mv-core/src/naming/naming.h"

namespace naming = mv_core::naming;

namespace {

std::string_view next_field(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes after a lead; a stray one counts alone.
        if ((byte & 0xC0) != 0x80 || i == 0) ++count;
    }
    return count;
}

void check_safe(const std::string& name) {
    MV_FUZZ_CHECK(!name.empty(), "an empty name");
    for (char c : name) {
        MV_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 &&
                          std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos,
                      "a forbidden character in a name");
    }
    MV_FUZZ_CHECK(characters(name) <= 150, "a name over 150 characters");
    // Windows drops these, and the file would get another name than the one reported.
    MV_FUZZ_CHECK(name.back() != ' ' && name.back() != '.', "a name ending in a dot or space");
    MV_FUZZ_CHECK(naming::sanitize_file_name(name) == name, "sanitising again changes a name");
    const std::string file = name + ".png";
    MV_FUZZ_CHECK(naming::sanitize_file_name(file).front() != '_' || name.front() == '_',
                  "a stem that makes a device name with its extension");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    naming::NamingContext context;
    context.width = data[0] * 97u;
    context.height = data[1] * 89u;
    context.time = {static_cast<std::uint16_t>(1990 + data[2] % 80),
                    static_cast<std::uint8_t>(1 + data[2] % 12),
                    static_cast<std::uint8_t>(1 + data[3] % 31),
                    static_cast<std::uint8_t>(data[3] % 24),
                    static_cast<std::uint8_t>(data[0] % 60),
                    static_cast<std::uint8_t>(data[1] % 60),
                    static_cast<std::uint16_t>((data[2] * 7u + data[3]) % 1000)};
    std::string_view rest = mv_fuzz::as_text(data + 4, size - 4);
    const std::string_view pattern = next_field(rest);
    context.mode = std::string(next_field(rest));
    if (!rest.empty()) context.app = std::string(next_field(rest));

    check_safe(naming::render_pattern(pattern, context));
    check_safe(naming::sanitize_file_name(pattern));
    return 0;
}
