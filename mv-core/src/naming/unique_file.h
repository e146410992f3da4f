#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/files/output_file.h"
#include "mv-core/src/naming/conflict_policy.h"

// Files created under a name nobody else holds. Free functions without state:
// safe from any thread.
namespace mv_core::naming {

struct CreatedFile {
    files::OutputFile file;  // open, empty
    std::string path;        // the folder joined with the name
};

// Creates "<folder>\<stem>.<extension>" exclusively, or the first free
// variant by `policy`; never replaces an existing file. The folder is
// created when missing, and the stem made a valid file name. The extension
// (a leading dot is dropped) must be a few ASCII letters and digits. Fails
// with ErrorKind::Save.
Result<CreatedFile> create_unique_file(std::string_view folder, std::string_view stem,
                                       std::string_view extension, ConflictPolicy policy,
                                       std::uint16_t millisecond);

// One exclusive attempt at "<folder>\<stem>.<extension>"; the system's
// error when it fails (IoErrorKind::AlreadyExists when the name is taken).
Result<CreatedFile, IoError> create_new(std::string_view folder, std::string_view extension,
                                        std::string_view stem);

}  // namespace mv_core::naming
