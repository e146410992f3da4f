#pragma once

#include <string_view>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::capture {

// "region", "window", "monitor" or "all": what a capture shows, as file
// names, history rows and workflow rules name it.
std::string_view source_word(const CaptureSource& source);

// What a capture's file name is rendered from: its own time (so every save
// of it renders the same), its size, the source word, and the executable of
// a window source when known.
mv_core::naming::NamingContext naming_context(const CaptureRecord& record);

mv_core::naming::ConflictPolicy naming_policy(mv_core::config::ConflictPolicy policy);

}  // namespace mirvane_lib::capture
