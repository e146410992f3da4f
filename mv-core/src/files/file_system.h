#pragma once

#include <string_view>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

// The few file-system calls that naming needs, on UTF-8 paths.
namespace mv_core::files {

// The separator this system puts between a folder and a name.
char path_separator();

// Creates the folder and every missing parent; success when it exists.
Status<IoError> create_folders(std::string_view path);

// Whether the entry's metadata can be read; any failure counts as absent.
bool entry_exists(std::string_view path);

}  // namespace mv_core::files
