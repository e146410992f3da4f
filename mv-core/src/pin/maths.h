#pragma once

#include <cstdint>
#include <optional>

// The geometry, zoom and opacity rules of pin windows, apart from the
// windows so that native tests reach them. Sizes and positions are physical
// screen pixels.
namespace mv_core::pin {

inline constexpr float kMinScale = 0.1f;
inline constexpr float kMaxScale = 8.0f;
inline constexpr float kZoomStep = 1.1f;       // per wheel notch or key press
inline constexpr int kWheelDelta = 120;        // one notch
inline constexpr std::uint8_t kMinAlpha = 50;  // the wheel fades no further
inline constexpr std::uint8_t kClickThroughAlpha = 200;
inline constexpr int kFrame = 1;  // pixels of frame on each side
inline constexpr int kMinImageSide = 8;

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// v to the nearest integer, halves away from zero, saturated to 32 bits.
std::int32_t round_saturating(float v);

// The window size for an image at `scale`: each side at least 8 image
// pixels, plus the frame.
Size window_size(std::uint32_t width, std::uint32_t height, float scale);

// The scale clamped to kMinScale … kMaxScale; `current` for NaN.
float clamp_scale(float requested, float current);

// The window's new top-left corner when zooming from `old_scale` to
// `new_scale` keeps the image point under `anchor` in place.
Position anchored_origin(Position origin, Position anchor, float old_scale, float new_scale);

// The scale after `wheel_delta` (120 a notch, signed) of wheel rotation.
float wheel_scale(float scale, int wheel_delta);

// The alpha after Ctrl + `wheel_delta`: 25 a notch, within kMinAlpha … 255.
std::uint8_t wheel_alpha(std::uint8_t alpha, int wheel_delta);

// The alpha of an opacity level in percent (80 gives 204).
std::uint8_t alpha_for_level(int percent);

// Whether the menu marks `percent` for `alpha`: within 5 of its percent.
bool level_marked(int percent, std::uint8_t alpha);

// The alpha of a pin that becomes click-through.
std::uint8_t click_through_alpha(std::uint8_t alpha);

// Whether a pixel buffer of `length` bytes holds exactly width × height
// pixels of four bytes, computed without overflow.
bool pixels_fit(std::uint32_t width, std::uint32_t height, std::uint64_t length);

}  // namespace mv_core::pin
