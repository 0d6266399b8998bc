// Small effect, editor and host doubles shared by the plug-in interface tests.
#pragma once

#include "plugin-interface/AEffEditor.h"
#include "plugin-interface/AudioEffectX.h"

#include <vector>

// One call the effect made to the host.
struct HostCall
{
    // The fields follow the callback's arguments in order, so each recorded call can be checked
    // field by field.
    AxoEffectRecord* record;
    int32_t code;
    int32_t index;
    intptr_t value;
    void* pointer;
    float option;
};

// A host callback that records every call and answers a settable value.
struct RecordingHost
{
    static std::vector<HostCall>& calls()
    {
        // A function-local static shared by every test in the program, so a test must call reset
        // before it counts calls.
        static std::vector<HostCall> recorded;
        return recorded;
    }
    static intptr_t& answer()
    {
        // What every callback returns until reset sets another value.
        static intptr_t value = 0;
        return value;
    }
    static void reset(intptr_t newAnswer = 0)
    {
        calls().clear();
        answer() = newAnswer;
    }
    // Matches the host callback signature so it can be handed to TestEffect. It appends the call,
    // then returns answer().
    static intptr_t callback(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                             float option)
    {
        calls().push_back({record, code, index, value, pointer, option});
        return answer();
    }
};

// Counts calls of the operations the dispatcher reaches.
struct TestEffect : AudioEffectX
{
    // Defaults to no host callback, 4 programs and 3 parameters. A non-null destroyed flag is set
    // to true by the destructor, so a test can see when the effect was deleted.
    explicit TestEffect(AxoCallback callback = nullptr, int32_t programs = 4, int32_t parameters = 3,
                        bool* destroyed = nullptr)
        : AudioEffectX(callback, programs, parameters), destroyedFlag(destroyed)
    {
    }
    ~TestEffect() override
    {
        if (destroyedFlag != nullptr)
            *destroyedFlag = true;
    }

    // Each process override counts its call, records frames and leaves a distinct mark in the
    // first output sample: 1 when setting, plus 1 when accumulating, 2.0 in double. A test can
    // then tell which path ran. outputs[0] must hold at least one sample.
    void processBlock(float** /*inputs*/, float** outputs, int32_t frames) override
    {
        ++processCalls;
        lastFrames = frames;
        outputs[0][0] = 1.0f;
    }
    void processBlockAccumulating(float** /*inputs*/, float** outputs, int32_t frames) override
    {
        ++accumulateCalls;
        lastFrames = frames;
        outputs[0][0] += 1.0f;
    }
    void processBlockDouble(double** /*inputs*/, double** outputs, int32_t frames) override
    {
        ++doubleCalls;
        lastFrames = frames;
        outputs[0][0] = 2.0;
    }
    void setParameter(int32_t index, float value) override
    {
        lastParameterIndex = index;
        lastParameterValue = value;
    }
    // Returns index × 0.25, for example 0.5 for index 2, so a test can tell which index was read.
    float getParameter(int32_t index) override { return static_cast<float>(index) * 0.25f; }
    void open() override { ++openCalls; }
    void close() override { ++closeCalls; }
    // Calls the base activate after counting, so its host requests still happen. The request tests
    // rely on this for the MIDI request.
    void activate() override
    {
        ++activateCalls;
        AudioEffectX::activate();
    }
    void deactivate() override { ++deactivateCalls; }
    int32_t setStateData(void* data, int32_t size, bool oneProgram) override
    {
        stateData = data;
        stateSize = size;
        stateOneProgram = oneProgram;
        // Answers half the size, so 40 gives 20, which shows the answer came from this override.
        return size / 2;
    }
    // Every capability query gets capabilityAnswer, whatever text is asked.
    int32_t queryCapability(const char* /*text*/) override { return capabilityAnswer; }
    void getParameterName(int32_t index, char* text) override
    {
        ++textCalls;
        // Counts the call, then lets the base write its text.
        AudioEffectX::getParameterName(index, text);
    }

    bool* destroyedFlag;
    int processCalls = 0;
    int accumulateCalls = 0;
    int doubleCalls = 0;
    int lastFrames = 0;
    int openCalls = 0;
    int closeCalls = 0;
    int activateCalls = 0;
    int deactivateCalls = 0;
    int textCalls = 0;
    int32_t lastParameterIndex = -1;
    float lastParameterValue = -1.0f;
    void* stateData = nullptr;
    int32_t stateSize = -1;
    bool stateOneProgram = false;
    int32_t capabilityAnswer = 0;
};

// An editor that answers a settable value and remembers what it was handed.
struct TestEditor : AEffEditor
{
    explicit TestEditor(AudioEffect* owner, bool* destroyed = nullptr) : AEffEditor(owner), destroyedFlag(destroyed)
    {
        // Attaches itself to its owner on construction, so a test need only create it.
        owner->setEditor(this);
    }
    ~TestEditor() override
    {
        if (destroyedFlag != nullptr)
            *destroyedFlag = true;
    }

    // Hands over its own rect even when answer is false, so tests can see a false answer that
    // still wrote the rectangle.
    bool getEditorRect(AxoEditorRect** out) override
    {
        *out = &rect;
        return answer;
    }
    bool open(void* window) override
    {
        // The base open stores window, which window() then reports. The base call in close clears
        // it again.
        AEffEditor::open(window);
        return answer;
    }
    void close() override
    {
        ++closeCalls;
        AEffEditor::close();
    }
    void idle() override { ++idleCalls; }
    bool onKeyDown(AxoKeyCode& key) override
    {
        lastKey = key;
        ++keyDownCalls;
        return answer;
    }
    bool onKeyUp(AxoKeyCode& key) override
    {
        lastKey = key;
        ++keyUpCalls;
        return answer;
    }
    bool setKnobDragStyle(int32_t style) override
    {
        lastStyle = style;
        return answer;
    }
    void* window() const { return systemWindow; }

    bool* destroyedFlag;
    // One answer shared by every bool override; tests set it to false to check how false answers
    // come back.
    bool answer = true;
    AxoEditorRect rect = {0, 0, 300, 400};
    AxoKeyCode lastKey = {};
    int closeCalls = 0;
    int idleCalls = 0;
    int keyDownCalls = 0;
    int keyUpCalls = 0;
    int32_t lastStyle = -1;
};
