#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/result.h"

namespace mirvane_lib::shell {

// Why a path may not be written.
enum class PathRefusal : std::uint8_t {
    NotGranted,          // no dialog handed it out, and it lies in no picked folder
    NotAbsolute,         // relative, drive-relative ("C:x") or rooted ("\x")
    DevicePath,          // "\\.\", "\\?\" or "\??\"
    AlternateStream,     // a colon past the drive ("a.png:hidden")
    UncNotPicked,        // a share path that no dialog returned
    DotComponent,        // "." or ".." as a component
    TrailingDotOrSpace,  // a component Windows would silently shorten
    ReservedName,        // CON, NUL, COM1 ... whatever the extension
    InvalidCharacter,    // control characters or < > " | ? *
};

// "path not granted", "device path" ...
const char* refusal_text(PathRefusal refusal);

// A path in one canonical Windows form: the drive letter in capitals or the
// share, then the components joined by backslashes.
struct CanonicalPath {
    std::string path;
    bool unc = false;
};

// Checks a path's form alone (no grant): refuses what no write may reach.
mv_core::Result<CanonicalPath, PathRefusal> canonical_path(std::string_view path);

// The paths a page may have the program write to during this run: each
// file the save dialog returned (once), and anything inside a folder the
// folder dialog returned. Paths compare without regard to ASCII case.
// Any thread.
class PathGrants {
public:
    // Records the dialog's answer; refuses a path no write could use.
    mv_core::Status<PathRefusal> grant_file(std::string_view path);
    mv_core::Status<PathRefusal> grant_folder(std::string_view path);

    // The canonical path to write, when a grant covers `path`. A file grant
    // is used up by the claim; a folder grant stays for the run.
    mv_core::Result<std::string, PathRefusal> claim_write(std::string_view path);

private:
    std::mutex mutex_;
    std::vector<std::string> files_;    // comparison keys, one per grant
    std::vector<std::string> folders_;  // comparison keys ending in '\'
};

}  // namespace mirvane_lib::shell
