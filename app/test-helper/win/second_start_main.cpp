// A second start of the shell for the tests: claims the single-instance
// guard with the identifier given first and hands the rest of its command
// line to the running instance. Exit code 0: handed over; 1: it found no
// running instance; 2: the hand-over failed.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/src/shell/forwarded_start.h"
#include "app/src/win/shell/single_instance.h"
#include "mv-core/src/win/utf16.h"

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 2) return 2;
    const std::string identifier = mv_core::win::to_utf8(argv[1]);
    mirvane_lib::shell::ForwardedStart start;
    start.args.push_back(mv_core::win::to_utf8(argv[0]));
    for (int i = 2; i < count; ++i) start.args.push_back(mv_core::win::to_utf8(argv[i]));
    LocalFree(argv);
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    start.working_folder = mv_core::win::to_utf8(folder);

    auto guard = mirvane_lib::win::shell::InstanceListener::claim(identifier);
    if (!guard) return 2;
    if ((*guard)->first()) return 1;
    return (*guard)->forward(start) ? 0 : 2;
}
