#pragma once

// The small commands of the settings and welcome pages: preview_file_name,
// onboarding, open_folder and open_external.

#include "app/src/commands/services.h"

namespace mirvane_lib::settings {

// The two fixed targets open_external may open.
inline constexpr const char* kKeyboardSettings = "ms-settings:easeofaccess-keyboard";
// The contact address is a build setting (docs/legal/contact.txt).
inline constexpr const char* kSupportMail = "mailto:" MV_CONTACT_EMAIL;

// Reads the services' folders, clock, settings and shell as they are now.
void add_page_commands(commands::Services& services);

}  // namespace mirvane_lib::settings
