#pragma once

#include <string>
#include <string_view>

#include "mv-core/src/base/result.h"

namespace mv_ocr::actions::win {

// The shell seam of open_text_action on Windows: ShellExecuteW with the verb
// "open", no owner window and SW_SHOWNORMAL. Main thread, synchronous.
mv_core::Status<std::string> open_with_shell(std::string_view target);

}  // namespace mv_ocr::actions::win
