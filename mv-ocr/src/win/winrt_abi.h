/*
 * Describes the memory layout of Windows Runtime objects so that C++ virtual calls reach the right
 * functions. The position of a method in its struct is its vtable slot, so methods must not be
 * reordered, inserted or removed, even the placeholders between used ones. IInspectable fills the
 * first six slots and IUnknown the first three, so the choice of base matters as well. Factories,
 * engines and results are implemented by Windows and used through pointers, while the completion
 * handler is implemented by the engine code and called by Windows.
 */
#pragma once

// Our own declarations of the few Windows Runtime interfaces the OCR engine
// uses, from their public ABI (MinGW ships no headers for them). Methods
// the engine never calls keep their vtable slots as placeholders.

#include <windows.h>

#include <inspectable.h>
#include <oleauto.h>
#include <roapi.h>
#include <winstring.h>

namespace mv_ocr::win::winrt_abi {

// Windows writes four consecutive floats, 16 bytes, into this, so field order and types are fixed.
struct Rect {
    float X;
    float Y;
    float Width;
    float Height;
};

// The values cross the ABI as an int and must keep these numbers.
enum class AsyncStatus : int { Started = 0, Completed = 1, Canceled = 2, Error = 3 };
constexpr int kBitmapPixelFormatBgra8 = 87;

// Reserves one slot without the real parameters, so a placeholder must not be called. To use such
// a method, replace it in the same position with its full signature.
#define MV_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name() = 0

struct ILanguage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* value) = 0;
    MV_SLOT(get_DisplayName);
    MV_SLOT(get_NativeName);
    MV_SLOT(get_Script);
};

struct ILanguageFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, ILanguage** value) = 0;
};

// IVectorView<T> for an interface T.
template <typename T>
struct IVectorView : IInspectable {
    // The item comes back with a reference that the caller must release, which a ComPtr does.
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    MV_SLOT(IndexOf);
    MV_SLOT(GetMany);
};

// A boxed optional number: the absence of a value is a null pointer to this interface, not a
// special double.
struct IReferenceDouble : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
};

struct IOcrWord : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_BoundingRect(Rect* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IOcrLine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Words(IVectorView<IOcrWord>** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Lines(IVectorView<IOcrLine>** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IReferenceDouble** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IAsyncOperationOcrResult;

// A delegate derives from IUnknown directly, so Invoke is slot 3 counting from 0. With
// IInspectable as its base, Windows would call the wrong function.
struct IAsyncOperationCompletedHandlerOcrResult : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperationOcrResult* operation,
                                             AsyncStatus status) = 0;
};

// Has no status method of its own; the status is read by querying the same object for IAsyncInfo.
struct IAsyncOperationOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE
    put_Completed(IAsyncOperationCompletedHandlerOcrResult* handler) = 0;
    MV_SLOT(get_Completed);
    virtual HRESULT STDMETHODCALLTYPE GetResults(IOcrResult** results) = 0;
};

struct IAsyncInfo : IInspectable {
    MV_SLOT(get_Id);
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
    MV_SLOT(Cancel);
    MV_SLOT(Close);
};

// Only carried from the data writer to the bitmap factory, so its methods are all placeholders.
struct IBuffer : IInspectable {
    MV_SLOT(get_Capacity);
    MV_SLOT(get_Length);
    MV_SLOT(put_Length);
};

// Needs no methods here: the pointer goes from the factory straight to RecognizeAsync.
struct ISoftwareBitmap : IInspectable {};

struct ISoftwareBitmapStatics : IInspectable {
    MV_SLOT(Copy);
    MV_SLOT(Convert);
    MV_SLOT(ConvertWithAlpha);
    // Three placeholders after the six inherited slots put this at slot 9, counting from 0.
    virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IBuffer* source, int format, INT32 width,
                                                           INT32 height,
                                                           ISoftwareBitmap** value) = 0;
    MV_SLOT(CreateCopyWithAlphaFromBuffer);
    MV_SLOT(CreateCopyFromSurfaceAsync);
    MV_SLOT(CreateCopyWithAlphaFromSurfaceAsync);
};

struct IDataWriter : IInspectable {
    MV_SLOT(get_UnstoredBufferLength);
    MV_SLOT(get_UnicodeEncoding);
    MV_SLOT(put_UnicodeEncoding);
    MV_SLOT(get_ByteOrder);
    MV_SLOT(put_ByteOrder);
    MV_SLOT(WriteByte);
    // Six inherited slots and six placeholders put this at slot 12, counting from 0; the 18
    // placeholders that follow put DetachBuffer at slot 31.
    virtual HRESULT STDMETHODCALLTYPE WriteBytes(UINT32 length, BYTE* value) = 0;
    MV_SLOT(WriteBuffer);
    MV_SLOT(WriteBufferRange);
    MV_SLOT(WriteBoolean);
    MV_SLOT(WriteGuid);
    MV_SLOT(WriteInt16);
    MV_SLOT(WriteInt32);
    MV_SLOT(WriteInt64);
    MV_SLOT(WriteUInt16);
    MV_SLOT(WriteUInt32);
    MV_SLOT(WriteUInt64);
    MV_SLOT(WriteSingle);
    MV_SLOT(WriteDouble);
    MV_SLOT(WriteDateTime);
    MV_SLOT(WriteTimeSpan);
    MV_SLOT(WriteString);
    MV_SLOT(MeasureString);
    MV_SLOT(StoreAsync);
    MV_SLOT(FlushAsync);
    virtual HRESULT STDMETHODCALLTYPE DetachBuffer(IBuffer** buffer) = 0;
    MV_SLOT(DetachStream);
};

struct IOcrEngine : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap,
                                                     IAsyncOperationOcrResult** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** value) = 0;
};

// The two creation methods may succeed and still give a null engine, so callers check both the
// code and the pointer.
struct IOcrEngineStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_AvailableRecognizerLanguages(IVectorView<ILanguage>** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language,
                                                            IOcrEngine** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** value) = 0;
};

// Derives from IUnknown, not IInspectable. The strings it returns are BSTRs that the caller frees.
struct IRestrictedErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error,
                                                      BSTR* restricted_description,
                                                      BSTR* capability_sid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) = 0;
};

#undef MV_SLOT

}  // namespace mv_ocr::win::winrt_abi
