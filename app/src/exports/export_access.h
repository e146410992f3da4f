#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/src/shell/path_grants.h"

namespace mirvane_lib::exports {

// Whether the canonical path `path` is the canonical folder `folder` or
// lies inside it (ASCII case ignored, as Windows compares).
bool is_within(std::string_view path, std::string_view folder);

// The file an export may write for the page's `path`: the path a save
// dialog handed out (the grant is used up), in canonical form, unless it
// lies in the capture library `library_dir`. None otherwise.
std::optional<std::string> claim_export_file(shell::PathGrants& grants,
                                             std::string_view library_dir, std::string_view path);

// The folder an export may fill: one a folder dialog handed out, or a
// folder inside it, outside the capture library. None otherwise.
std::optional<std::string> claim_export_folder(shell::PathGrants& grants,
                                               std::string_view library_dir, std::string_view dir);

}  // namespace mirvane_lib::exports
