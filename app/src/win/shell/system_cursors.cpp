/*
 * Maps the page's cursor kinds to the stock Windows cursors. Each case but None only settles a
 * resource id, and one LoadCursorW call at the end loads it.
 */
#include "app/src/win/shell/system_cursors.h"

#include <windows.h>

namespace mirvane_lib::win::shell {

namespace sh = mirvane_lib::shell;

HCURSOR system_cursor(sh::SystemCursor cursor) {
    // The starting value, so Arrow and a value outside the cases below both give the arrow.
    const wchar_t* id = IDC_ARROW;
    switch (cursor) {
        case sh::SystemCursor::Arrow:
            break;
        case sh::SystemCursor::Hand:
            id = IDC_HAND;
            break;
        case sh::SystemCursor::IBeam:
            id = IDC_IBEAM;
            break;
        case sh::SystemCursor::SizeAll:
            id = IDC_SIZEALL;
            break;
        case sh::SystemCursor::Cross:
            id = IDC_CROSS;
            break;
        case sh::SystemCursor::SizeWestEast:
            id = IDC_SIZEWE;
            break;
        case sh::SystemCursor::SizeNorthSouth:
            id = IDC_SIZENS;
            break;
        case sh::SystemCursor::SizeNorthwestSoutheast:
            id = IDC_SIZENWSE;
            break;
        case sh::SystemCursor::SizeNortheastSouthwest:
            id = IDC_SIZENESW;
            break;
        case sh::SystemCursor::No:
            id = IDC_NO;
            break;
        case sh::SystemCursor::Wait:
            id = IDC_WAIT;
            break;
        case sh::SystemCursor::AppStarting:
            id = IDC_APPSTARTING;
            break;
        case sh::SystemCursor::Help:
            id = IDC_HELP;
            break;
        case sh::SystemCursor::None:
            // Null is a result here, not a failure: SetCursor takes it as no cursor at all.
            return nullptr;
    }
    // A null module means the system's own cursors, which are shared: the caller must not destroy
    // the handle.
    return LoadCursorW(nullptr, id);
}

}  // namespace mirvane_lib::win::shell
