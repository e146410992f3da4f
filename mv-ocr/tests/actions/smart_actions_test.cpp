/*
 * Checks how actions are found in recognised text and made from QR payloads, and how they are
 * written as JSON. The text tests run text_actions on one string at a time and compare the
 * complete list, so an extra action fails as surely as a missing one. An action pairs the text as
 * it was found with a normalised value, and the two often differ, as with phones and dates. The QR
 * test passes its payloads in one call and relies on the results coming back in the same order.
 */
#include "mv-ocr/src/actions/smart_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-core/src/json/writer.h"

namespace mv_ocr::actions {
namespace {

using A = ActionKind;

TEST(TextActions, FindsAndNormalisesEachKind) {
    const struct {
        std::string text;
        // The complete expected result in order of position; an empty list means that nothing may
        // be found.
        std::vector<SmartAction> actions;
    } cases[] = {
        {"", {}},
        {"nothing useful here", {}},
        // Links stop before closing punctuation and brackets.
        {"See https://example.com/a.",
         {{"https://example.com/a", "https://example.com/a", A::Url}}},
        {"(https://example.com/x),", {{"https://example.com/x", "https://example.com/x", A::Url}}},
        {"Visit WWW.Example.com, now", {{"WWW.Example.com", "https://WWW.Example.com", A::Url}}},
        {"HTTP://EXAMPLE.COM!", {{"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM", A::Url}}},
        {"“https://예시.kr/경로”", {{"https://예시.kr/경로", "https://예시.kr/경로", A::Url}}},
        // An address inside a link is part of the link.
        {"https://x.com/?to=a@b.com",
         {{"https://x.com/?to=a@b.com", "https://x.com/?to=a@b.com", A::Url}}},
        {"Mail John.Doe@Example.COM", {{"John.Doe@Example.COM", "john.doe@example.com", A::Email}}},
        // Phones: trimmed text, digits and the plus sign as the value.
        {"전화 +82 10-1234-5678", {{"+82 10-1234-5678", "+821012345678", A::Phone}}},
        {"010-1234-5678", {{"010-1234-5678", "01012345678", A::Phone}}},
        {"０１０-１２３４-５６７８", {}},
        // Dates, Korean and numeric; no calendar test.
        {"2024년 3월 1일", {{"2024년 3월 1일", "2024-03-01", A::Date}}},
        {"2024.3.1", {{"2024.3.1", "2024-03-01", A::Date}}},
        {"2024-02-31", {{"2024-02-31", "2024-02-31", A::Date}}},
        {"2024-13-01", {}},
        {"due 1999/12/31 noon", {{"1999/12/31", "1999-12-31", A::Date}}},
        {"12/25/2024", {{"12/25/2024", "2024-12-25", A::Date}}},
        {"25/12/2024", {}},
        {"２０２４-０３-０１", {}},
        // Money, with signs and Korean words.
        {"12,000원", {{"12,000원", "12,000원", A::Price}}},
        {"합계 ₩ 12,000", {{"₩ 12,000", "₩ 12,000", A::Price}}},
        {"$1,234.56", {{"$1,234.56", "$1,234.56", A::Price}}},
        {"3,500 달러", {{"3,500 달러", "3,500 달러", A::Price}}},
        {"5000 KRW", {{"5000 KRW", "5000 KRW", A::Price}}},
        {"7원", {{"7원", "7원", A::Price}}},
        {"5000 krw", {}},
        // Error codes: the code alone, upper-cased.
        {"Error code: e-1234", {{"e-1234", "E-1234", A::Code}}},
        {"오류 코드 #E1234x", {{"E1234x", "E1234X", A::Code}}},
        {"에러: err_500", {{"err_500", "ERR_500", A::Code}}},
        {"error 12", {}},
        // Ordered by position although e-mail addresses are searched first;
        // a date overlapping an accepted phone number is dropped.
        {"Call 010-1234-5678 or a@b.com",
         {{"010-1234-5678", "01012345678", A::Phone}, {"a@b.com", "a@b.com", A::Email}}},
        {"2024.12.3145.6789", {{"12.3145.6789", "1231456789", A::Phone}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<SmartAction> found = text_actions(c.text);
        // Stops the test on a wrong count, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(found.size(), c.actions.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The text must be the exact piece of the input, while the value is normalised:
            // 2024.3.1 stays as the text and becomes 2024-03-01 as the value.
            EXPECT_EQ(found[i].text, c.actions[i].text) << i;
            EXPECT_EQ(found[i].value, c.actions[i].value) << i;
            EXPECT_EQ(found[i].kind, c.actions[i].kind) << i;
        }
    }
}

// The amount after a currency sign was cut to its first three digits.
TEST(TextActions, AmountAfterACurrencySignIsNotCutShort) {
    // A comma must be followed by a group of three digits, so $1,2345 ends after $1,234. At most
    // two decimals are taken, so €12.345 ends after €12.34.
    const struct {
        const char* text;
        const char* price;
    } cases[] = {
        {"$1234", "$1234"},    {"€2500.00", "€2500.00"}, {"¥ 98000", "¥ 98000"},
        {"£0.5", "£0.5"},      {"$123", "$123"},         {"$1,234", "$1,234"},
        {"$1,2345", "$1,234"}, {"€12.345", "€12.34"},    {"₩1000000", "₩1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<SmartAction> found = text_actions(c.text);
        // Exactly one action: the digit left over from $1,2345 must not turn up as an action of
        // its own.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, A::Price);
        EXPECT_EQ(found[0].text, c.price);
    }
}

TEST(QrActions, LabelsAndKinds) {
    // A label shows up to 48 characters of the payload. With 49 it keeps the first 47 and adds an
    // ellipsis, which makes 48 again.
    const std::string forty_eight(48, 'q');
    // Shows that the limit counts characters, not bytes: 49 syllables of 3 bytes are 147 bytes,
    // and the label keeps 47 * 3 = 141 of them.
    const std::string hangul_49 = [] {
        std::string s;
        for (int i = 0; i < 49; ++i) s += "가";
        return s;
    }();
    // A payload becomes a link only with an http or https scheme and no white space inside,
    // including a line break or the wide space U+3000; otherwise it stays a plain QR action.
    const struct {
        std::string payload;
        std::string text;
        A kind;
    } cases[] = {
        {forty_eight, "QR · " + forty_eight, A::Qr},
        {forty_eight + "r", "QR · " + std::string(47, 'q') + "…", A::Qr},
        {hangul_49, "QR · " + hangul_49.substr(0, 47 * 3) + "…", A::Qr},
        {"HTTPS://EXAMPLE.COM/A", "QR · HTTPS://EXAMPLE.COM/A", A::Url},
        {"http://a.b", "QR · http://a.b", A::Url},
        {"https://a.b/x y", "QR · https://a.b/x y", A::Qr},
        {"https://a.b/\n", "QR · https://a.b/\n", A::Qr},
        {"https://a.b/\u3000", "QR · https://a.b/\u3000", A::Qr},
        {"WIFI:S:집;T:WPA;P:€;;", "QR · WIFI:S:집;T:WPA;P:€;;", A::Qr},
        {"", "QR · ", A::Qr},
    };
    std::vector<std::string> payloads;
    for (const auto& c : cases) payloads.push_back(c.payload);
    const std::vector<SmartAction> found = qr_actions(payloads);
    // An empty payload still gives an action, so the counts match and the index pairs each result
    // with its case.
    ASSERT_EQ(found.size(), std::size(cases));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].text, cases[i].text);
        // Only the label is shortened; the value stays the full payload.
        EXPECT_EQ(found[i].value, cases[i].payload);
        EXPECT_EQ(found[i].kind, cases[i].kind);
    }
    EXPECT_TRUE(qr_actions({}).empty());
}

TEST(ActionsJson, WritesKindTextAndValueInOrder) {
    const std::vector<SmartAction> actions = {{"a@b.com", "a@b.com", A::Email},
                                              {"QR · x", "x", A::Qr}};
    // The keys come out as kind, text, value, although the struct is filled as text, value, kind.
    // The middle dot is written as it is, not escaped.
    EXPECT_EQ(mv_core::json::write_compact(actions_json(actions)),
              R"([{"kind":"email","text":"a@b.com","value":"a@b.com"},)"
              R"({"kind":"qr","text":"QR · x","value":"x"}])");
    EXPECT_EQ(mv_core::json::write_compact(actions_json({})), "[]");
    const char* names[] = {"url", "email", "phone", "date", "price", "code", "qr"};
    // Casts 0 to 6 to the enum, so this also fixes the order of the enumerators: Url is 0 and Qr
    // is 6.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(action_kind_name(static_cast<A>(i)), names[i]);
}

}  // namespace
}  // namespace mv_ocr::actions
