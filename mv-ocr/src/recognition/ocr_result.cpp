#include "mv-ocr/src/recognition/ocr_result.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace mv_ocr::recognition {
namespace {

// Numbers held as 32-bit floats, so that they are written in their own
// shortest form (0.1f as 0.1, not as the double 0.10000000149011612).
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

Json word_json(const OcrWord& word) {
    Json out = Json::object();
    out["text"] = word.text;
    out["x"] = word.x;
    out["y"] = word.y;
    out["w"] = word.w;
    out["h"] = word.h;
    return out;
}

}  // namespace

std::string to_json(const OcrResult& result) {
    Json lines = Json::array();
    for (const OcrLine& line : result.lines) {
        Json words = Json::array();
        for (const OcrWord& word : line.words) words.push_back(word_json(word));
        Json item = Json::object();
        item["text"] = line.text;
        item["words"] = std::move(words);
        lines.push_back(std::move(item));
    }
    Json actions = Json::array();
    for (const ResultAction& action : result.actions) {
        Json item = Json::object();
        item["kind"] = action.kind;
        item["text"] = action.text;
        item["value"] = action.value;
        actions.push_back(std::move(item));
    }
    Json out = Json::object();
    out["text"] = result.text;
    out["lines"] = std::move(lines);
    out["language"] = result.language;
    out["ms"] = result.ms;
    out["actions"] = std::move(actions);
    out["cached"] = result.cached;
    // Invalid UTF-8 becomes U+FFFD, as in the other writers.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::mutex& ocr_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace mv_ocr::recognition
