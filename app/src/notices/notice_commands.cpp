/*
 * Hands the queued startup notices to a page as one JSON list; the command borrows `notices`,
 * which must outlive it.
 */
#include "app/src/notices/notice_commands.h"

namespace mirvane_lib::notices {

void add_notice_commands(commands::Services& services, StartupNotices& notices) {
    commands::add(services, {"startup_notices", commands::kMainThread},
                  [&notices](const shell::host::CommandCall&) {
                      return shell::host::CommandAnswer(to_json(notices.take()));
                  });
}

}  // namespace mirvane_lib::notices
