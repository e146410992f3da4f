#pragma once

#include "app/src/commands/services.h"
#include "app/src/notices/startup_notices.h"

namespace mirvane_lib::notices {

// "startup_notices": answers the notices not shown yet, [{"key", "file"}, …],
// and forgets them, so each is shown once.
void add_notice_commands(commands::Services& services, StartupNotices& notices);

}  // namespace mirvane_lib::notices
