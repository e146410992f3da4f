#include <string>

#include "app/src/win/steps/context.h"

namespace mirvane_lib::steps {

// The program is not linked with the recognition library yet; every label
// read ends as "no label" with this reason in the log.
RecognizedLines recognize_label_text(state::AppState&, const mv_core::image::Image&) {
    return std::string("text recognition is not part of this build");
}

}  // namespace mirvane_lib::steps
