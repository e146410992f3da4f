// A second process for the Windows tests: it owns windows or holds the
// clipboard so that tests see another program's state. It signals the
// named event `ready` once set up and ends when the named event `quit` is
// set (or after a minute, should the test die).
//   mv-core-test-helper window READY QUIT X Y W H TITLE [topmost]
//   mv-core-test-helper hold-clipboard READY QUIT
//   mv-core-test-helper paste-dib READY QUIT SIZE   (ready when the CF_DIB
//     it reads holds SIZE bytes and a bitmap header)
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kWindowClass[] = L"MirvaneTestHelper";
constexpr DWORD kLifetimeMs = 60000;

LRESULT CALLBACK paint_grey(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// Pumps messages until `quit` is set or the lifetime ends.
void wait_for(HANDLE quit) {
    const ULONGLONG end = GetTickCount64() + kLifetimeMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        const DWORD woke =
            MsgWaitForMultipleObjects(1, &quit, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

int show_window(HANDLE ready, HANDLE quit, wchar_t** args, int count) {
    if (count < 5) return 2;
    WNDCLASSW wc{};
    wc.lpfnWndProc = paint_grey;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);
    const bool topmost = count > 5 && std::wcscmp(args[5], L"topmost") == 0;
    HWND window = CreateWindowExW(
        topmost ? WS_EX_TOPMOST : 0, kWindowClass, args[4], WS_POPUP | WS_VISIBLE, _wtoi(args[0]),
        _wtoi(args[1]), _wtoi(args[2]), _wtoi(args[3]), nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 3;
    UpdateWindow(window);
    SetEvent(ready);
    wait_for(quit);
    DestroyWindow(window);
    return 0;
}

int hold_clipboard(HANDLE ready, HANDLE quit) {
    if (!OpenClipboard(nullptr)) return 3;
    SetEvent(ready);
    WaitForSingleObject(quit, kLifetimeMs);
    CloseClipboard();
    return 0;
}

// Reads the clipboard's bitmap as a pasting program does: another
// program's delayed formats are made for this read.
int paste_dib(HANDLE ready, HANDLE quit, wchar_t** args, int count) {
    if (count < 1) return 2;
    const SIZE_T size = static_cast<SIZE_T>(_wtoi64(args[0]));
    if (!OpenClipboard(nullptr)) return 3;
    bool whole = false;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data))) {
            whole = GlobalSize(data) >= size && header->biSize == sizeof(BITMAPINFOHEADER);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!whole) return 4;
    SetEvent(ready);
    WaitForSingleObject(quit, kLifetimeMs);
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 4) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, args[2]);
    HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, args[3]);
    if (!ready || !quit) return 2;
    const std::wstring mode = args[1];
    int status = 2;
    if (mode == L"window") status = show_window(ready, quit, args + 4, count - 4);
    if (mode == L"hold-clipboard") status = hold_clipboard(ready, quit);
    if (mode == L"paste-dib") status = paste_dib(ready, quit, args + 4, count - 4);
    CloseHandle(ready);
    CloseHandle(quit);
    LocalFree(args);
    return status;
}
