// A program whose window lies wholly beyond the right edge of the screen,
// as a window left on a monitor that was unplugged does. It takes the
// foreground, so that it is the active window.
//   offscreen_window.exe X Y
// Prints "shown" once the window is up, and runs until it is ended.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int main(int argc, char** argv) {
    const int x = argc > 1 ? atoi(argv[1]) : 2400;
    const int y = argc > 2 ? atoi(argv[2]) : 200;
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = L"OffscreenWindow";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Off the screen", WS_OVERLAPPEDWINDOW, x, y,
                                400, 300, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd) {
        printf("failed %lu\n", GetLastError());
        return 1;
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    printf("shown %ld %ld\n", rect.left, rect.top);
    fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
