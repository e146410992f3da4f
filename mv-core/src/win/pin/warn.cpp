#include "mv-core/src/win/pin/warn.h"

#include <windows.h>

#include <string>

#include "mv-core/src/win/utf16.h"

namespace mv_core::win::pin {

void warn(std::string_view message) noexcept {
    try {
        // Until the process logger exists, the debugger's output is the only sink.
        const std::wstring line = L"WARN mv_core::win::pin: " + to_utf16(message) + L"\n";
        OutputDebugStringW(line.c_str());
    } catch (...) {
    }
}

}  // namespace mv_core::win::pin
