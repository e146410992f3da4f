/*
 * Writes an early log line to standard error and flushes it at once.
 */
#include <cstdio>
#include <string>

namespace mirvane_lib::shell {

void write_early_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace mirvane_lib::shell
