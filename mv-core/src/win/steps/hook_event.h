#pragma once

// What reaches the hook thread's queue: the input the hook procedures saw,
// and the worker's count of delivered steps for the bubble.

#include <cstdint>
#include <variant>

#include "mv-core/src/geometry/geometry.h"

namespace mv_core::win::steps {

struct HookEvent {
    struct Click {
        std::uint32_t button = 0;  // 0 left, 1 right, 2 middle
        Point point;
    };
    struct Key {
        std::uint32_t vk = 0;
        std::uint32_t modifiers = 0;  // kMod* bits
    };
    struct Count {
        std::uint32_t delivered = 0;
    };
    std::variant<Click, Key, Count> value;
};

}  // namespace mv_core::win::steps
