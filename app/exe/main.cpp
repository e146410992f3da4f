// Mirvane.exe: everything happens in the application's run function.
#include "app/src/win/app/run.h"

int main() { return mirvane_lib::win::app::run(); }
