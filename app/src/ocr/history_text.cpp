/*
 * Answers the text of a library item in two stages. The first looks for text already stored with
 * the row; the second finds the image path, reads and decodes the file, recognises it and stores
 * the new text. The library is entered separately for each lookup and for the store, so the slow
 * work in between does not hold it. Each failing step ends the call with a locale key.
 */
#include "app/src/ocr/history_text.h"

#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "app/src/ocr/recognition.h"
#include "app/src/ocr/stored_text.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/image/png/decode.h"

namespace mirvane_lib::ocr {
namespace {

using mv_history::store::HistoryResult;
using mv_history::store::HistoryStore;
using mv_ocr::recognition::OcrResult;

OcrResult stored_result(std::string text) {
    OcrResult result;
    // The actions are found before the text is moved into the result; in the other order `text`
    // would already be emptied.
    result.actions = text_actions(text);
    result.text = std::move(text);
    result.cached = true;
    return result;
}

}  // namespace

mv_core::Result<OcrResult, std::string> history_text(state::AppState& state, std::int64_t id,
                                                     bool force) {
    if (!force) {
        auto stored = state::with_history(
            state, [id](HistoryStore& store) { return store.get_ocr_text(id); });
        // The outer result tells whether the lookup worked, the inner optional whether a text is
        // stored. Only presence counts: a stored text of zero length is answered too, without a
        // new recognition.
        if (!stored) return std::move(stored).error();
        if (*stored) return stored_result(std::move(**stored));
    }

    // The library is let go before the file is read and recognised.
    auto file = state::with_history(
        state, [id](HistoryStore& store) -> HistoryResult<std::optional<std::filesystem::path>> {
            auto item = store.get_item(id);
            if (!item) return std::move(item).error();
            return store.item_file_path(*item);
        });
    if (!file) return std::move(file).error();
    // A stored path that would leave the library is a file that cannot be read.
    if (!*file) return std::string("error.history");
    auto bytes = mv_core::files::read_file(**file);
    if (!bytes) return std::string("error.history");
    // The span borrows from `bytes`, so `bytes` must stay alive and unchanged until the decoding
    // is done.
    const std::span<const std::uint8_t> png(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                            bytes->size());
    auto image = mv_core::image::png::decode_png(png, mv_core::image::png::kDecodeLimitPixels);
    if (!image) return state::error_key(std::move(image).error());

    auto recognised = recognize_image(state, *image);
    if (!recognised) return std::move(recognised).error();
    auto stored = store_text_if_allowed(state, id, recognised->text);
    // Unlike capture_text, which ignores a failed store, this drops the recognised text and
    // returns the error.
    if (!stored) return std::move(stored).error();
    return std::move(recognised).value();
}

}  // namespace mirvane_lib::ocr
