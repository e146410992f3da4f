#pragma once

#include <string>
#include <string_view>

namespace mirvane_lib::shell::host {

// Which window label a document belongs to: "/editor.html" is the editor's,
// "/preview.html" the preview's, every other one the main window's.
std::string_view document_label(std::string_view asset_path);

// Splits "main/get_bootstrap", the rest of "/ipc/main/get_bootstrap" after
// its prefix, into its two names; false unless it is exactly two non-empty
// names.
bool split_two(std::string_view rest, std::string& first, std::string& second);

}  // namespace mirvane_lib::shell::host
