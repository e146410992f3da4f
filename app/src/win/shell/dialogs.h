#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/shell/dialog_options.h"
#include "app/src/shell/path_grants.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::win::shell {

// The native dialogs, run on the calling thread until the user answers.
// Each sets up COM for itself (a thread in the multithreaded apartment gets
// a helper thread in a single-threaded one, and waits for it). `owner` is a
// frame's native handle, or 0; the dialog is modal to it and sends it
// messages, so the owner's thread must keep pumping: the program opens them
// through Application::run_dialog.

// The folder the user picked, granted for writes inside it for the run;
// none when the user cancelled.
mv_core::Result<std::optional<std::string>> pick_folder(
    mirvane_lib::shell::PathGrants& grants, const mirvane_lib::shell::FolderDialogOptions& options,
    std::uintptr_t owner);

// The file the user chose, granted for one write; none when cancelled.
mv_core::Result<std::optional<std::string>> save_file(
    mirvane_lib::shell::PathGrants& grants, const mirvane_lib::shell::SaveDialogOptions& options,
    std::uintptr_t owner);

// The yes/no question; true for yes.
mv_core::Result<bool> confirm(const std::string& message, const std::string& title,
                              std::uintptr_t owner);

}  // namespace mirvane_lib::win::shell
