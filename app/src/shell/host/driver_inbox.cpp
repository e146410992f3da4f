/*
 * Turns posted page pictures, cursor names and clipboard text into calls of the surface handlers.
 * Frame and cursor posts must name a known window first; then the body is checked and parsed, and
 * the result goes to a copy of the handlers taken under the mutex. The first failed check decides
 * the error status, while a post that passes them all gets the default 204.
 */
#include "app/src/shell/host/driver_inbox.h"

#include <optional>
#include <span>

#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell::host {
namespace {

constexpr std::string_view kLogTarget = "mirvane_lib::shell";

bool is_media_type(std::string_view content_type, std::string_view wanted) {
    // Parameters are cut off before comparing, so "image/PNG ; x=1" becomes "image/PNG" and
    // matches. Without a ';' the find gives npos and the whole value stays.
    content_type = content_type.substr(0, content_type.find(';'));
    while (!content_type.empty() && content_type.back() == ' ') content_type.remove_suffix(1);
    return mv_core::text::equals_ignoring_case(content_type, wanted);
}

// The string member `name` of a JSON object body.
std::optional<std::string> string_member(std::string_view body, const char* name) {
    auto tree = mv_core::json::parse_tree(body);
    // Bad JSON, a body that is no object, a missing member and a member of another type all end as
    // nothing, so the caller answers each with the same 400.
    if (!tree || !tree->is_object()) return std::nullopt;
    const auto at = tree->find(name);
    if (at == tree->end() || !at->is_string()) return std::nullopt;
    return at->get<std::string>();
}

DriverInbox::Answer refused(int status, std::string text) { return {status, std::move(text)}; }

}  // namespace

void DriverInbox::set_handlers(PageSurfaceHandlers handlers) {
    std::lock_guard lock(mutex_);
    handlers_ = std::move(handlers);
}

// Returns a copy so that handlers run without the mutex held; one that calls set_handlers() does
// not deadlock. A handler just replaced may therefore still be running, or be called once more, by
// a post that took its copy earlier.
PageSurfaceHandlers DriverInbox::handlers() const {
    std::lock_guard lock(mutex_);
    return handlers_;
}

DriverInbox::Answer DriverInbox::frame(const std::string& label, std::string_view content_type,
                                       std::string_view body) {
    if (!is_window_(label)) return refused(404, "unknown window");
    if (!is_media_type(content_type, "image/png")) return refused(415, "not a PNG");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    auto image = mv_core::image::png::decode_png(std::span(bytes, body.size()), kMaxFramePixels);
    if (!image) {
        mv_core::log::log_debug(kLogTarget, "page host: a page picture of " + label +
                                                " does not decode: " + image.error().display());
        return refused(400, "bad PNG");
    }
    PageSurfaceHandlers current = handlers();
    // With no handler set the picture is dropped, and the post still counts as accepted.
    if (current.frame) current.frame(label, std::move(image).value());
    return {};
}

DriverInbox::Answer DriverInbox::cursor(const std::string& label, std::string_view body) {
    if (!is_window_(label)) return refused(404, "unknown window");
    // Checked before parsing, so an oversized body costs no parse; exactly 4096 bytes still pass.
    if (body.size() > kMaxCursorBody) return refused(413, "body too large");
    const auto keyword = string_member(body, "cursor");
    if (!keyword) return refused(400, "no cursor");
    PageSurfaceHandlers current = handlers();
    if (current.cursor) current.cursor(label, system_cursor_for(*keyword));
    return {};
}

DriverInbox::Answer DriverInbox::clipboard(std::string_view body) {
    const auto text = string_member(body, "text");
    if (!text) return refused(400, "no text");
    PageSurfaceHandlers current = handlers();
    if (current.clipboard) current.clipboard(*text);
    return {};
}

}  // namespace mirvane_lib::shell::host
