/*
 * Builds the command lines for starting at sign-in and for showing a file in Explorer, and
 * recognises the former. Paths are put between double quotes, and the Explorer line is built after
 * both of its parts pass a scan for quotes and control characters.
 */
#include "mv-core/src/system/text.h"

#include "mv-core/src/text/ascii.h"

namespace mv_core::system {
namespace {

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (UTF-8 C2 80 to C2 9F).
bool has_quote_or_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c < 0x20 || c == 0x7F) return true;
        // C1 controls take two bytes, so both are looked at: C2 85 is refused, while C2 A9 (©)
        // passes.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

std::string autostart_command(std::string_view executable) {
    std::string command = "\"";
    command.append(executable);
    command += "\" --tray";
    return command;
}

bool autostart_names(std::string_view value, std::string_view executable) {
    // Both sides are lowered first, so C:\App\Run.EXE is found in "c:\app\run.exe" --tray.
    return text::to_lower_ascii(value).find(text::to_lower_ascii(executable)) != std::string::npos;
}

Result<std::string, IoError> reveal_command_line(std::string_view explorer, std::string_view path) {
    if (has_quote_or_control(path) || has_quote_or_control(explorer)) {
        return IoError::custom(IoErrorKind::InvalidInput,
                               "path holds a double quote or a control character");
    }
    std::string command = "\"";
    command.append(explorer);
    command += "\" /select,\"";
    command.append(path);
    command += '"';
    return command;
}

}  // namespace mv_core::system
