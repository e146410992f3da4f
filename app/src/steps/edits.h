#pragma once

// The step-list edits of the pages, on a session the caller holds under
// AppState::steps_lock. Pure; no events.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/src/steps/session.h"

namespace mirvane_lib::steps {

// A guide title as typed: control characters dropped, at most 120
// characters kept, then trimmed of white space. Empty means "keep the old".
std::string clean_title(std::string_view title);
// A step text as typed: control characters but line feeds dropped and at
// most 500 characters kept; trimmed when applied.
std::string clean_text(std::string_view text);

enum class Direction : std::uint8_t { Up, Down };

// Swaps the first step with `uid` with its neighbour; nothing at either end
// or for an unknown uid.
void move_step(StepsSession& session, std::uint64_t uid, Direction direction);
void delete_step(StepsSession& session, std::uint64_t uid);
// A cleaned title; an empty one leaves the title as it was.
void set_title(StepsSession& session, const std::string& cleaned);
// A cleaned text, trimmed, even when empty; the step counts as edited from
// then on.
void set_text(StepsSession& session, std::uint64_t uid, std::string_view cleaned);

}  // namespace mirvane_lib::steps
