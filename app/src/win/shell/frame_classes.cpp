/*
 * Registers the two frame classes with Frame::proc and the owner class with the system's default
 * procedure; the first failure ends the chain and leaves later classes unregistered.
 */
#include "app/src/win/shell/frame_classes.h"

#include <windows.h>

#include "app/src/win/shell/frame.h"
#include "mv-core/src/win/window_class.h"

namespace mirvane_lib::win::shell {

bool register_frame_classes() {
    using mv_core::win::register_window_class;
    // A class brush may be given as a system colour index plus one, which keeps index 0 apart from
    // a null brush.
    const auto brush = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return register_window_class({kFrameClass, Frame::proc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                  IDC_ARROW, brush}) &&
           register_window_class({kShadowFrameClass, Frame::proc,
                                  CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_DROPSHADOW, IDC_ARROW,
                                  brush}) &&
           register_window_class({kOwnerClass, DefWindowProcW, 0, IDC_ARROW, brush});
}

}  // namespace mirvane_lib::win::shell
