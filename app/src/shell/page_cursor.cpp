/*
 * Maps CSS cursor keywords to system cursors by a linear search of a constant table.
 */
#include "app/src/shell/page_cursor.h"

namespace mirvane_lib::shell {
namespace {

// One row of the table. Several keywords may share a cursor, as ew-resize and col-resize do, but a
// second row for the same keyword would have no effect, since the first match wins.
struct CursorName {
    std::string_view keyword;
    SystemCursor cursor;
};

// Windows has no grab hands: the pointing hand offers a grab, the four-way
// arrow shows one going on.
constexpr CursorName kCursors[] = {
    {"default", SystemCursor::Arrow},
    {"auto", SystemCursor::Arrow},
    {"pointer", SystemCursor::Hand},
    {"text", SystemCursor::IBeam},
    {"vertical-text", SystemCursor::IBeam},
    {"move", SystemCursor::SizeAll},
    {"grab", SystemCursor::Hand},
    {"grabbing", SystemCursor::SizeAll},
    {"crosshair", SystemCursor::Cross},
    {"ew-resize", SystemCursor::SizeWestEast},
    {"col-resize", SystemCursor::SizeWestEast},
    {"ns-resize", SystemCursor::SizeNorthSouth},
    {"row-resize", SystemCursor::SizeNorthSouth},
    {"nwse-resize", SystemCursor::SizeNorthwestSoutheast},
    {"nesw-resize", SystemCursor::SizeNortheastSouthwest},
    {"not-allowed", SystemCursor::No},
    {"no-drop", SystemCursor::No},
    {"wait", SystemCursor::Wait},
    {"progress", SystemCursor::AppStarting},
    {"help", SystemCursor::Help},
    {"none", SystemCursor::None},
};

}  // namespace

SystemCursor system_cursor_for(std::string_view keyword) {
    for (const CursorName& entry : kCursors) {
        // The match is exact and case-sensitive: "Pointer" gets the arrow, as does a keyword
        // without a row, such as "zoom-in".
        if (entry.keyword == keyword) return entry.cursor;
    }
    return SystemCursor::Arrow;
}

}  // namespace mirvane_lib::shell
