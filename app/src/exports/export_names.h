#pragma once

#include <string>
#include <string_view>

#include "mv-core/src/base/local_time.h"
#include "mv-core/src/exports/zip_writer.h"
#include "mv-history/src/store/history_item.h"

namespace mirvane_lib::exports {

// The product name, where a name has nothing better to show.
inline constexpr std::string_view kProductName = "Mirvane";

// The application as an exported file names it: the product name when the
// capture has none, else without any trailing ".exe" (exact case, so
// "Setup.EXE" stays).
std::string export_app_part(std::string_view app);

// "2024-03-05 14:07:09" as "20240305_140709".
std::string export_time_part(std::string_view local_time);

// "Chrome_20240305_140709": the stem of an item's exported copy.
std::string export_stem(const mv_history::store::HistoryItem& item);

// The document title of an exported file: its last component without the
// last extension ("report_1.pdf" gives "report_1"); the product name when
// the path ends without a name.
std::string document_title(std::string_view path);

// "2024-03-05 14:07" and "2024-03-05 14:07:09".
std::string minute_text(const mv_core::LocalTime& time);
std::string second_text(const mv_core::LocalTime& time);

// The same local time for the entries of an archive.
mv_core::exports::ZipTimestamp zip_time(const mv_core::LocalTime& time);

}  // namespace mirvane_lib::exports
