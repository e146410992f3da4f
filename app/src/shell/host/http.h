#pragma once

// The HTTP library, with the same settings in every file that includes it.
// The server runs on poll(), so that descriptors above FD_SETSIZE work.
#define CPPHTTPLIB_USE_POLL
#include <httplib.h>
