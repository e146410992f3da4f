/*
 * Passes the target to shell_execute with the verb "open" and turns a failure into its display
 * text.
 */
#include "mv-ocr/src/actions/win/system_shell.h"

#include "mv-core/src/win/system.h"

namespace mv_ocr::actions::win {

mv_core::Status<std::string> open_with_shell(std::string_view target) {
    mv_core::Status<> opened = mv_core::win::system::shell_execute("open", target);
    if (!opened) return opened.error().display();
    return {};
}

}  // namespace mv_ocr::actions::win
