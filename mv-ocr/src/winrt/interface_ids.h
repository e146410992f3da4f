#pragma once

// The identifiers of the Windows Runtime interfaces the OCR engine uses,
// as the public Windows SDK metadata gives them, and the instantiations of
// the generic ones derived from their signatures.

#include <string_view>

#include "mv-ocr/src/winrt/guid.h"

namespace mv_ocr::winrt {

// Generic interfaces (the open forms).
inline constexpr std::string_view kAsyncOperation = "9fc2b0bb-e446-44e2-aa61-9cab8f636af2";
inline constexpr std::string_view kAsyncOperationCompletedHandler =
    "fcdcf02c-e5d8-4478-915a-4d90b74b83a5";
inline constexpr std::string_view kVectorView = "bbe1fa4c-b0e3-4583-baef-1f1b2e483e56";
inline constexpr std::string_view kIterable = "faa585ea-6214-4217-afda-7f46de5869b3";
inline constexpr std::string_view kIterator = "6a79e863-4300-459a-9966-cbb660963ee1";
inline constexpr std::string_view kVector = "913337e9-11a1-4345-a3a2-4e7f956e222d";
inline constexpr std::string_view kReference = "61c17706-2d65-11e0-9ae8-d48564015472";

// Plain interfaces.
inline constexpr std::string_view kOcrEngineStatics = "5bffa85a-3384-3540-9940-699120d428a8";
inline constexpr std::string_view kOcrEngine = "5a14bc41-5b76-3140-b680-8825562683ac";
inline constexpr std::string_view kOcrResult = "9bd235b2-175b-3d6a-92e2-388c206e2f63";
inline constexpr std::string_view kOcrLine = "0043a16f-e31f-3a24-899c-d444bd088124";
inline constexpr std::string_view kOcrWord = "3c2a477a-5cd9-3525-ba2a-23d1e0a68a1d";
inline constexpr std::string_view kLanguage = "ea79a752-f7c2-4265-b1bd-c4dec4e4f080";
inline constexpr std::string_view kLanguageFactory = "9b0252ac-0c27-44f8-b792-9793fb66c63e";
inline constexpr std::string_view kSoftwareBitmapStatics = "df0385db-672f-4a9d-806e-c2442f343e86";
inline constexpr std::string_view kSoftwareBitmap = "689e0708-7eef-483f-963f-da938818e073";
inline constexpr std::string_view kDataWriter = "64b89265-d341-4922-b38a-dd4af8808c4e";
inline constexpr std::string_view kDataWriterFactory = "338c67c2-8b84-4c2b-9c50-7b8767847a1f";
inline constexpr std::string_view kBuffer = "905a0fe0-bc53-11df-8c49-001e4fc686da";
inline constexpr std::string_view kAsyncInfo = "00000036-0000-0000-c000-000000000046";
inline constexpr std::string_view kRestrictedErrorInfo = "82ba7092-4c88-427d-a7bc-16dd93feb67e";

Guid guid(std::string_view text);  // of one of the constants above

// The instantiations the engine needs.
Guid async_operation_of_ocr_result();
Guid async_operation_completed_handler_of_ocr_result();
Guid vector_view_of_ocr_line();
Guid vector_view_of_ocr_word();

}  // namespace mv_ocr::winrt
