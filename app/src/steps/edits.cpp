/*
 * Cleans typed titles and texts and applies the pages' edits to a session's step list. Cleaning
 * needs only the string, so it can be done before the session is locked; the edits then change the
 * session in place. Steps are found by uid, not by position, and an unknown uid changes nothing.
 */
#include "app/src/steps/edits.h"

#include <algorithm>
#include <utility>

#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::steps {

namespace {

// At most `limit` characters of `text` without its control characters,
// keeping line feeds when asked.
std::string without_controls(std::string_view text, std::size_t limit, bool keep_line_feeds) {
    std::string kept;
    std::size_t count = 0;
    // Counts kept characters, not bytes, and dropped ones do not use up the limit: "a", tab, "b"
    // with a limit of 2 gives "ab". The loop ends only if front_char reports a length of at least
    // 1.
    while (!text.empty() && count < limit) {
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        if (!mv_core::text::is_control_char(c.code) || (keep_line_feeds && c.code == U'\n')) {
            kept.append(text.substr(0, c.length));
            ++count;
        }
        text.remove_prefix(c.length);
    }
    return kept;
}

}  // namespace

std::string clean_title(std::string_view title) {
    // The cut comes before the trim, so leading blanks count: three spaces and 120 letters leave
    // 117 letters.
    return std::string(mv_core::text::trim_unicode_space(without_controls(title, 120, false)));
}

std::string clean_text(std::string_view text) { return without_controls(text, 500, true); }

void move_step(StepsSession& session, std::uint64_t uid, Direction direction) {
    auto& steps = session.steps;
    const auto found = std::find_if(steps.begin(), steps.end(),
                                    [uid](const StepRecord& step) { return step.uid == uid; });
    if (found == steps.end()) return;
    // The end checks keep the iterator inside the list; the first step has no neighbour above, the
    // last none below.
    if (direction == Direction::Up && found != steps.begin()) {
        std::iter_swap(found, found - 1);
    } else if (direction == Direction::Down && found + 1 != steps.end()) {
        std::iter_swap(found, found + 1);
    }
}

void delete_step(StepsSession& session, std::uint64_t uid) {
    std::erase_if(session.steps, [uid](const StepRecord& step) { return step.uid == uid; });
}

void set_title(StepsSession& session, const std::string& cleaned) {
    if (!cleaned.empty()) session.title = cleaned;
}

void set_text(StepsSession& session, std::uint64_t uid, std::string_view cleaned) {
    StepRecord* step = session.find(uid);
    if (!step) return;
    step->text = std::string(mv_core::text::trim_unicode_space(cleaned));
    // From here on a late label or a double click no longer rewrites the text.
    step->edited = true;
}

}  // namespace mirvane_lib::steps
