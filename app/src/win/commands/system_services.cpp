/*
 * Sets the Windows-backed hooks of a Services record that the caller has already made. The lambdas
 * capture nothing, so they stay valid wherever the record is copied or moved.
 */
#include "app/src/win/commands/system_services.h"

#include <windows.h>

#include "app/src/commands/path_text.h"
#include "mv-core/src/win/screen.h"
#include "mv-core/src/win/system.h"
#include "mv-ocr/src/win/ocr_engine.h"

namespace mirvane_lib::win::commands {

void add_system_services(mirvane_lib::commands::Services& services) {
    namespace system = mv_core::win::system;
    services.monitors = [] { return mv_core::win::screen::list_monitors(); };
    services.virtual_screen = [] {
        // Left, top, width and height, in that order. A 1920 by 1080 monitor directly left of an
        // equal primary one gives -1920, 0, 3840, 1080, so left and top may be negative.
        return mv_core::Rect{
            GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    };
    services.snipping_key = [] { return system::printscreen_opens_snipping(); };
    services.autostart_enabled = [](const std::filesystem::path& exe) {
        return system::autostart_enabled(mirvane_lib::commands::path_text(exe));
    };
    services.os_version = [] { return system::os_version(); };
    services.ocr_engine = [] {
        // The Windows Runtime engine only where it has a language installed.
        const bool windows =
            &mv_ocr::win::platform_backend() == mv_ocr::win::windows_runtime_backend();
        // The test above compares addresses, so a null pointer from windows_runtime_backend also
        // gives "tesseract".
        return std::string(windows ? "windows" : "tesseract");
    };
    services.local_now = [] { return system::local_now(); };
    services.shell_execute = [](std::string_view verb, std::string_view target) {
        return system::shell_execute(verb, target);
    };
    services.reveal_in_explorer = [](std::string_view path) {
        return system::reveal_in_explorer(path);
    };
}

}  // namespace mirvane_lib::win::commands
