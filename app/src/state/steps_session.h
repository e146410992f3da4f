#pragma once

// The step recorder's running session, as AppState holds it. The recorder
// is not part of the program yet; until it is, the session has no content,
// so that AppState (which owns it) can be built and destroyed.
namespace mirvane_lib::steps {

class StepsSession {};

}  // namespace mirvane_lib::steps
