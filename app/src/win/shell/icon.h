#pragma once

#include <windows.h>

#include "app/src/shell/identity.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

struct IconTraits {
    using Handle = HICON;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DestroyIcon(h); }
};
using UniqueIcon = mv_core::win::UniqueHandle<IconTraits>;

// The image as an icon; null when it is empty or malformed.
UniqueIcon make_icon(const mirvane_lib::shell::IconImage& image);

}  // namespace mirvane_lib::win::shell
