#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace mv_core::pin {

// A message to the pin thread.
struct PinCommand {
    // Shows a pin: width × height pixels of four bytes (blue, green, red,
    // fourth byte, rows top down without gaps) with the top-left pixel at
    // screen position (x, y) in physical pixels.
    struct Show {
        std::vector<std::uint8_t> pixels;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    struct CloseAll {};    // every pin is asked to close
    struct ReleaseAll {};  // click-through pins become clickable again
    struct Raise {};       // the pins go above every other window again
    struct Shutdown {};    // every pin is destroyed and the thread ends

    std::variant<Show, CloseAll, ReleaseAll, Raise, Shutdown> value;
};

}  // namespace mv_core::pin
