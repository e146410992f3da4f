#pragma once

// The one record every part of the application shares: the pages' commands,
// the tray, the window events, the capture-service event threads and the
// image routes. Built once, completely, by the setup sequence; never
// replaced, it lives until the process ends.
//
// The header is portable: the Windows-only services are held through
// pointers to their forward-declared types, so the accessors that need no
// Windows can be tested natively.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/src/notices/startup_notices.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/locale/locale.h"
#include "mv-core/src/pin/labels.h"
#include "mv-history/src/store/history_store.h"

namespace mv_core::win::capture_service {
class ServiceHandle;
}
namespace mv_core::win::pin {
class PinService;
}

namespace mv_ocr::engine {
class Backend;
}

namespace mirvane_lib::capture {
struct CaptureRecord;  // capture/capture_record.h
struct GifRecord;      // capture/capture_record.h
}  // namespace mirvane_lib::capture

namespace mirvane_lib::steps {
class StepsSession;  // the step recorder's running session
}

namespace mirvane_lib::state {

struct AppState {
    // Fixed by the setup sequence; read without a lock afterwards.
    std::filesystem::path config_path;
    std::filesystem::path log_dir;
    std::filesystem::path default_save_dir;
    std::filesystem::path exe_path;
    std::filesystem::path library_dir;

    // Shared with every ServiceSettings built from this state.
    std::shared_ptr<std::atomic<bool>> gif_stop = std::make_shared<std::atomic<bool>>(false);

    mutable std::shared_mutex config_lock;
    mv_core::config::Config config;

    std::mutex service_lock;
    std::unique_ptr<mv_core::win::capture_service::ServiceHandle> service;

    std::mutex hotkey_status_lock;
    std::vector<mv_core::capture_service::HotkeyReport> hotkey_status;
    // Counts registrations, so that a reply arriving after its wait ended
    // updates hotkey_status only while no newer registration has started.
    std::atomic<std::uint64_t> hotkey_generation{0};

    // Oldest first; at most 8 (the after-capture pipeline trims).
    std::mutex captures_lock;
    std::deque<std::shared_ptr<capture::CaptureRecord>> captures;
    std::atomic<std::uint64_t> next_capture_id{1};

    mutable std::shared_mutex locale_lock;
    mv_core::locale::Locale locale;

    // Notices for the main window to show once (a damaged settings file or
    // library); its lock may be taken under the history lock.
    notices::StartupNotices startup_notices;

    // Held for the whole of each history operation.
    std::mutex history_lock;
    std::optional<mv_history::store::HistoryStore> history;

    std::mutex pins_lock;
    std::unique_ptr<mv_core::win::pin::PinService> pins;

    std::mutex steps_lock;
    std::unique_ptr<steps::StepsSession> steps;

    // Oldest first; at most 5.
    std::mutex gifs_lock;
    std::deque<std::shared_ptr<capture::GifRecord>> gifs;

    // The text recognizer; null: the platform's (ocr/backend.h). Set only
    // before the state is shared.
    mv_ocr::engine::Backend* ocr_backend = nullptr;

    std::atomic<bool> restore_main{false};
    std::atomic<bool> quitting{false};

    AppState();
    ~AppState();  // out of line: the pointees are incomplete here
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    mv_core::config::Config config_snapshot() const;
    std::string t(std::string_view key) const;
    std::filesystem::path output_folder() const;
    mv_core::pin::PinLabels pin_texts() const;
    mv_core::capture_service::ServiceSettings service_settings() const;
};

}  // namespace mirvane_lib::state
