#pragma once

#include <windows.h>

namespace mirvane_lib::test {

// Points this program's imports of a system function at a replacement for
// the scope's life, so that a test can count what the code under test
// allocates and frees through the system.
class ImportHook {
public:
    ImportHook(const char* function, void* replacement) noexcept;
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    // False when the program does not import the function.
    bool installed() const noexcept { return original_ != nullptr; }
    void* original() const noexcept { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace mirvane_lib::test
