#include "mv-core/src/win/pin/warn.h"
#include "mv-core/src/win/pin/window.h"

namespace mv_core::win::pin {

// The clipboard writer is not part of this build yet: say so rather than
// pretend the copy happened.
void copy_pin(const PinWindow&) { warn("pin copy: the clipboard writer is not available"); }

}  // namespace mv_core::win::pin
