/*
 * Checks how a choice from the overlay becomes a capture area. The first test expects the chosen
 * rectangle clipped to the screen, together with a capture source and, for a window, its candidate
 * index. The second expects an error when a pick leads to nothing that can be captured. Cancelling
 * sits between the two: the call succeeds but holds no area. The last test covers what happens
 * after the capture, where the capture mode can fill in a missing pick.
 */
#include "mv-core/src/capture_service/choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv_core::capture_service {
namespace {

using overlay::AfterCapture;
using overlay::OverlayChoice;

// The candidate {-50, 900, 400, 400} spans x -50 to 350 and y 900 to 1300, so clipping to the 3840
// by 1080 screen leaves {0, 900, 350, 180}.
TEST(ResolveChoice, MapsEachChoiceToAClippedAreaAndSource) {
    const Rect screen{0, 0, 3840, 1080};
    const std::vector<Rect> candidates = {
        {100, 100, 300, 200}, {-50, 900, 400, 400}, {5000, 0, 100, 100}};
    const std::vector<Rect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const struct {
        const char* name;
        OverlayChoice choice;
        std::optional<Rect> rect;  // none: cancelled
        CaptureSource source;
        // Index into candidates. Both window rows expect the same source value, so this field
        // alone tells which window was picked.
        std::optional<std::size_t> window;
    } cases[] = {
        {"region", OverlayChoice::of_region({10, 20, 30, 40}), Rect{10, 20, 30, 40},
         CaptureSource::region(), std::nullopt},
        {"window",
         OverlayChoice::of_window(0),
         Rect{100, 100, 300, 200},
         {CaptureSource::Kind::Window, {}, 0},
         0},
        {"window partly off the screen",
         OverlayChoice::of_window(1),
         Rect{0, 900, 350, 180},
         {CaptureSource::Kind::Window, {}, 0},
         1},
        {"second monitor", OverlayChoice::of_monitor(1), Rect{1920, 0, 1920, 1080},
         CaptureSource::of_monitor(1), std::nullopt},
        {"all monitors", OverlayChoice::all_monitors(), screen, CaptureSource::all_monitors(),
         std::nullopt},
        {"cancelled", OverlayChoice::cancelled(), std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = resolve_choice(c.choice, candidates, monitors, screen);
        ASSERT_TRUE(area) << area.error().display();
        // The outer result reports success or failure, the inner optional reports a cancelled
        // choice.
        ASSERT_EQ(area->has_value(), c.rect.has_value());
        if (!c.rect) continue;
        EXPECT_EQ((*area)->rect, *c.rect);
        EXPECT_EQ((*area)->source, c.source);
        EXPECT_EQ((*area)->window, c.window);
    }
}

TEST(ResolveChoice, RefusesPicksOutsideTheListsOrTheScreen) {
    const Rect screen{0, 0, 1920, 1080};
    // This window starts at x 5000 on a screen 1920 wide, so index 0 is a valid index whose
    // clipped area is empty. The other picks have indexes past the end of their lists.
    const std::vector<Rect> candidates = {{5000, 0, 100, 100}};
    const std::vector<Rect> monitors = {{0, 0, 1920, 1080}};
    const OverlayChoice choices[] = {OverlayChoice::of_window(0), OverlayChoice::of_window(1),
                                     OverlayChoice::of_monitor(1), OverlayChoice::of_monitor(5)};
    for (const auto& choice : choices) {
        SCOPED_TRACE(debug_text(choice));
        auto area = resolve_choice(choice, candidates, monitors, screen);
        ASSERT_FALSE(area);
        EXPECT_EQ(area.error().kind(), ErrorKind::EmptySelection);
    }
}

// A pick made by the user wins over the mode. Text mode with None becomes Text, while Region mode
// with None stays None.
TEST(AfterCapture, TextCaptureWithoutAKeyIsReadAsText) {
    using V = CaptureMode::Variant;
    const struct {
        V mode;
        AfterCapture picked, after;
    } cases[] = {
        {V::Text, AfterCapture::None, AfterCapture::Text},
        {V::Text, AfterCapture::Pin, AfterCapture::Pin},
        {V::Region, AfterCapture::None, AfterCapture::None},
        {V::Region, AfterCapture::Text, AfterCapture::Text},
        {V::FixedSize, AfterCapture::Edit, AfterCapture::Edit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(after_capture(CaptureMode(c.mode), c.picked), c.after);
    }
}

}  // namespace
}  // namespace mv_core::capture_service
