#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Check-digit and plausibility tests of the sensitive-text rules. Each takes
// the text its rule matched; a text of another shape is invalid.
namespace mv_ocr::redact {

// The values 0 to 9 of the ASCII digits of `text`, in order.
std::vector<std::uint8_t> digits_of(std::string_view text);

bool valid_cn_resident_id(std::string_view text);
bool valid_tw_national_id(std::string_view text);
bool valid_fr_nir(std::string_view text);
bool valid_br_cpf(std::string_view text);
bool valid_ru_snils(std::string_view text);
bool valid_es_dni_nie(std::string_view text);
bool valid_de_id_card(std::string_view text);
bool valid_id_nik(std::string_view text);
bool valid_jp_individual_number(std::string_view text);
bool valid_us_ssn(std::string_view text);
bool valid_iban(std::string_view text);
bool valid_card_number(std::string_view text);
bool valid_phone_digits(std::string_view text);
bool valid_account_digits(std::string_view text);

}  // namespace mv_ocr::redact
