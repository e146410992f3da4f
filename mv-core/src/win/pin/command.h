#pragma once

#include "mv-core/src/pin/command.h"

namespace mv_core::win::pin {

// The thread message that tells the pin thread to drain its commands
// (WM_APP + 7), both parameters 0.
inline constexpr unsigned kWakeMessage = 0x8000 + 7;

// The commands themselves live outside win/, for the code that makes them.
using mv_core::pin::PinCommand;

}  // namespace mv_core::win::pin
