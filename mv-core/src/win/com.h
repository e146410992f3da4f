#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <utility>

#include "mv-core/src/win/handle.h"

namespace mv_core::win {

// Owns one reference to a COM interface; released when it goes. Move-only:
// a second reference is taken explicitly, with share() or as().
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : ptr_(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    // Takes over a reference the caller already holds.
    static ComPtr adopt(T* ptr) noexcept {
        ComPtr owned;
        owned.ptr_ = ptr;
        return owned;
    }
    // Takes a reference of its own to an interface someone else holds.
    static ComPtr share(T* ptr) noexcept {
        if (ptr) ptr->AddRef();
        return adopt(ptr);
    }

    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    // Where a call that hands out an interface writes it; the old one is
    // released first.
    T** put() noexcept {
        reset();
        return &ptr_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    // Gives the reference up to a caller that releases it.
    T* release() noexcept { return std::exchange(ptr_, nullptr); }
    void reset(T* ptr = nullptr) noexcept {
        if (T* old = std::exchange(ptr_, ptr)) old->Release();
    }

    // Asks the object for another of its interfaces.
    template <typename U>
    HRESULT as(const GUID& iid, ComPtr<U>& out) const noexcept {
        return ptr_->QueryInterface(iid, out.put_void());
    }

private:
    T* ptr_ = nullptr;
};

struct BstrTraits : NullWhenAbsent<BSTR> {
    static void close(BSTR h) noexcept { SysFreeString(h); }
};
using UniqueBstr = UniqueHandle<BstrTraits>;

// The apartment of the shell's dialogs and of a window thread that shows
// them.
constexpr DWORD kSingleThreadedApartment = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;

// COM on the calling thread for the scope's life. A thread already in an
// apartment of the other model stays in it, and then nothing is undone.
class ComApartment {
public:
    explicit ComApartment(DWORD model) noexcept : result_(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // True when the thread is in the apartment asked for, joined here or
    // before.
    bool joined() const noexcept { return SUCCEEDED(result_); }
    // True when the thread was already in the other model's apartment.
    bool other_model() const noexcept { return result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

}  // namespace mv_core::win
