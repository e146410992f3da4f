#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/base/local_time.h"

// File names from the user's template, made safe for Windows, and free names
// for paths picked in a save dialog. Free functions without state: safe from
// any thread.
namespace mv_core::naming {

// The facts one rendering of a template draws on.
struct NamingContext {
    std::string mode;                // "region", "window", "gif"…; may be empty
    std::optional<std::string> app;  // executable name or full path
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    LocalTime time;
};

// Replaces the tokens {yyyy} {yy} {MM} {dd} {HH} {mm} {ss} {ms} {w} {h}
// {app} {mode}; anything else in braces stays as written. The result is
// sanitised and has no extension.
std::string render_pattern(std::string_view pattern, const NamingContext& context);

// Any text as a valid Windows file name: forbidden characters become "_",
// device names get a "_" in front, at most 150 characters.
std::string sanitize_file_name(std::string_view name);

// Completes a path picked in a save dialog: unchanged when it already ends in
// `extension` (any case), else given the extension under a name that does not
// exist yet. None for a relative path, a path without a final component, or
// when 9999 numbered names are taken too.
std::optional<std::string> ensure_extension(std::string_view path, std::string_view extension);

// The same, with the existence test given.
using ExistsFn = std::function<bool(const std::string& path)>;
std::optional<std::string> ensure_extension(std::string_view path, std::string_view extension,
                                            const ExistsFn& exists);

}  // namespace mv_core::naming
