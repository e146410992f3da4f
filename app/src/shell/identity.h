#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane_lib::shell {

// A square image of straight RGBA bytes, row by row from the top.
struct IconImage {
    int size = 0;
    std::vector<std::uint8_t> rgba;  // size * size * 4 bytes
};

// One embedded page file, as the page host serves it.
struct PageAsset {
    std::string_view path;  // "index.html", "assets/shell.js"
    std::string_view content_type;
    std::span<const std::uint8_t> body;
};

// Who the application is, for the shell: fixed for the run.
struct ShellIdentity {
    std::string name = "Mirvane";
    std::string version = "0.1.0";
    std::string identifier = "com.korvath.mirvane";
    // The frames' and the tray's icon; empty for the system's default.
    IconImage icon;
    // Filled in by the page host.
    std::span<const PageAsset> assets;
};

}  // namespace mirvane_lib::shell
