/*
 * Computes identifiers of generic interfaces applied to OCR classes, by naming each class with its
 * default interface, wrapping that in the generic's signature and hashing the text. The handler
 * identifier is the one CompletionHandler answers to in QueryInterface.
 */
#include "mv-ocr/src/winrt/interface_ids.h"

namespace mv_ocr::winrt {
namespace {

std::string runtime_class(std::string_view name, std::string_view default_interface) {
    return runtime_class_signature(name, guid(default_interface));
}

Guid instantiate(std::string_view generic, const std::string& argument) {
    return iid_from_signature(pinterface_signature(guid(generic), argument));
}

}  // namespace

// Text that does not parse gives the zero Guid without any error, so a mistyped constant would
// show up only later, as an interface that is not found.
Guid guid(std::string_view text) { return parse_guid(text).value_or(Guid{}); }

Guid async_operation_of_ocr_result() {
    return instantiate(kAsyncOperation, runtime_class("Windows.Media.Ocr.OcrResult", kOcrResult));
}
Guid async_operation_completed_handler_of_ocr_result() {
    return instantiate(kAsyncOperationCompletedHandler,
                       runtime_class("Windows.Media.Ocr.OcrResult", kOcrResult));
}
Guid vector_view_of_ocr_line() {
    return instantiate(kVectorView, runtime_class("Windows.Media.Ocr.OcrLine", kOcrLine));
}
Guid vector_view_of_ocr_word() {
    return instantiate(kVectorView, runtime_class("Windows.Media.Ocr.OcrWord", kOcrWord));
}

}  // namespace mv_ocr::winrt
