// AppState away from Windows, for the native tests of its accessors: the
// capture service and the pin thread exist only on Windows, so their
// handles are never made here, and these empty stand-ins only let the
// state be destroyed.
#include "app/src/state/app_state.h"
#include "app/src/steps/session.h"

namespace mv_core::win::capture_service {
class ServiceHandle {};
}  // namespace mv_core::win::capture_service
namespace mv_core::win::pin {
class PinService {};
}  // namespace mv_core::win::pin

namespace mirvane_lib::state {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace mirvane_lib::state
