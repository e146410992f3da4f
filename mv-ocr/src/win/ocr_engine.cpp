/*
 * Turns an image into recognized lines and words through the Windows Runtime OCR classes, and
 * decides once per process whether those classes or Tesseract do the work. The public functions at
 * the end go through platform_backend, which asks WinRtBackend for its languages and falls back
 * when it has none. WinRtBackend keeps the activation factories and makes WinRtEngine objects,
 * which push pixels through a chain of COM calls and block until the asynchronous operation ends.
 * Failures become text through error_text, which reads error information held per thread, so it
 * has to run on the failing thread before another COM call replaces it.
 */
#include "mv-ocr/src/win/ocr_engine.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "mv-core/src/win/com.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "mv-ocr/src/engine/recognize.h"
#include "mv-ocr/src/tesseract/backend.h"
#include "mv-ocr/src/win/winrt_abi.h"
#include "mv-ocr/src/winrt/interface_ids.h"

namespace mv_ocr::win {
namespace {

using mv_core::win::ComPtr;
using mv_core::win::UniqueBstr;

// The first three fields are integers in both structs, so they copy by value with no byte
// swapping; only data4 is a byte array and is copied in order.
GUID to_guid(const winrt::Guid& g) {
    GUID out{};
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::copy(g.data4.begin(), g.data4.end(), out.Data4);
    return out;
}
// Text that does not parse gives an all-zero GUID, not an error, because winrt::guid falls back to
// one.
GUID to_guid(std::string_view text) { return to_guid(winrt::guid(text)); }

// An owned string of the Windows Runtime.
class HString {
public:
    HString() = default;
    // A failed creation leaves the handle null. Windows also represents the empty string as a null
    // handle, so get() returning null means either failure or empty text, and callers that test it
    // reject both.
    explicit HString(std::wstring_view text) {
        if (FAILED(WindowsCreateString(text.data(), UINT32(text.size()), &value_)))
            value_ = nullptr;
    }
    ~HString() {
        if (value_) WindowsDeleteString(value_);
    }
    // A copy would hold the same handle and both destructors would delete it.
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HSTRING get() const { return value_; }
    // Gives the address for a call to fill in. It does not free a string already held, so use it
    // on an empty HString; the loops below declare a new one per item for this reason.
    HSTRING* put() { return &value_; }
    std::string utf8() const {
        UINT32 length = 0;
        // A null handle is valid here: Windows returns an empty buffer and length 0, so the result
        // is an empty string.
        const wchar_t* text = WindowsGetStringRawBuffer(value_, &length);
        return mv_core::win::to_utf8(std::wstring_view(text, length));
    }

private:
    HSTRING value_ = nullptr;
};

// Called at the start of work that may arrive on a thread new to COM. Repeating it is harmless: on
// a thread already in the multithreaded apartment RoInitialize returns S_FALSE, which counts as
// success.
void initialize_thread() {
    // Fails on a thread that already joined another apartment; that is fine.
    // Not left again: the thread stays in the apartment for its life.
    if (FAILED(RoInitialize(RO_INIT_MULTITHREADED))) {
        ComPtr<IErrorInfo> pending;
        (void)GetErrorInfo(0, pending.put());  // taken, so no later error reads it
    }
}

// T and iid must describe the same interface. The cast to void** hides the type, so a mismatch
// would compile and then call through the wrong vtable.
template <typename T>
HRESULT activation_factory(const wchar_t* class_name, std::string_view iid, ComPtr<T>& out) {
    const HString name(class_name);
    // The class names passed in are not empty, so a null handle here can only mean that the string
    // was not created.
    if (!name.get()) return E_OUTOFMEMORY;
    const GUID guid = to_guid(iid);
    return RoGetActivationFactory(name.get(), guid, reinterpret_cast<void**>(out.put()));
}

// A failure code for a call that succeeded without giving an object.
HRESULT or_null(HRESULT hr, const void* object) { return SUCCEEDED(hr) && !object ? 0 : hr; }
// Tests for both kinds of failure, while or_null picks the code to report. With S_OK and a null
// object, failed is true and or_null gives 0; with E_FAIL both keep the original code.
bool failed(HRESULT hr, const void* object) { return FAILED(hr) || !object; }

std::string text_error(HRESULT hr) { return error_text(static_cast<std::uint32_t>(hr)); }

// Sets the event when the operation completes; runs on a platform thread.
// Reference-counted as COM objects are: it deletes itself on the last Release.
class CompletionHandler final : public winrt_abi::IAsyncOperationCompletedHandlerOcrResult {
public:
    explicit CompletionHandler(HANDLE event) : event_(event) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Windows asks for the handler by the identifier of the generic interface instantiated for
        // OcrResult, which is derived by hashing a type signature. The static keeps that work to
        // one time per process.
        static const GUID handler =
            to_guid(winrt::async_operation_completed_handler_of_ocr_result());
        // Answering to the agile identifier tells COM that the handler may be called directly from
        // any apartment, without a proxy.
        static const GUID agile = {
            0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
        if (iid == IID_IUnknown || iid == handler || iid == agile) {
            *out = static_cast<winrt_abi::IAsyncOperationCompletedHandlerOcrResult*>(this);
            // The pointer handed out counts as a new reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because count_ no longer exists once the object has
        // deleted itself.
        const ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }
    // Both arguments are ignored: this only wakes the waiting thread, which then fetches the
    // result or the failure from the operation itself.
    HRESULT STDMETHODCALLTYPE Invoke(winrt_abi::IAsyncOperationOcrResult*,
                                     winrt_abi::AsyncStatus) override {
        SetEvent(event_);
        return S_OK;
    }

private:
    HANDLE event_;  // owned by the waiting caller, which outlives the wait
    // Starts at 1 for the creator's reference, which wait takes over with adopt. Atomic because
    // the platform thread and the waiting thread may add and release references at the same time.
    std::atomic<ULONG> count_{1};
};

// Holds the recognizer and the bitmap factory. Buffers, bitmaps and operations are local to one
// recognize call, so nothing is carried from one image to the next.
class WinRtEngine : public engine::Engine {
public:
    WinRtEngine(ComPtr<winrt_abi::IOcrEngine> engine,
                ComPtr<winrt_abi::ISoftwareBitmapStatics> bitmaps)
        : engine_(std::move(engine)), bitmaps_(std::move(bitmaps)) {}

