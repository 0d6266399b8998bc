/*
 * Tests a parameter display that asks an effect for a parameter's text on every draw and hands
 * typed texts back to the effect. A scripted effect answers with a chosen text, accepts integers 0
 * to 100 as percent and records each request. That lets the tests check the length cap, when the
 * view becomes dirty, and what reaches the effect and the listener once a text field opened by tab
 * is confirmed. A last case reads the bass effect's texts for its first program.
 */
#include "bass/RiDovada.h"
#include "extension-controls/CFxParamDisplay.h"
#include "lattice-compact/CFrame.h"
#include "plugin-interface/AudioEffectX.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/compact-support/RecordingListener.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Lattice;
using namespace CompactTest;

namespace {

// Answers a scripted text, takes typed texts that are numbers 0 to 100 as
// percent, and counts what it is asked.
class ScriptedEffect : public AudioEffectX
{
public:
    ScriptedEffect() : AudioEffectX(nullptr, 1, 6) {}
    // Counts the calls and keeps the index. A null script leaves the text buffer as it was.
    void getParameterValueText(int32_t index, char* text) override
    {
        ++textCalls;
        lastIndex = index;
        if (script)
            std::strcpy(text, script);
    }
    bool setParameterFromText(int32_t index, char* text) override
    {
        // Every typed text is recorded, whether refused or not. Only a text that strtol reads to
        // its end as an integer from 0 to 100 is stored, divided by 100: "75" stores 0.75, while
        // "loud" returns false.
        typed.push_back(text);
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        if (end == text || *end || number < 0 || number > 100)
            return false;
        stored[index] = float(number) / 100.0f;
        return true;
    }
    float getParameter(int32_t index) override { return stored[index]; }
    void processBlock(float**, float**, int32_t) override {}

    const char* script = "12345";
    int textCalls = 0;
    int32_t lastIndex = -1;
    std::vector<std::string> typed;
    float stored[6] = {};
};

TEST(FxParamDisplay, TheEffectsTextIsCutAtTheMaximumLength)
{
    ScriptedEffect effect;
    struct Case
    {
        const char* script;
        int64_t maximum;
        const char* shown;
    };
    // The shown text is the effect's text cut to the maximum. 3 keeps "123", 0 or below keeps
    // nothing, and any maximum at or above the text's length keeps it whole. The display's tag 2
    // is the parameter index asked for, and a draw without a context still clears the dirty flag.
    const Case cases[] = {
        {"12", 3, "12"},       {"12345", 3, "123"}, {"12345", 0, ""},     {"12345", -4, ""},
        {"12345", 255, "12345"}, {"12345", 1000, "12345"}, {nullptr, 6, ""},  // writes nothing
    };
    for (const Case& c : cases) {
        effect.script = c.script;
        CFxParamDisplay display(CRect(0, 0, 25, 10), nullptr, 2, nullptr, CPoint(), &effect, c.maximum);
        display.draw(nullptr);
        EXPECT_STREQ(display.getTextRef(), c.shown) << c.maximum;
        EXPECT_EQ(effect.lastIndex, 2);
        EXPECT_FALSE(display.isDirty());
    }

    // A full 255-byte text with maximum 255 keeps all of it.
    std::string longText(255, 'x');
    effect.script = longText.c_str();
    CFxParamDisplay full(CRect(0, 0, 25, 10), nullptr, 2, nullptr, CPoint(), &effect, 300);
    full.draw(nullptr);
    EXPECT_EQ(std::strlen(full.getTextRef()), 255u);

    // Without an effect: an empty text, nothing called.
    CFxParamDisplay orphan(CRect(0, 0, 25, 10), nullptr, 2, nullptr, CPoint(), nullptr, 6);
    orphan.draw(nullptr);
    orphan.looseFocus();
    EXPECT_STREQ(orphan.getTextRef(), "");
}

TEST(FxParamDisplay, OnlyAChangedValueRedrawsAndEveryDrawAsksAgain)
{
    ScriptedEffect effect;
    CFxParamDisplay display(CRect(0, 0, 25, 10), nullptr, 1, nullptr, CPoint(30, 40), &effect, 6);
    EXPECT_EQ(display.getBackOffset(), CPoint(30, 40));
    // Setting the value the display already has leaves it not dirty, while a different value makes
    // it dirty. Each draw calls the effect again, so two draws make two calls.
    display.setValue(0.3f);
    display.draw(nullptr);
    display.setValue(0.3f);
    EXPECT_FALSE(display.isDirty());
    display.setValue(0.4f);
    EXPECT_TRUE(display.isDirty());
    display.draw(nullptr);  // the same text, asked for anew
    EXPECT_EQ(effect.textCalls, 2);
    EXPECT_FALSE(display.isDirty());
}

class FxParamEntry : public ::testing::Test
{
protected:
    // The frame is hosted on the address of hostView, and the recording Cocoa layer is reset
    // before and after. The destructor checks that every text field opened was closed when the
    // frame was released.
    FxParamEntry() : frame(new CFrame(CRect(0, 0, 200, 100), &hostView, nullptr))
    {
        cocoa().reset();
        display = new CFxParamDisplay(CRect(10, 10, 35, 20), &listener, 3, nullptr, CPoint(), &effect, 6);
        display->setMouseEnabled(false);  // as the editor builds it
        frame->addView(display);
    }
    ~FxParamEntry() override
    {
        frame->release();
        EXPECT_EQ(cocoa().liveTextFields, 0);
        cocoa().reset();
    }
    // Focus by tab opens the field with the text of the last draw.
    FakeTextField* focusByTab()
    {
        // Drawing first fixes the text the field opens with; the tab must reach the display and
        // open a field.
        display->draw(nullptr);
        EXPECT_TRUE(frame->advanceNextFocusView(nullptr));
        EXPECT_NE(cocoa().lastTextField, nullptr);
        return cocoa().lastTextField;
    }

