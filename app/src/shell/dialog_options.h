#pragma once

#include <string>
#include <vector>

namespace mirvane_lib::shell {

// One entry of a save dialog's type list: "PNG image" with {"png"}.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot; "*" for any file
};

struct SaveDialogOptions {
    std::string title;
    std::string default_name;  // "capture.png"
    std::vector<FileFilter> filters;
};

struct FolderDialogOptions {
    std::string title;
};

// The dialog's pattern for the extensions: "*.png;*.jpg". Extensions that
// are not plain letters and digits (or the lone "*") are left out, so that
// a page cannot change the pattern's shape; empty when none is left.
std::string filter_pattern(const std::vector<std::string>& extensions);

}  // namespace mirvane_lib::shell
