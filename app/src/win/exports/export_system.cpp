/*
 * Builds the export commands' hooks: claims on a target file or folder, a file list for the
 * clipboard, and facts about the machine taken from an existing Services record.
 */
#include "app/src/win/exports/export_system.h"

#include <optional>
#include <string>

#include "app/src/exports/export_access.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/win/clipboard.h"

namespace mirvane_lib::win::exports {

mirvane_lib::exports::ExportSystem export_system(mirvane_lib::shell::PathGrants& grants,
                                                 const std::filesystem::path& library_dir,
                                                 const mirvane_lib::commands::Services& services) {
    mirvane_lib::exports::ExportSystem system;
    // Made into text once and copied into both claim hooks, so library_dir may go away after this
    // call, unlike grants, which they hold by reference.
    const std::string library = mv_core::files::path_text(library_dir);
    system.claim_file = [&grants, library](std::string_view path) {
        return mirvane_lib::exports::claim_export_file(grants, library, path);
    };
    system.claim_folder = [&grants, library](std::string_view dir) {
        return mirvane_lib::exports::claim_export_folder(grants, library, dir);
    };
    system.put_files = [](std::span<const std::string> files) {
        return mv_core::win::clipboard::put(std::nullopt, std::nullopt, files);
    };
    // The library's text step (stored text, else recognition) plugs in
    // here; until then a report carries the texts the library has stored.
    system.monitors = services.monitors;
    // The hooks are copied as they are now, so services must be filled before this call; later
    // changes to it do not arrive here.
    system.os_version = services.os_version;
    system.local_now = services.local_now;
    return system;
}

}  // namespace mirvane_lib::win::exports
