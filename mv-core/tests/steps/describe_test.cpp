/*
 * Checks the sentence shown for a recorded step. describe_step picks a phrase by action, label and
 * window, and the phrase's placeholders are filled with the label, window title, application name
 * and key combination. Phrases are plain data, so a translation may use other placeholders than
 * the English one does.
 */
#include "mv-core/src/steps/describe.h"

#include <gtest/gtest.h>

namespace mv_core::steps {
namespace {

using Label = std::optional<std::string>;

StepAction click(ClickButton button, bool double_click = false) {
    return {StepAction::Click{button, double_click}};
}
StepAction key(const char* combo) { return {StepAction::Key{combo}}; }
const StepAction kWindow{StepAction::Window{}};

// A title that is blank after trimming, Unicode spaces included, gives way to the application
// name. That name loses a final .exe or .EXE, but the mixed-case .Exe stays. Without a label, a
// double click reads as a plain click and a right click does not mention the window.
TEST(DescribeStep, PicksThePhraseForTheActionAndLabel) {
    const struct {
        StepAction action;
        Label label;
        const char* title;
        const char* app;
        const char* text;
    } cases[] = {
        {click(ClickButton::Left), "OK", "Settings", "app.exe", "Click 'OK'"},
        {click(ClickButton::Left), std::nullopt, "Settings", "app.exe", "Click in Settings"},
        {click(ClickButton::Left), std::nullopt, "", "", "Click"},
        {click(ClickButton::Left), std::nullopt, "  ", "Code.exe", "Click in Code"},
        {click(ClickButton::Middle), "Tab", "X", "", "Click 'Tab'"},
        {click(ClickButton::Middle), std::nullopt, "X", "", "Click in X"},
        {click(ClickButton::Right), "File", "Settings", "", "Right-click 'File'"},
        {click(ClickButton::Right), std::nullopt, "Settings", "app.exe", "Right-click"},
        {click(ClickButton::Left, true), "Open", "Settings", "", "Double-click 'Open'"},
        {click(ClickButton::Left, true), std::nullopt, "Settings", "", "Click in Settings"},
        {click(ClickButton::Right, true), "File", "", "", "Right-click 'File'"},
        {key("Ctrl+C"), std::nullopt, "Editor", "", "Press Ctrl+C"},
        {key("Enter"), "ignored", "", "", "Press Enter"},
        {kWindow, std::nullopt, " \t", "NOTEPAD.EXE", "Switch to NOTEPAD"},
        {kWindow, std::nullopt, "", "notepad.Exe", "Switch to notepad.Exe"},
        {kWindow, std::nullopt, "\u3000Title\u00a0", "x.exe", "Switch to Title"},
        {kWindow, std::nullopt, "", ".exe", "Switch to "},
        {kWindow, std::nullopt, "", "exe", "Switch to exe"},
        // A label that reads like a placeholder is filled in by the later replacement.
        {click(ClickButton::Left), "{window}", "Settings", "", "Click 'Settings'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe_step(StepPhrases::english(), c.action, c.label, c.title, c.app), c.text);
    }
}

TEST(FillTemplate, FillsEveryPlaceholderInAnyPhrase) {
    // {label} and {app} occur twice to show that each occurrence is replaced; the unknown {other}
    // stays as it is.
    const std::string phrase = "{label}|{window}|{app}|{combo}|{label}{app}|{other}";
    EXPECT_EQ(fill_template(phrase, "OK", "Title", "tool.EXE", key("Alt+F4")),
              "OK|Title|tool|Alt+F4|OKtool|{other}");
    // The window stays empty here: falling back to the application name is the work of
    // describe_step, not of fill_template. The spaces before the application name are kept too.
    EXPECT_EQ(fill_template(phrase, std::nullopt, "", "  tool.exe", click(ClickButton::Left)),
              "||  tool||  tool|{other}");
    // In order, each over the result of the one before.
    EXPECT_EQ(fill_template("{label}", "{combo}{app}", "W", "a.exe", key("K")), "Ka");
    // {label} is replaced before {combo}, so a {label} that arrives with the combination is left
    // alone.
    EXPECT_EQ(fill_template("{combo}", std::nullopt, "W", "", key("{label}")), "{label}");
}

TEST(DescribeStep, TranslatedPhrasesMayNameAnything) {
    StepPhrases phrases = StepPhrases::english();
    // The English key phrase names just the combination, yet the title and application must reach
    // this one as well.
    phrases.key = "{combo} in {window} ({app})";
    phrases.click = "Klick";
    EXPECT_EQ(describe_step(phrases, key("F5"), std::nullopt, "Editor", "ed.exe"),
              "F5 in Editor (ed)");
    EXPECT_EQ(describe_step(phrases, click(ClickButton::Left), std::nullopt, "", ""), "Klick");
}

}  // namespace
}  // namespace mv_core::steps
