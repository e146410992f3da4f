/*
 * Defines AppState's constructor and destructor where the session, capture and pin service headers
 * are included.
 */
#include "app/src/state/app_state.h"

#include "app/src/steps/session.h"
#include "mv-core/src/win/capture_service/service.h"
#include "mv-core/src/win/pin/service.h"

namespace mirvane_lib::state {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace mirvane_lib::state
