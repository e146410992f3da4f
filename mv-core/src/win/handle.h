#pragma once

#include <windows.h>

#include <objbase.h>

#include <utility>

namespace mv_core::win {

// Owns one Win32 handle; the traits give its invalid value and how it is
// closed. Move-only.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    explicit UniqueHandle(Handle h = Traits::invalid()) noexcept : handle_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::invalid(); }
    // Gives the handle up, once the system has taken it.
    Handle release() noexcept { return std::exchange(handle_, Traits::invalid()); }
    void reset(Handle h = Traits::invalid()) noexcept {
        const Handle old = std::exchange(handle_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }
    // Where a call that hands out a new handle writes it; the old one is
    // closed first.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }

private:
    Handle handle_;
};

struct FileTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { CloseHandle(h); }
};

// Most handles are null when absent; the traits below add how each closes.
template <typename H>
struct NullWhenAbsent {
    using Handle = H;
    static Handle invalid() noexcept { return nullptr; }
};

struct KernelTraits : NullWhenAbsent<HANDLE> {  // events, threads, processes
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
template <typename T>
struct GdiTraits : NullWhenAbsent<T> {
    static void close(T h) noexcept { DeleteObject(h); }
};
struct MemoryDcTraits : NullWhenAbsent<HDC> {
    static void close(HDC h) noexcept { DeleteDC(h); }
};
struct WindowTraits : NullWhenAbsent<HWND> {
    static void close(HWND h) noexcept { DestroyWindow(h); }
};
struct GlobalTraits : NullWhenAbsent<HGLOBAL> {
    static void close(HGLOBAL h) noexcept { GlobalFree(h); }
};
struct RegistryKeyTraits : NullWhenAbsent<HKEY> {
    static void close(HKEY h) noexcept { RegCloseKey(h); }
};
// A wait of the thread pool (RegisterWaitForSingleObject). Unregistering
// waits for a callback that is running, so that what it reads outlives it.
struct RegisteredWaitTraits : NullWhenAbsent<HANDLE> {
    static void close(HANDLE h) noexcept { UnregisterWaitEx(h, INVALID_HANDLE_VALUE); }
};
struct HookTraits : NullWhenAbsent<HHOOK> {
    static void close(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};
struct IconTraits : NullWhenAbsent<HICON> {
    static void close(HICON h) noexcept { DestroyIcon(h); }
};
struct MenuTraits : NullWhenAbsent<HMENU> {
    static void close(HMENU h) noexcept { DestroyMenu(h); }
};
// Memory the system allocated with LocalAlloc for the caller to free
// (FormatMessageW's buffer, a SID's text, CommandLineToArgvW's array).
template <typename T>
struct LocalTraits : NullWhenAbsent<T*> {
    static void close(T* h) noexcept { LocalFree(h); }
};
// Memory a COM call allocated for the caller (a known folder's path, a
// shell item's name).
template <typename T>
struct TaskMemoryTraits : NullWhenAbsent<T*> {
    static void close(T* h) noexcept { CoTaskMemFree(h); }
};

using UniqueFile = UniqueHandle<FileTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueBitmap = UniqueHandle<GdiTraits<HBITMAP>>;
using UniqueFont = UniqueHandle<GdiTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiTraits<HBRUSH>>;
using UniquePen = UniqueHandle<GdiTraits<HPEN>>;
using UniqueRegion = UniqueHandle<GdiTraits<HRGN>>;
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
using UniqueRegisteredWait = UniqueHandle<RegisteredWaitTraits>;
using UniqueHook = UniqueHandle<HookTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
template <typename T>
using UniqueLocal = UniqueHandle<LocalTraits<T>>;
template <typename T>
using UniqueTaskMemory = UniqueHandle<TaskMemoryTraits<T>>;

// The DC of a window (or of the screen, for a null window), released with
// the window it came from.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects a GDI object into a DC for the scope's life.
class SelectionScope {
public:
    SelectionScope(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectionScope() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace mv_core::win
