#pragma once

// The commands of the preview card and the main window's last capture:
// copying, saving, deleting and pinning a recent capture, and the small
// commands beside them. Their bodies go into the services' registry; the
// page host runs each on the thread registered with it.

#include <cstddef>
#include <cstdint>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/capture_system.h"
#include "app/src/commands/services.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::capture {

inline constexpr std::size_t kCopyTextLimit = 65536;  // bytes of UTF-8
// Pixels a stored PNG may decode to for a pin.
inline constexpr std::uint64_t kPinPixelLimit = 268435456;

// get_capture, capture_copy, capture_save, capture_save_as,
// capture_delete_file, capture_pin, copy_text, pins_release,
// pins_close_all, capture_delayed and close_preview. `state` outlives the
// services.
void add_capture_commands(commands::Services& services, state::AppState& state,
                          CaptureSystem system);

// Writes the record's saved path (or none) into its history row; a record
// without a row has nothing to update. Failures are logged only.
void set_capture_saved_path(state::AppState& state, const CaptureRecord& record);

// Sets state.onboarding.pinned and writes the settings file under the write
// lock, once: a flag already set writes nothing. A write error is dropped
// (the flag stays set in memory).
void set_settings_flag_and_save(state::AppState& state);

}  // namespace mirvane_lib::capture
