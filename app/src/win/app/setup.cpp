/*
 * Brings the application from an empty App to a working program, each step using what the earlier
 * ones left. Folders and log come first, then the settings, from which the shared state is built
 * and handed to the app. The event ports, capture service, hot keys and tray follow, as they work
 * on that state, and the command line's action comes last. An unknown roaming folder or program
 * path, or a failed service or tray, ends setup with an error; the other folders have fallbacks.
 */
#include "app/src/win/app/setup.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>

#include "app/src/notices/settings_notice.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/app/service_events.h"
#include "app/src/win/app/start_action.h"
#include "app/src/win/hotkeys/registration.h"
#include "app/src/win/tray/tray.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/locale/locale.h"
#include "mv-core/src/log/file_sink.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/system.h"
#include "mv-media/src/win/gif_recording.h"

namespace mirvane_lib::win::app {

using mirvane_lib::app::CliArgs;
using mirvane_lib::app::first_start_action;
using mirvane_lib::app::StartAction;

namespace {

namespace fs = std::filesystem;
using mv_core::log::format_text;

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    // The caller frees the path even when the call fails.
    mv_core::win::UniqueTaskMemory<wchar_t> path;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, path.put());
    if (FAILED(result) || !path) return std::nullopt;
    return fs::path(path.get());
}

// Asks for the program's path with a growing buffer, as the call cannot tell the needed size.
// Empty when the call fails or the path does not fit.
std::optional<fs::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // A length equal to the buffer size means the path was cut off, so only a smaller one is
        // accepted.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        // The sizes tried run 260, 520, 1040 and so on up to 33280, the first one past this limit;
        // a path that fills even that is given up.
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

mv_core::Status<> setup(const AppHandle& app, CliArgs args) {
    const fs::path identifier = mv_core::files::path_from_utf8(app->identity().identifier);

    // 1-3: the folders and the log.
    const auto roaming = known_folder(FOLDERID_RoamingAppData);
    // The log is not open yet, so the reason reaches the user only through the error that run
    // reports.
    if (!roaming) return mv_core::Error::other("the roaming application-data folder is unknown");
    const fs::path data_dir = *roaming / identifier;
    const auto local = known_folder(FOLDERID_LocalAppData);
    // Without a local folder the logs go beside the settings; the library below falls back in the
    // same way.
    const fs::path log_dir = local ? *local / identifier / "logs" : data_dir / "logs";
    mv_core::log::init(log_dir, mv_core::log::LevelFilter::Info);
    mv_core::log::log_info("mirvane_lib::app", format_text("Mirvane {} starting (os {})", kVersion,
                                                           mv_core::win::system::os_version()));

    // 5-10: the settings, launch at startup, the folders, the locale.
    const fs::path config_path = data_dir / "config.json";
    notices::StartupNotices found;
    mv_core::config::Config config = notices::load_settings(config_path, found);
    const auto exe_path = executable_path();
    if (!exe_path) return mv_core::Error::other("the program's own path is unknown");
    // The system's own autostart entry decides, so the value read from the file is replaced by
    // what is in force now.
    config.general.launch_at_startup =
        mv_core::win::system::autostart_enabled(mv_core::files::path_text(*exe_path));
    const auto pictures = known_folder(FOLDERID_Pictures);
    const fs::path default_save_dir =
        pictures ? *pictures / "Screenshots" : data_dir / "Screenshots";
    const std::string language =
        mv_core::locale::resolve_language(config.general.language, GetUserDefaultUILanguage());
    const fs::path library_dir = local ? *local / identifier / "library" : data_dir / "library";

    // 11-13: the state, handed over before anything can reach it.
    auto state = std::make_unique<mirvane_lib::state::AppState>();
    state->config_path = config_path;
    state->log_dir = log_dir;
    state->default_save_dir = default_save_dir;
    state->exe_path = *exe_path;
    state->library_dir = library_dir;
    state->config = std::move(config);
    for (notices::StartupNotice& notice : found.take())
        state->startup_notices.add(std::move(notice));
    state->locale = mv_core::locale::Locale::load(language);
    // Taken before the state is moved into the app, after which the local pointer is empty.
    mv_core::capture_service::ServiceSettings service_settings = state->service_settings();
    app->set_state(std::move(state));

    // 14-16: the capture service with the ports of its events, and the
    // hot keys.
    app->set_service_events(std::make_unique<ServiceEvents>(app));
    auto service = mv_core::win::capture_service::start(
        std::move(service_settings), mv_media::win::gif_recording::record_gif,
        [app](mv_core::capture_service::ServiceEvent event) {
            on_service_event(app, std::move(event));
        });
    if (!service) return std::move(service).error();
    {
        // quit takes the service out of this field under the same lock.
        std::lock_guard lock(app->state().service_lock);
        app->state().service = std::make_unique<mv_core::win::capture_service::ServiceHandle>(
            std::move(service).value());
    }
    (void)win::hotkeys::register_hotkeys(app);

    // 17-18: the tray.
    if (auto tray = win::tray::create_tray_icon(app); !tray) return std::move(tray).error();

    // 19: the first start is recorded once; a failed write is tried again
    // by the next write of the settings or the next start.
    {
        mirvane_lib::state::AppState& shared = app->state();
        // Held over the check, the change and the save, so no other holder of the lock can alter
        // the settings between them.
        std::unique_lock lock(shared.config_lock);
        if (!shared.config.state.first_run_done) {
            shared.config.state.first_run_done = true;
            (void)mv_core::config::Config::save(shared.config_path, shared.config);
        }
    }

    // 20: what the command line asked for. Started to the tray, the main
    // window is prepared hidden for the first click on the icon.
    const StartAction action = first_start_action(args);
    carry_out(app, action);
    if (action.kind == StartAction::Kind::Nothing) prepare_main_window(app);
    return {};
}

}  // namespace mirvane_lib::win::app
