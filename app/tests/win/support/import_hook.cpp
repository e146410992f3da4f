/*
 * Redirects the executable's calls to an imported function by overwriting the pointer in its
 * import address table. The constructor looks the slot up by name and keeps the old pointer, and
 * the destructor writes that pointer back. Other modules call through tables of their own and are
 * not affected.
 */
#include "app/tests/win/support/import_hook.h"

#include <cstring>

namespace mirvane_lib::test {
namespace {

// The import address table's entry for `function`, or null.
void** import_slot(const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (library->OriginalFirstThunk == 0) continue;  // no names to match
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The name table and the address table run in parallel, so both pointers advance together
        // and the match's index gives its slot.
        for (; name->u1.AddressOfData != 0; ++name, ++address) {
            // An import by ordinal holds a number here, not the offset of a name.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
                return reinterpret_cast<void**>(&address->u1.Function);
            }
        }
    }
    return nullptr;
}

void write_slot(void** slot, void* value) {
    DWORD old = 0;
    // The table's page may be read-only, so it is made writable for the one store and then gets
    // its old protection back.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

ImportHook::ImportHook(const char* function, void* replacement) noexcept
    : slot_(import_slot(function)) {
    if (!slot_) return;
    original_ = *slot_;
    write_slot(slot_, replacement);
}

ImportHook::~ImportHook() {
    if (slot_) write_slot(slot_, original_);
}

}  // namespace mirvane_lib::test