    // The pixels travel from a DataWriter to an IBuffer, then to a SoftwareBitmap, which the
    // recognizer takes. Each step needs the object from the step before, and the first failure
    // ends the call with its error text.
    engine::Outcome<engine::Recognition> recognize(const engine::Bitmap& bitmap) override {
        initialize_thread();
        ComPtr<IInspectable> writer_object;
        const HString writer_class(L"Windows.Storage.Streams.DataWriter");
        HRESULT hr = RoActivateInstance(writer_class.get(), writer_object.put());
        if (failed(hr, writer_object.get())) return text_error(or_null(hr, writer_object.get()));
        ComPtr<winrt_abi::IDataWriter> writer;
        hr = writer_object.as(to_guid(winrt::kDataWriter), writer);
        if (failed(hr, writer.get())) return text_error(or_null(hr, writer.get()));
        // The ABI declares the input as a plain BYTE*, hence the const_cast. Bgra8 has four bytes
        // per pixel, so a 100 by 50 image needs 20,000 bytes for CreateCopyFromBuffer to accept
        // the size given below.
        hr = writer->WriteBytes(UINT32(bitmap.bgra.size()), const_cast<BYTE*>(bitmap.bgra.data()));
        if (FAILED(hr)) return text_error(hr);
        ComPtr<winrt_abi::IBuffer> buffer;
        // Takes the written bytes out of the writer as a buffer, with no stream behind it.
        hr = writer->DetachBuffer(buffer.put());
        if (failed(hr, buffer.get())) return text_error(or_null(hr, buffer.get()));
        ComPtr<winrt_abi::ISoftwareBitmap> software_bitmap;
        hr = bitmaps_->CreateCopyFromBuffer(buffer.get(), winrt_abi::kBitmapPixelFormatBgra8,
                                            INT32(bitmap.width), INT32(bitmap.height),
                                            software_bitmap.put());
        if (failed(hr, software_bitmap.get()))
            return text_error(or_null(hr, software_bitmap.get()));

        ComPtr<winrt_abi::IAsyncOperationOcrResult> operation;
        hr = engine_->RecognizeAsync(software_bitmap.get(), operation.put());
        if (failed(hr, operation.get())) return text_error(or_null(hr, operation.get()));
        // GetResults is valid only after the operation has ended, so the wait must come first.
        if (auto waited = wait(operation); !waited) return std::move(waited).error();
        ComPtr<winrt_abi::IOcrResult> result;
        hr = operation->GetResults(result.put());
        if (failed(hr, result.get())) return text_error(or_null(hr, result.get()));
        return read(result);
    }

