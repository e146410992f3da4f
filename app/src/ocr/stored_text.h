#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mv-core/src/base/result.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::ocr {

// Writes recognised text into the library row `id` when privacy.storeText
// is on (read now); with it off nothing is written and the call succeeds.
// A failure is logged by the library access and answers its locale key.
mv_core::Status<std::string> store_text_if_allowed(state::AppState& state, std::int64_t id,
                                                   std::string_view text);

}  // namespace mirvane_lib::ocr
