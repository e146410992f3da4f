#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"

// Small wrappers around Windows services that several commands share. Paths
// and texts are UTF-8. None keeps state; any thread may call them.
namespace mv_core::win::system {

// The system's local time now.
LocalTime local_now();

// "10.0.22631": major, minor and build from RtlGetVersion, which does not lie
// about the version as GetVersionEx does; "unknown" when it cannot be had.
std::string os_version();

// Opens a file or link ("open") or a folder ("explore") with the shell.
// Fails with ErrorKind::Other "ShellExecute failed (<last error>)".
Status<> shell_execute(std::string_view verb, std::string_view target);

// Switches launch at sign-in for this executable: the Run value "Mirvane" of
// the current user, and on enabling the removal of Windows' own off switch
// for it. Fails with ErrorKind::Other naming the registry call.
Status<> set_autostart(bool enable, std::string_view executable);

// Whether the Run value names this executable (ASCII case ignored).
bool autostart_enabled(std::string_view executable);

// Starts Explorer, from the Windows folder, with the file selected; does not
// wait for it. Fails with ErrorKind::Io.
Status<> reveal_in_explorer(std::string_view path);

// Whether the Print Screen key opens the system's snipping tool; none when
// the setting was never made.
std::optional<bool> printscreen_opens_snipping();

}  // namespace mv_core::win::system