    // Failure to read the tag gives an empty string, not an error.
    std::string language() override {
        ComPtr<winrt_abi::ILanguage> language;
        if (failed(engine_->get_RecognizerLanguage(language.put()), language.get())) return {};
        HString tag;
        if (FAILED(language->get_LanguageTag(tag.put()))) return {};
        return tag.utf8();
    }

private:
    // Returns success once the operation is no longer running, however it ended. A canceled or
    // failed operation also passes here, and its failure code then comes from GetResults.
    static mv_core::Status<std::string> wait(
        const ComPtr<winrt_abi::IAsyncOperationOcrResult>& operation) {
        ComPtr<winrt_abi::IAsyncInfo> info;
        // The status belongs to IAsyncInfo, a separate interface of the same object, so it has to
        // be queried for.
        HRESULT hr = operation.as(to_guid(winrt::kAsyncInfo), info);
        if (failed(hr, info.get())) return text_error(or_null(hr, info.get()));
        winrt_abi::AsyncStatus status = winrt_abi::AsyncStatus::Started;
        hr = info->get_Status(&status);
        if (FAILED(hr)) return text_error(hr);
        // An operation that has already ended needs neither event nor handler. If it ends between
        // this check and put_Completed, Windows still invokes the handler when it is set.
        if (status == winrt_abi::AsyncStatus::Started) {
            // A manual-reset event, initially unset. Once set it stays set, so a completion that
            // arrives before WaitForSingleObject is not lost.
            mv_core::win::UniqueHandle<mv_core::win::KernelTraits> event(
                CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!event) return text_error(HRESULT_FROM_WIN32(GetLastError()));
            const auto handler = ComPtr<winrt_abi::IAsyncOperationCompletedHandlerOcrResult>::adopt(
                new CompletionHandler(event.get()));
            hr = operation->put_Completed(handler.get());
            if (FAILED(hr)) return text_error(hr);
            WaitForSingleObject(event.get(), INFINITE);
        }
        return {};
    }

    // Copies lines and words out of the COM objects into plain data. A failure on any line or word
    // discards the whole result, so callers do not get a partial page; only the angle may be
    // absent.
    static engine::Outcome<engine::Recognition> read(const ComPtr<winrt_abi::IOcrResult>& result) {
        engine::Recognition out;
        ComPtr<winrt_abi::IVectorView<winrt_abi::IOcrLine>> lines;
        HRESULT hr = result->get_Lines(lines.put());
        if (failed(hr, lines.get())) return text_error(or_null(hr, lines.get()));
        UINT32 line_count = 0;
        if (hr = lines->get_Size(&line_count); FAILED(hr)) return text_error(hr);
        for (UINT32 i = 0; i < line_count; ++i) {
            ComPtr<winrt_abi::IOcrLine> line;
            hr = lines->GetAt(i, line.put());
            if (failed(hr, line.get())) return text_error(or_null(hr, line.get()));
            ComPtr<winrt_abi::IVectorView<winrt_abi::IOcrWord>> words;
            hr = line->get_Words(words.put());
            if (failed(hr, words.get())) return text_error(or_null(hr, words.get()));
            UINT32 word_count = 0;
            if (hr = words->get_Size(&word_count); FAILED(hr)) return text_error(hr);
            engine::OcrLine read_line;
            for (UINT32 j = 0; j < word_count; ++j) {
                ComPtr<winrt_abi::IOcrWord> word;
                hr = words->GetAt(j, word.put());
                if (failed(hr, word.get())) return text_error(or_null(hr, word.get()));
                winrt_abi::Rect box{};
                if (hr = word->get_BoundingRect(&box); FAILED(hr)) return text_error(hr);
                HString text;
                if (hr = word->get_Text(text.put()); FAILED(hr)) return text_error(hr);
                // The box is passed on as Windows gives it: left, top, width and height as floats,
                // not right and bottom edges.
                read_line.words.push_back({text.utf8(), box.X, box.Y, box.Width, box.Height});
            }
            HString text;
            // The line's text comes from Windows and is not joined from the words, so spacing
            // between words is the recognizer's own choice.
            if (hr = line->get_Text(text.put()); FAILED(hr)) return text_error(hr);
            read_line.text = text.utf8();
            out.lines.push_back(std::move(read_line));
        }
        ComPtr<winrt_abi::IReferenceDouble> angle;
        double value = 0;
        // Windows gives a null reference when it found no angle. That is not an error: text_angle
        // then keeps its initial value.
        if (SUCCEEDED(result->get_TextAngle(angle.put())) && angle &&
            SUCCEEDED(angle->get_Value(&value))) {
            out.text_angle = value;
        }
        return out;
    }

