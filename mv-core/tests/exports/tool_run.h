#pragma once

// Runs the standard tools the export tests check their files with.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace mv_core::testing {

// The standard output (and error) of a shell command, and its exit status.
inline std::pair<std::string, int> run_tool(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {out, -1};
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return {out, pclose(pipe)};
}

inline bool have_tool(const std::string& name) {
    return run_tool("command -v " + name + " >/dev/null").second == 0;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace mv_core::testing
