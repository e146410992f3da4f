// Holds the Windows clipboard open, as a slow or stuck program does, so
// that every other program's copy meets a busy clipboard.
//   hold_clipboard.exe SECONDS
// Prints "held" once the clipboard is open, and closes it after SECONDS.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? atoi(argv[1]) : 30;
    if (!OpenClipboard(NULL)) {
        printf("failed %lu\n", GetLastError());
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    Sleep((DWORD)seconds * 1000);
    CloseClipboard();
    return 0;
}