    ComPtr<winrt_abi::IOcrEngine> engine_;
    ComPtr<winrt_abi::ISoftwareBitmapStatics> bitmaps_;
};

// The activation factories, obtained once and kept for the process.
class WinRtBackend : public engine::Backend {
public:
    // All three factories or nothing: the first one that fails or comes back null ends the chain
    // and the half-filled backend is destroyed. The other methods can therefore use the factories
    // without null checks.
    static std::unique_ptr<WinRtBackend> open() {
        initialize_thread();
        // Plain new because the constructor is private and make_unique could not reach it.
        auto backend = std::unique_ptr<WinRtBackend>(new WinRtBackend);
        if (FAILED(activation_factory(L"Windows.Media.Ocr.OcrEngine", winrt::kOcrEngineStatics,
                                      backend->engines_)) ||
            !backend->engines_ ||
            FAILED(activation_factory(L"Windows.Globalization.Language", winrt::kLanguageFactory,
                                      backend->languages_)) ||
            !backend->languages_ ||
            FAILED(activation_factory(L"Windows.Graphics.Imaging.SoftwareBitmap",
                                      winrt::kSoftwareBitmapStatics, backend->bitmaps_)) ||
            !backend->bitmaps_) {
            return nullptr;
        }
        return backend;
    }

    // Problems shorten the list and are not reported. A language object that cannot be fetched
    // ends the loop with the tags so far, while an unreadable tag is skipped. platform_backend
    // takes an empty list as a reason to use Tesseract.
    std::vector<std::string> available_languages() override {
        initialize_thread();
        std::vector<std::string> tags;
        ComPtr<winrt_abi::IVectorView<winrt_abi::ILanguage>> languages;
        if (failed(engines_->get_AvailableRecognizerLanguages(languages.put()), languages.get())) {
            return tags;
        }
        UINT32 count = 0;
        if (FAILED(languages->get_Size(&count))) return tags;
        for (UINT32 i = 0; i < count; ++i) {
            ComPtr<winrt_abi::ILanguage> language;
            if (failed(languages->GetAt(i, language.put()), language.get())) break;
            HString tag;
            if (SUCCEEDED(language->get_LanguageTag(tag.put()))) tags.push_back(tag.utf8());
        }
        return tags;
    }

    // Unlike the other overrides, this one passes the failure text to the caller, since no number
    // could stand for a failure.
    engine::Outcome<std::uint32_t> max_image_dimension() override {
        initialize_thread();
        UINT32 value = 0;
        if (const HRESULT hr = engines_->get_MaxImageDimension(&value); FAILED(hr)) {
            return text_error(hr);
        }
        return std::uint32_t{value};
    }

    // Null covers an empty tag, a malformed one, a language without a recognizer and a failed
    // creation alike; the cause is not kept.
    std::unique_ptr<engine::Engine> try_create_from_language(std::string_view tag) override {
        initialize_thread();
        const HString text(mv_core::win::to_utf16(tag));
        ComPtr<winrt_abi::ILanguage> language;
        if (!text.get() ||
            failed(languages_->CreateLanguage(text.get(), language.put()), language.get())) {
            return nullptr;
        }
        boolean supported = false;
        // A well-formed tag can name a language that has no recognizer installed, so this is asked
        // before an engine is requested.
        if (FAILED(engines_->IsLanguageSupported(language.get(), &supported)) || !supported) {
            return nullptr;
        }
        ComPtr<winrt_abi::IOcrEngine> engine;
        if (failed(engines_->TryCreateFromLanguage(language.get(), engine.put()), engine.get())) {
            return nullptr;
        }
        return wrap(std::move(engine));
    }

    std::unique_ptr<engine::Engine> try_create_from_user_profile_languages() override {
        initialize_thread();
        ComPtr<winrt_abi::IOcrEngine> engine;
        // Windows reports success with a null engine when no profile language has a recognizer, so
        // the null test matters as much as the code.
        if (failed(engines_->TryCreateFromUserProfileLanguages(engine.put()), engine.get())) {
            return nullptr;
        }
        return wrap(std::move(engine));
    }

private:
    WinRtBackend() = default;

