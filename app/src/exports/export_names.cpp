/*
 * Builds the names and clock texts that exports use. The functions hold no state and each returns
 * a value of its own, so no result depends on the views passed in. An item's stem joins the
 * application part and the time part with an underscore, and the text with seconds extends the one
 * with minutes.
 */
#include "app/src/exports/export_names.h"

#include <cstdio>

#include "mv-core/src/files/windows_path.h"

namespace mirvane_lib::exports {

std::string export_app_part(std::string_view app) {
    if (app.empty()) return std::string(kProductName);
    constexpr std::string_view kExe = ".exe";
    // Repeats because the ending can be doubled: "a.exe.exe" loses four characters twice and
    // leaves "a". The size test comes first so that the subtraction cannot wrap on a shorter name.
    while (app.size() >= kExe.size() && app.substr(app.size() - kExe.size()) == kExe) {
        app.remove_suffix(kExe.size());
    }
    return std::string(app);
}

std::string export_time_part(std::string_view local_time) {
    std::string out;
    out.reserve(local_time.size());
    for (const char c : local_time) {
        // A colon cannot stand in a Windows file name.
        if (c == '-' || c == ':') continue;
        out += c == ' ' ? '_' : c;
    }
    return out;
}

std::string export_stem(const mv_history::store::HistoryItem& item) {
    return export_app_part(item.app) + "_" + export_time_part(item.local_time);
}

std::string document_title(std::string_view path) {
    std::string_view name = mv_core::files::final_component(path);
    if (name.empty()) return std::string(kProductName);
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is no extension mark here: ".pdf" stays whole instead of becoming an
    // empty title.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

std::string minute_text(const mv_core::LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", unsigned{time.year},
                  unsigned{time.month}, unsigned{time.day}, unsigned{time.hour},
                  unsigned{time.minute});
    return text;
}

std::string second_text(const mv_core::LocalTime& time) {
    char text[8];
    std::snprintf(text, sizeof text, ":%02u", unsigned{time.second});
    return minute_text(time) + text;
}

mv_core::exports::ZipTimestamp zip_time(const mv_core::LocalTime& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

}  // namespace mirvane_lib::exports
