// Lists the buttons of the dialogs on the screen, so that a test can click
// them where a user sees them:
//   dialog_buttons.exe
// Prints one line per button, UTF-8: dialog title, tab, button text, tab,
// the button's screen rectangle as "x y width height".
#include <windows.h>

#include <stdio.h>

static void print_utf8(const wchar_t* text) {
    char out[1024];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
    if (n > 0) fputs(out, stdout);
}

static BOOL CALLBACK each_button(HWND child, LPARAM title) {
    wchar_t name[32];
    wchar_t text[256];
    RECT rect;
    if (!IsWindowVisible(child) || !GetClassNameW(child, name, 32) || lstrcmpiW(name, L"Button"))
        return TRUE;
    GetWindowTextW(child, text, 256);
    GetWindowRect(child, &rect);
    print_utf8((const wchar_t*)title);
    fputs("\t", stdout);
    print_utf8(text);
    printf("\t%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top);
    return TRUE;
}

static BOOL CALLBACK each_window(HWND hwnd, LPARAM unused) {
    wchar_t name[32];
    wchar_t title[256];
    (void)unused;
    if (!IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 32) || lstrcmpW(name, L"#32770"))
        return TRUE;
    GetWindowTextW(hwnd, title, 256);
    EnumChildWindows(hwnd, each_button, (LPARAM)title);
    return TRUE;
}

int main(void) {
    EnumWindows(each_window, 0);
    fflush(stdout);
    return 0;
}
