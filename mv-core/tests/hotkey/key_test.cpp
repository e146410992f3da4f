/*
 * Checks the hotkey text grammar in both directions: texts parse into a modifier mask and a
 * virtual-key code, and those print back in one canonical spelling. parsed() turns success and
 * failure alike into a string, so accepted and refused inputs share one table layout. Validation
 * and the name lookups are also tested directly.
 */
#include "mv-core/src/hotkey/key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mv-core/src/hotkey/names.h"

namespace mv_core::hotkey {
namespace {

// "mods vk" in hex, or the error's display text.
std::string parsed(std::string_view text) {
    // The mask prints in decimal and the code in hex: Alt is 1, Ctrl 2, Shift 4 and Win 8, so
    // Ctrl+Shift+PrintScreen gives "6 0x2C". The longest output, 10 digits plus 11 characters,
    // fits the buffer.
    auto hotkey = Hotkey::parse(text);
    if (!hotkey) return hotkey.error().display();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u 0x%02X", hotkey->modifiers, hotkey->vk);
    return buffer;
}

TEST(Hotkey, ParsesCaseSpacesAliasesAndKeyForms) {
    // Modifiers merge as bits, so repeating one changes nothing. F-numbers map to 0x70 + n - 1,
    // giving 0x87 for F24, and leading zeros are allowed. Key and Digit each accept a letter or a
    // digit, so "Digitq" is 0x51. Spaces around the parts are dropped, wide and no-break ones
    // included.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"PrintScreen", "0 0x2C"},
        {"control + SHIFT + prtsc", "6 0x2C"},
        {"  Ctrl+Ctrl+a ", "2 0x41"},
        {"ALT+printSCREEN", "1 0x2C"},
        {"Meta+Super+Win+T", "8 0x54"},
        {"Shift+Win+t", "12 0x54"},
        {"Ctrl+Alt+Shift+Win+Z", "15 0x5A"},
        {"\u3000Ctrl\u00a0+\tDel", "2 0x2E"},
        {"snapshot", "0 0x2C"},
        {"Ctrl+Esc", "2 0x1B"},
        {"Alt+RETURN", "1 0x0D"},
        {"pgup", "0 0x21"},
        {"PgDn", "0 0x22"},
        {"ArrowLeft", "0 0x25"},
        {"Alt+0", "1 0x30"},
        {"Alt+Digit5", "1 0x35"},
        {"Alt+Key5", "1 0x35"},
        {"Alt+KeyA", "1 0x41"},
        {"Alt+Digitq", "1 0x51"},
        {"Alt+a", "1 0x41"},
        {"Alt+f", "1 0x46"},
        {"F1", "0 0x70"},
        {"f24", "0 0x87"},
        {"F05", "0 0x74"},
        {"F13", "0 0x7C"},
        {"Numpad5", "0 0x65"},
        {"Numpad00", "0 0x60"},
        {"numpadmultiply", "0 0x6A"},
        {"Ctrl+bracketleft", "2 0xDB"},
        {"Shift+Escape", "4 0x1B"},
        {"Win+A", "8 0x41"},
        {"Pause", "0 0x13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text), c.result);
    }
}

TEST(Hotkey, RefusesInvalidFormsWithTheirMessages) {
    // Parts are read left to right, so "Ctrl+A+Foo" fails on the second key before Foo is looked
    // up, while "Ctrl+Foo+A" fails on Foo. An empty part gives the bare message. Parse failures
    // quote the text as typed, but refusals of a well-formed hotkey print it canonically: "return"
    // appears as Enter. The prefixes Key, Digit and Numpad are case-sensitive, so "KEYA" is
    // unknown.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "invalid hotkey: "},
        {"Ctrl+", "invalid hotkey: Ctrl+"},
        {"+A", "invalid hotkey: +A"},
        {"Ctrl+ +A", "invalid hotkey: Ctrl+ +A"},
        {"Ctrl+Alt", "invalid hotkey: Ctrl+Alt: missing key"},
        {"Ctrl+A+B", "invalid hotkey: Ctrl+A+B: more than one key"},
        {"Ctrl+A+Foo", "invalid hotkey: Ctrl+A+Foo: more than one key"},
        {"Ctrl+Foo+A", "invalid hotkey: Ctrl+Foo+A: unknown key 'Foo'"},
        {"Ctrl+ Foo ", "invalid hotkey: Ctrl+ Foo : unknown key 'Foo'"},
        {"Shift+A", "invalid hotkey: Shift+A: needs Ctrl, Alt or Win"},
        {"a", "invalid hotkey: A: needs Ctrl, Alt or Win"},
        {"shift+space", "invalid hotkey: Shift+Space: needs Ctrl, Alt or Win"},
        {"Slash", "invalid hotkey: Slash: needs Ctrl, Alt or Win"},
        {"Shift+Quote", "invalid hotkey: Shift+Quote: needs Ctrl, Alt or Win"},
        {"Escape", "invalid hotkey: Escape: reserved key"},
        {"tab", "invalid hotkey: Tab: reserved key"},
        {"Backspace", "invalid hotkey: Backspace: reserved key"},
        {"return", "invalid hotkey: Enter: reserved key"},
        {"numpad5", "invalid hotkey: numpad5: unknown key 'numpad5'"},
        {"digit5", "invalid hotkey: digit5: unknown key 'digit5'"},
        {"Alt+KEYA", "invalid hotkey: Alt+KEYA: unknown key 'KEYA'"},
        {"F0", "invalid hotkey: F0: unknown key 'F0'"},
        {"F25", "invalid hotkey: F25: unknown key 'F25'"},
        {"F99999999999999999999",
         "invalid hotkey: F99999999999999999999: unknown key 'F99999999999999999999'"},
        {"Numpad10", "invalid hotkey: Numpad10: unknown key 'Numpad10'"},
        {"Ctrl+Key", "invalid hotkey: Ctrl+Key: unknown key 'Key'"},
        {"Ctrl+\u00e9", "invalid hotkey: Ctrl+\u00e9: unknown key '\u00e9'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text), c.message);
    }
}

TEST(Hotkey, ValidateRefusesTypingAndEditingKeysAlone) {
    // Two rules meet here. Letters, digits, space and punctuation need Ctrl, Alt or Win, since
    // Shift alone still types. Escape, Tab, Backspace and Enter are refused when alone, yet Shift
    // with 0x1B passes. Codes next to the refused ranges, such as 0x40, 0x5B, 0xC1 and 0xDF, show
    // where those end.
    const struct {
        std::uint32_t modifiers;
        std::uint32_t vk;
        bool valid;
    } cases[] = {
        {0, 0x41, false},      {kModShift, 0x5A, false}, {kModCtrl, 0x41, true},
        {kModAlt, 0x30, true}, {kModWin, 0x39, true},    {kModShift, 0x20, false},
        {0, 0xBA, false},      {0, 0xC0, false},         {0, 0xC1, true},
        {0, 0xDB, false},      {0, 0xDE, false},         {0, 0xDF, true},
        {0, 0x08, false},      {0, 0x09, false},         {0, 0x0D, false},
        {0, 0x1B, false},      {kModShift, 0x1B, true},  {0, 0x2C, true},
        {0, 0x70, true},       {0, 0x65, true},          {0, 0x2E, true},
        {0, 0xA2, true},       {0, 0x40, true},          {0, 0x5B, true},
    };
    for (const auto& c : cases) {
        const Hotkey hotkey{c.modifiers, c.vk};
        SCOPED_TRACE(hotkey.to_text());
        EXPECT_EQ(bool(hotkey.validate()), c.valid);
    }
}

TEST(Hotkey, PrintsCanonicalTextsThatParseBack) {
    // Modifiers print as Ctrl, Alt, Shift, Win whatever order the mask was built in. A code with
    // no name becomes VK0x and at least two hex digits, as for 0x88, one past F24.
    const struct {
        std::uint32_t modifiers;
        std::uint32_t vk;
        const char* text;
    } cases[] = {
        {kModWin | kModShift | kModAlt | kModCtrl, 0x2C, "Ctrl+Alt+Shift+Win+PrintScreen"},
        {kModAlt, 0xA2, "Alt+VK0xA2"},
        {0, 0x05, "VK0x05"},
        {0, 0x1234, "VK0x1234"},
        {kModCtrl, 0x41, "Ctrl+A"},
        {kModCtrl, 0x39, "Ctrl+9"},
        {0, 0x70, "F1"},
        {0, 0x87, "F24"},
        {0, 0x88, "VK0x88"},
        {0, 0x60, "Numpad0"},
        {0, 0x69, "Numpad9"},
        {0, 0x6C, "VK0x6C"},
        {0, 0x6F, "NumpadDivide"},
        {kModCtrl, 0xBB, "Ctrl+Equal"},
        {kModShift, 0x0D, "Shift+Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Hotkey{c.modifiers, c.vk}.to_text()), c.text);
    }
    // Every code the parser can produce round-trips through its canonical text.
    for (std::uint32_t vk = 0; vk < 0x100; ++vk) {
        // Ctrl satisfies validation, so keys that are refused alone can be parsed back too.
        const Hotkey hotkey{kModCtrl | kModShift, vk};
        const std::string text = hotkey.to_text();
        // rfind with position 0 is a prefix test; it skips codes that have no name.
        if (text.rfind("Ctrl+Shift+VK0x", 0) == 0) continue;
        SCOPED_TRACE(text);
        auto back = Hotkey::parse(text);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, hotkey);
    }
}

TEST(Hotkey, DefaultBindingsPrintBackUnchanged) {
    // Parsing must lose nothing here, so each text has to be in canonical form already.
    for (const char* text :
         {"PrintScreen", "Alt+PrintScreen", "Ctrl+PrintScreen", "Ctrl+Shift+PrintScreen",
          "Shift+PrintScreen", "Ctrl+Alt+PrintScreen", "Shift+Win+T", "Alt+Shift+PrintScreen",
          "Ctrl+Alt+Shift+PrintScreen"}) {
        SCOPED_TRACE(text);
        auto hotkey = Hotkey::parse(text);
        ASSERT_TRUE(hotkey) << hotkey.error().display();
        EXPECT_EQ(hotkey->to_text(), text);
    }
}

TEST(HotkeyNames, NamesAndAliasesResolve) {
    EXPECT_EQ(modifier_of_word("CONTROL"), kModCtrl);
    EXPECT_EQ(modifier_of_word("cmd"), std::nullopt);
    EXPECT_EQ(name_of_alias("PrtScn"), "PrintScreen");
    // The alias lookup knows only alternative spellings; a canonical name is not an alias of
    // itself.
    EXPECT_EQ(name_of_alias("PrintScreen"), std::nullopt);
    EXPECT_EQ(code_of_key_name("scrolllock"), 0x91u);
    EXPECT_EQ(code_of_key_name(""), std::nullopt);
}

}  // namespace
}  // namespace mv_core::hotkey