    // Each engine gets its own ComPtr to the bitmap factory, while the backend keeps the one it
    // has for later engines.
    std::unique_ptr<engine::Engine> wrap(ComPtr<winrt_abi::IOcrEngine> engine) {
        return std::make_unique<WinRtEngine>(
            std::move(engine), ComPtr<winrt_abi::ISoftwareBitmapStatics>::share(bitmaps_.get()));
    }

    ComPtr<winrt_abi::IOcrEngineStatics> engines_;
    ComPtr<winrt_abi::ILanguageFactory> languages_;
    ComPtr<winrt_abi::ISoftwareBitmapStatics> bitmaps_;
};

// System messages usually end in a line break: "Element not found.\r\n" becomes "Element not
// found.". The range from \t to \r covers tab, line feed, vertical tab, form feed and carriage
// return.
std::string trim_trailing_space(std::wstring text) {
    while (!text.empty() &&
           (text.back() == L' ' || (text.back() >= L'\t' && text.back() <= L'\r'))) {
        text.pop_back();
    }
    return mv_core::win::to_utf8(text);
}

// A null BSTR is a valid empty string. The stored length is used, so a null character inside the
// text does not cut it short.
std::wstring bstr_text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : L""; }

}  // namespace

std::string error_text(std::uint32_t code) {
    std::wstring message;
    ComPtr<IErrorInfo> info;
    // Reading the error information also clears it from the thread, so a second call for the same
    // failure finds nothing here and uses the system's text.
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        ComPtr<winrt_abi::IRestrictedErrorInfo> restricted;
        if (SUCCEEDED(info.as(to_guid(winrt::kRestrictedErrorInfo), restricted)) && restricted) {
            UniqueBstr description, restricted_description, sid;
            HRESULT error = S_OK;
            if (SUCCEEDED(restricted->GetErrorDetails(description.put(), &error,
                                                      restricted_description.put(), sid.put()))) {
                // The restricted description is the more specific one, so it is preferred, then
                // the general one, then the plain IErrorInfo text below. If all are empty the
                // message stays empty; the system table is not consulted on this path.
                message = bstr_text(restricted_description.get());
                if (message.empty()) message = bstr_text(description.get());
            }
        }
        if (message.empty()) {
            UniqueBstr description;
            if (SUCCEEDED(info->GetDescription(description.put()))) {
                message = bstr_text(description.get());
            }
        }
        return engine::error_text(trim_trailing_space(message), code);
    }
    mv_core::win::UniqueLocal<wchar_t> buffer;
    // With ALLOCATE_BUFFER the function stores a pointer to memory it allocates, so the argument
    // is the address of a pointer cast to a string pointer. IGNORE_INSERTS leaves marks such as %1
    // as they are, since no arguments are supplied to fill them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    if (length > 0 && buffer) message.assign(buffer.get(), length);
    return engine::error_text(trim_trailing_space(message), code);
}

// The first call opens the backend, and other threads wait for it. A failure is remembered too:
// null stays null for the life of the process.
engine::Backend* windows_runtime_backend() {
    static const std::unique_ptr<WinRtBackend> backend = WinRtBackend::open();
    return backend.get();
}

// The choice is not revisited, so a language pack installed while the process runs does not change
// it. The Tesseract object is built only if the lambda reaches it, and being static it outlives
// the returned reference's normal use.
engine::Backend& platform_backend() {
    static engine::Backend* const chosen = []() -> engine::Backend* {
        engine::Backend* platform = windows_runtime_backend();
        if (platform && !platform->available_languages().empty()) return platform;
        static tesseract::TesseractBackend fallback;
        return &fallback;
    }();
    return *chosen;
}

std::vector<std::string> available_languages() { return platform_backend().available_languages(); }

engine::Outcome<std::unique_ptr<engine::Engine>> create_engine(
    const std::optional<std::string>& language) {
    return engine::create_engine(platform_backend(), language);
}

engine::Outcome<engine::OcrOutput> recognize(const mv_core::image::Image& image,
                                             const std::optional<std::string>& language) {
    return engine::recognize(platform_backend(), image.view(), language);
}

}  // namespace mv_ocr::win
