#pragma once

// Interface identifiers of the Windows Runtime, kept outside win/ so that
// the derivation of parameterised ones is tested natively.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv_ocr::winrt {

// The layout of a Windows GUID.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (either case, no braces).
std::optional<Guid> parse_guid(std::string_view text);
// Lower case, no braces: the form type signatures use.
std::string format_guid(const Guid& guid);

// The SHA-1 digest of the bytes.
std::array<std::uint8_t, 20> sha1(std::string_view bytes);

// The identifier of an instantiated generic interface from its type
// signature, e.g. "pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};string)":
// a name-based (version 5) UUID in the Windows Runtime's namespace.
Guid iid_from_signature(std::string_view signature);

// Signature pieces: "pinterface({generic};arg;...)" and
// "rc(Runtime.Class.Name;{default interface})".
std::string pinterface_signature(const Guid& generic, std::string_view argument);
std::string runtime_class_signature(std::string_view class_name, const Guid& default_interface);

}  // namespace mv_ocr::winrt
