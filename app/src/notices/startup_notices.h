#pragma once

// Notices found while the program starts or opens its files (a damaged
// settings file, a damaged library), kept until the main window takes them
// and shows each once.

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/json/tree.h"

namespace mirvane_lib::notices {

// The locale keys of the notices; {file} in their texts is the kept file.
inline constexpr const char* kSettingsDamaged = "notice.settingsDamaged";
inline constexpr const char* kLibraryDamaged = "notice.libraryDamaged";
inline constexpr const char* kLibraryRecovered = "notice.libraryRecovered";
inline constexpr const char* kLibraryForeign = "notice.libraryForeign";
// {file} is the library's image folder.
inline constexpr const char* kLibraryUnlisted = "notice.libraryUnlisted";

struct StartupNotice {
    std::string key;
    std::string file;  // the full path of the kept file, UTF-8

    friend bool operator==(const StartupNotice&, const StartupNotice&) = default;
};

// Any thread. Its lock is the innermost: nothing is called while it is held,
// so it may be taken under the history lock.
class StartupNotices {
public:
    void add(StartupNotice notice);
    // Every notice not taken yet, oldest first; the list is empty after.
    std::vector<StartupNotice> take();

private:
    std::mutex mutex_;
    std::vector<StartupNotice> notices_;
};

// [{"key", "file"}, …]
mv_core::json::OrderedTree to_json(std::span<const StartupNotice> notices);

}  // namespace mirvane_lib::notices
