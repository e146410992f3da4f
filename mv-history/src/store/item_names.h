#pragma once

// Where a stored capture's two files go under the library root, and which
// stored relative paths may be joined to the root at all.

#include <cstdint>
#include <string>
#include <string_view>

namespace mv_history::store {

// "20240305" for a local time that begins with the date 2024-03-05; "undated"
// when the first ten bytes are not four digits, "-", two digits, "-", two
// digits (the text becomes folder names, so nothing else may pass).
std::string day_text(std::string_view local_time);

// The first six characters of the day text: "202403", or "undate".
std::string month_text(std::string_view day);

// "items/202403/20240305": the folder of a day's files, relative to the root.
std::string item_folder(std::string_view local_time);

// The file stem "1709644029000_0123456789ab" from the capture time and the
// first twelve digits of the digest; `attempt` 1, 2, … appends "_1", "_2", …
// for a name that is already taken.
std::string item_stem(std::int64_t created_ms, std::string_view digest_hex, unsigned attempt);

// True for a relative path that stays below the folder it is joined to:
// pieces separated by "/", none of them empty, "." or "..", none ending in a
// dot or a space (Windows drops those), and no backslash, colon or control
// character anywhere.
bool is_safe_relative_path(std::string_view path);

}  // namespace mv_history::store