    int hostView = 0;
    ScriptedEffect effect;
    RecordingListener listener;
    CFrame* frame;
    CFxParamDisplay* display;
};

TEST_F(FxParamEntry, AnUnchangedTextNeverReachesTheEffect)
{
    effect.script = "42";
    FakeTextField* field = focusByTab();
    EXPECT_EQ(field->openingText, "42");
    // Return on the unchanged text sends nothing to the effect or to the listener.
    cocoa().pressReturn(field);
    EXPECT_TRUE(effect.typed.empty());
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(listener.begins, 0);  // a tab begins no gesture
    EXPECT_EQ(listener.ends, 0);
}

TEST_F(FxParamEntry, ARefusedTextIsToldOnceAndAnAcceptedOneTwice)
{
    effect.script = "42";
    display->setValue(0.42f);
    FakeTextField* field = focusByTab();
    // The refused text still reaches the effect, and the value keeps 0.42. The accepted 75 is then
    // confirmed with Escape, and the effect receives it just as it does with Return.
    cocoa().type(field, "loud");
    cocoa().pressReturn(field);
    EXPECT_EQ(effect.typed, (std::vector<std::string>{"loud"}));
    ASSERT_EQ(listener.changes.size(), 1u);  // by the text edit only
    EXPECT_FLOAT_EQ(display->getValue(), 0.42f);
    display->draw(nullptr);
    EXPECT_STREQ(display->getTextRef(), "42");  // the effect's text again

    listener.changes.clear();
    field = focusByTab();
    cocoa().type(field, "75");
    cocoa().pressEscape(field);
    EXPECT_EQ(effect.typed.back(), "75");
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_FLOAT_EQ(listener.changes[0].value, 0.42f);  // before the effect took it
    EXPECT_FLOAT_EQ(listener.changes[1].value, 0.75f);
    EXPECT_FLOAT_EQ(display->getValue(), 0.75f);

    // No listener: the effect still gets the text and the value follows.
    display->setListener(nullptr);
    field = focusByTab();
    cocoa().type(field, "10");
    cocoa().pressReturn(field);
    EXPECT_EQ(effect.typed.size(), 3u);
    EXPECT_FLOAT_EQ(display->getValue(), 0.10f);
}

TEST(FxParamDisplay, ShowsTheBassEffectsTextsOfItsFirstProgram)
{
    // Program 0 sets the parameters whose texts are read through displays tagged with each
    // parameter's index, at maximum 6.
    RiDovada bass(nullptr);
    bass.setCurrentProgram(0);
    const struct
    {
        int64_t parameter;
        const char* text;
    } cases[] = {{kDamper, "90"}, {kRelease, "2"}, {kShape, "0"}, {kVolume, "-1.9"}};
    for (const auto& c : cases) {
        CFxParamDisplay display(CRect(0, 0, 25, 10), nullptr, c.parameter, nullptr, CPoint(), &bass, 6);
        display.draw(nullptr);
        EXPECT_STREQ(display.getTextRef(), c.text) << c.parameter;
    }
}

} // namespace
