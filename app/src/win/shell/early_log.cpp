/*
 * Sends a line to the debugger as UTF-16 and to stderr as given, flushed at once.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::shell {

void write_early_line(const std::string& line) {
    OutputDebugStringW(mv_core::win::to_utf16(line).c_str());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace mirvane_lib::shell
