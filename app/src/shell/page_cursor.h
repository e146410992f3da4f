#pragma once

#include <string_view>

namespace mirvane_lib::shell {

// The system cursors a frame shows for its page's CSS cursor.
enum class SystemCursor {
    Arrow,
    Hand,
    IBeam,
    SizeAll,
    Cross,
    SizeWestEast,
    SizeNorthSouth,
    SizeNorthwestSoutheast,
    SizeNortheastSouthwest,
    No,
    Wait,
    AppStarting,
    Help,
    None,  // no cursor at all
};

// The cursor for a CSS cursor keyword; the arrow for any other text.
SystemCursor system_cursor_for(std::string_view keyword);

}  // namespace mirvane_lib::shell
