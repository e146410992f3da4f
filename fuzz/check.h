#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property a fuzz target holds its code to. A broken one stops the run
// with the reason, and libFuzzer keeps the input that broke it.
#define MV_FUZZ_CHECK(condition, what)                                                   \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, \
                         std::string_view(what).data());                                 \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

namespace mv_fuzz {

// The input as text (any bytes, not only UTF-8).
inline std::string_view as_text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace mv_fuzz
