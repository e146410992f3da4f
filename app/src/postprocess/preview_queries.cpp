/*
 * Builds short name=value query strings and the JSON payload for a failed capture. error_query and
 * failed_payload carry the same mode and key in two forms, one as encoded text and one as a tree.
 */
#include "app/src/postprocess/preview_queries.h"

#include "mv-core/src/json/writer.h"

namespace mirvane_lib::postprocess {

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // A minimum only: each encoded byte takes three characters, so the string may still grow.
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_';
        if (plain) {
            out += c;
        } else {
            out += '%';
            // The high half comes first: a space, 0x20, gives "%20", and the two bytes C3 A9 give
            // "%C3%A9".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string capture_query(std::uint64_t id, CardView view) {
    std::string query = "id=" + std::to_string(id);
    if (view == CardView::Text) query += "&view=text";
    return query;
}

std::string editor_query(std::uint64_t id) { return "capture=" + std::to_string(id); }

std::string gif_query(std::uint64_t id) { return "gif=" + std::to_string(id); }

std::string error_query(std::string_view key, const mv_core::capture_service::CaptureMode& mode) {
    // Encoding turns the JSON's quotes into "%22" and keeps any "&" or "=" in a value from
    // splitting the query.
    return "error=" + percent_encode(key) +
           "&mode=" + percent_encode(mv_core::json::write_compact(mode.serialize()));
}

mv_core::json::OrderedTree failed_payload(const mv_core::capture_service::CaptureMode& mode,
                                          std::string key, std::string detail) {
    mv_core::json::OrderedTree payload = mv_core::json::OrderedTree::object();
    payload["mode"] = mode.serialize();
    payload["key"] = std::move(key);
    payload["detail"] = std::move(detail);
    return payload;
}

}  // namespace mirvane_lib::postprocess
