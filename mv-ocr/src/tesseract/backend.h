#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mv-ocr/src/engine/backend.h"

namespace mv_ocr::tesseract {

// The Tesseract code of a language tag, by its primary subtag ("en-US" and
// "en" give "eng", "ko" gives "kor"); empty for languages without data.
std::string tesseract_code(std::string_view tag);

// Where the language data live: natively Debian's tessdata folder; on
// Windows the "tessdata" folder beside the executable.
std::filesystem::path default_data_dir();

// Text recognition with Tesseract's LSTM engine, from the <code>.traineddata
// files of one folder. Serves where the platform has no engine. Any thread
// may call it; each engine is used by one thread.
class TesseractBackend : public engine::Backend {
public:
    explicit TesseractBackend(std::filesystem::path data_dir = default_data_dir());

    std::vector<std::string> available_languages() override;
    engine::Outcome<std::uint32_t> max_image_dimension() override;
    std::unique_ptr<engine::Engine> try_create_from_language(std::string_view tag) override;
    std::unique_ptr<engine::Engine> try_create_from_user_profile_languages() override;

private:
    std::filesystem::path data_dir_;
};

}  // namespace mv_ocr::tesseract
