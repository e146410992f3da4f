#include "app/src/win/app/app.h"

namespace mirvane_lib::app {

App::~App() {
    // The shell goes first: its frames still call into the view.
    state_.reset();
    shell_.reset();
    view_.reset();
    if (host_) host_->stop();
}

}  // namespace mirvane_lib::app
