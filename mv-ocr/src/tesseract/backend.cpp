/*
 * Runs Tesseract behind the engine interface. The backend maps a language tag to a model file,
 * loads the file itself and hands its bytes to a new Tesseract instance, which the engine object
 * then owns. A recognition copies the bitmap into a Leptonica image, gathers lines with their
 * words and boxes, and clears the instance for the next call. A failure to create an engine gives
 * a null pointer, a failure to recognise an error.
 */
#include "mv-ocr/src/tesseract/backend.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "mv-core/src/text/ascii.h"
#include "mv-ocr/src/engine/recognize.h"

namespace mv_ocr::tesseract {
namespace {

// The languages with data, as the recognizer names them and as the files do.
struct KnownLanguage {
    // The tag reported to callers, both in the list of languages and by the engine.
    std::string_view tag;
    // Names the .traineddata file and is the language given to Init.
    std::string_view code;
    // Must be lower case, because tesseract_code compares it with a lowered subtag.
    std::string_view primary;
};
// The order matters: it is the order in which languages are tried when none is asked for.
constexpr KnownLanguage kKnown[] = {{"en-US", "eng", "en"}, {"ko", "kor", "ko"}};

// Larger images are first fitted into this square; Tesseract's own limit
// is far higher, but the time grows with the area.
constexpr std::uint32_t kMaxDimension = 10000;
constexpr std::uint32_t kFailed = 0x80004005;  // E_FAIL: Tesseract gives no code

void quiet_leptonica() {
    // Without TIFF support it reports its missing formats at every start.
    static std::once_flag once;
    // Leptonica keeps this setting for the whole process, so setting it once is enough.
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same as an empty one; the caller treats both as
    // having no model.
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PixDeleter {
    // pixDestroy takes the address of a pointer and nulls it; here that is the parameter, a local
    // copy.
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};

class TesseractEngine : public engine::Engine {
public:
    TesseractEngine(std::string tag, std::unique_ptr<::tesseract::TessBaseAPI> api)
        : tag_(std::move(tag)), api_(std::move(api)) {}
    // api_ is used unchecked throughout, so an engine must be built with an initialised instance.
    ~TesseractEngine() override { api_->End(); }
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    engine::Outcome<engine::Recognition> recognize(const engine::Bitmap& bitmap) override {
        // A 32-bit Leptonica image, as Tesseract's own tool makes from a PNG.
        std::unique_ptr<Pix, PixDeleter> pix(pixCreate(int(bitmap.width), int(bitmap.height), 32));
        if (!pix) return engine::error_text("not enough memory for the image", 0x8007000E);
        l_uint32* data = pixGetData(pix.get());
        const int wpl = pixGetWpl(pix.get());
        for (std::uint32_t y = 0; y < bitmap.height; ++y) {
            // Source rows follow one another without padding, four bytes to a pixel.
            const std::uint8_t* src = bitmap.bgra.data() + std::size_t{y} * bitmap.width * 4;
            // wpl counts 32-bit words, not bytes, so it can be added to the pointer as it is.
            l_uint32* row = data + std::size_t(y) * wpl;
            for (std::uint32_t x = 0; x < bitmap.width; ++x) {
                // Blue comes first in the source, so offsets 2, 1 and 0 give red, green and blue.
                // The source's alpha is ignored and every pixel made opaque.
                composeRGBAPixel(src[x * 4 + 2], src[x * 4 + 1], src[x * 4], 255, row + x);
            }
        }
        api_->SetImage(pix.get());
        if (api_->Recognize(nullptr) != 0) {
            api_->Clear();
            return engine::error_text("Tesseract could not recognise the image", kFailed);
        }
        engine::Recognition recognition;
        std::unique_ptr<::tesseract::ResultIterator> it(api_->GetIterator());
        using ::tesseract::RIL_TEXTLINE;
        using ::tesseract::RIL_WORD;
        if (it && !it->Empty(RIL_WORD)) {
            do {
                // The second test guarantees that lines.back() exists when the first word is
                // stored.
                if (it->IsAtBeginningOf(RIL_TEXTLINE) || recognition.lines.empty()) {
                    // Tesseract allocates this text with new[] and leaves freeing it to the
                    // caller.
                    std::unique_ptr<char[]> text(it->GetUTF8Text(RIL_TEXTLINE));
                    std::string line = text ? text.get() : "";
                    while (!line.empty() && line.back() == '\n') line.pop_back();
                    recognition.lines.push_back({std::move(line), {}});
                }
                std::unique_ptr<char[]> text(it->GetUTF8Text(RIL_WORD));
                int left = 0, top = 0, right = 0, bottom = 0;
                // A word without text or box is left out of the words, while the text of its line
                // stays as Tesseract gave it.
                if (text && it->BoundingBox(RIL_WORD, &left, &top, &right, &bottom)) {
                    // Edges become a corner and a size: left 30 and right 75 give a width of 45.
                    recognition.lines.back().words.push_back({text.get(), float(left), float(top),
                                                              float(right - left),
                                                              float(bottom - top)});
                }
            } while (it->Next(RIL_WORD));
        }
        // The iterator points into results held by the instance, so it has to go before Clear
        // frees them.
        it.reset();
        api_->Clear();
        return recognition;
    }

    std::string language() override { return tag_; }

private:
    std::string tag_;
    std::unique_ptr<::tesseract::TessBaseAPI> api_;
};

}  // namespace

std::string tesseract_code(std::string_view tag) {
    // Only the part before the first hyphen or underscore counts, in any case: "en-GB" and "EN_us"
    // both lead to "eng". A tag with neither is compared whole.
    const std::string primary =
        mv_core::text::to_lower_ascii(tag.substr(0, tag.find_first_of("-_")));
    for (const auto& known : kKnown) {
        if (primary == known.primary) return std::string(known.code);
    }
    return {};
}

TesseractBackend::TesseractBackend(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)) {}

std::vector<std::string> TesseractBackend::available_languages() {
    std::vector<std::string> tags;
    for (const auto& known : kKnown) {
        // With an error code the check does not throw; a file that cannot be examined just leaves
        // its language out.
        std::error_code error;
        if (std::filesystem::is_regular_file(data_dir_ / (std::string(known.code) + ".traineddata"),
                                             error)) {
            tags.emplace_back(known.tag);
        }
    }
    return tags;
}

engine::Outcome<std::uint32_t> TesseractBackend::max_image_dimension() { return kMaxDimension; }

std::unique_ptr<engine::Engine> TesseractBackend::try_create_from_language(std::string_view tag) {
    const std::string code = tesseract_code(tag);
    if (code.empty()) return nullptr;
    // Read here rather than by Tesseract, whose file names are ANSI on
    // Windows: the folder may have any name.
    const std::string model = read_file(data_dir_ / (code + ".traineddata"));
    if (model.empty()) return nullptr;
    // Done before the first Tesseract instance exists, so that its start is already quiet.
    quiet_leptonica();
    auto api = std::make_unique<::tesseract::TessBaseAPI>();
    // The language data are LSTM models only.
    if (api->Init(model.data(), int(model.size()), code.c_str(), ::tesseract::OEM_LSTM_ONLY,
                  nullptr, 0, nullptr, nullptr, false, nullptr) != 0) {
        return nullptr;
    }
    // A screenshot holds blocks and columns: find them, as Tesseract's own
    // tool does, instead of reading the image as one block of lines.
    api->SetPageSegMode(::tesseract::PSM_AUTO);
    // The engine gets the table's tag, not the one asked for: a request for "en-GB" reports
    // "en-US".
    for (const auto& known : kKnown) {
        if (known.code == code) {
            return std::make_unique<TesseractEngine>(std::string(known.tag), std::move(api));
        }
    }
    return nullptr;
}

std::unique_ptr<engine::Engine> TesseractBackend::try_create_from_user_profile_languages() {
    // The first language whose model loads wins, so English is preferred to Korean.
    for (const auto& known : kKnown) {
        if (auto engine = try_create_from_language(known.tag)) return engine;
    }
    return nullptr;
}

}  // namespace mv_ocr::tesseract
