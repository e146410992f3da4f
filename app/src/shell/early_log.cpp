/*
 * Formats a log record as one line and picks where it goes: the process logger when there is one,
 * otherwise the platform's early writer.
 */
#include "app/src/shell/early_log.h"

#include <string>

namespace mirvane_lib::shell {

void write_early_line(const std::string& line);  // per platform

std::string early_log_line(mv_core::log::Level level, std::string_view target,
                           std::string_view message) {
    std::string line = "[";
    line += mv_core::log::level_name(level);
    line += ' ';
    line += target;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

void early_log(mv_core::log::Level level, std::string_view target, std::string_view message) {
    // Asked on each call, so records switch over once a logger exists; earlier lines are not
    // repeated there.
    if (mv_core::log::logger() != nullptr) {
        mv_core::log::log(level, target, message);
        return;
    }
    write_early_line(early_log_line(level, target, message));
}

}  // namespace mirvane_lib::shell
